"""The stand-in art of the placeholder pack: each picture drawn as what it is in the game (water,
fish, shots, coins, cannons, panels, buttons with their captions, digit strips), in the size the
list gives. Only plain PIL shapes; make_pack.py decides where each picture goes.

Every function here is pure: the same name, size and frame number give the same pixels, so a
rebuild of the pack changes nothing that the list did not change.
"""

import colorsys
import math
import re
import zlib

from PIL import Image, ImageDraw, ImageFont

LATIN_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The game's texts are Chinese; captions need a font with those glyphs (fonts-wqy-microhei).
CJK_FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SMALLEST_FONT_PX = 7
LARGEST_FONT_PX = 64
# Shapes with curves are drawn this many times larger and scaled down, which smooths their edges.
SUPERSAMPLE = 2

WHITE = (255, 255, 255)
INK = (20, 24, 40)            # outlines of glyphs and shapes
PANEL = (28, 52, 92)          # panels and dialogs
PANEL_EDGE = (150, 200, 240)
ROW = (226, 232, 240)         # pictures the game writes its own (dark) text over
ROW_EDGE = (120, 140, 170)
# The payment result screens: a success in green, a failure in red.
RESULT_PANELS = {"tick": (24, 70, 52), "cross": (84, 30, 36)}

# What each button says, by the button's name without its state number ("bank_btn" for
# ui/room/bank_btn_0.start and ..._1.start), and the colour it is drawn in. A button whose
# meaning is unclear says its short name.
BUTTONS = {
    "register_btn": ("注册", "blue"),
    "star_btn": ("登录", "green"),
    "shutdown_btn": ("关闭", "red"),
    "regedit_return_btn": ("返回", "blue"),
    "affirm_btn": ("确定", "green"),
    "retract_btn": ("收起", "blue"),
    "popUp_btn": ("展开", "blue"),
    "bank_btn": ("银行", "gold"),
    "help_btn": ("帮助", "blue"),
    "set_btn": ("设置", "blue"),
    "enjoy_btn": ("娱乐", "purple"),
    "pay_btn": ("充值", "gold"),
    "gift_btn": ("礼包", "red"),
    "bag_btn": ("背包", "blue"),
    "service_btn": ("客服", "blue"),
    "withdrawing_money": ("取款", "blue"),
    "deposit_money": ("存款", "blue"),
    "subsidize": ("资助", "blue"),
    "subsidizeLog": ("记录", "blue"),
    "10w": ("10万", "gold"),
    "50w": ("50万", "gold"),
    "100w": ("100万", "gold"),
    "all": ("全部", "gold"),
    "deposit_btn": ("存入", "green"),
    "get_out": ("取出", "green"),
    "cancle": ("取消", "red"),
    "ok": ("确定", "green"),
    "alipay_btn": ("钱包", "blue"),
    "bankcard_btn": ("银行卡", "blue"),
    "tel_btn": ("话费卡", "blue"),
    "sms_btn": ("短信", "blue"),
    "gamecard_btn": ("游戏卡", "blue"),
    "confirm_btn": ("确认", "green"),
    "return": ("返回", "blue"),
    "record_btn": ("记录", "blue"),
    "return_btn": ("返回", "blue"),
    "relink_btn": ("重连", "green"),
    "goBack": ("返回", "blue"),
    "mark_all": ("全部", "tab"),
    "mark_scuess": ("成功", "tab"),
    "mark_fail": ("失败", "tab"),
    "s_at_fire": ("自动", "gold"),
    "menu": ("菜单", "blue"),
    "set": ("设置", "blue"),
    "shop": ("商店", "gold"),
    "button_n": ("", "blue"),
}
BUTTON_COLOURS = {
    "blue": (40, 110, 200), "green": (40, 160, 80), "red": (200, 60, 50), "gold": (220, 150, 30),
    "purple": (140, 70, 190), "grey": (120, 130, 145), "tab": (60, 90, 140),
}

# Titles, banners and signs: the caption each says.
TITLES = {
    "dl_title": "欢乐捕鱼", "help": "帮助", "bag": "背包", "server": "客服", "server_qq": "客服热线",
    "chose_title": "选择桌子", "Loading_title": "正在加载", "loading": "加载中", "Link": "连接中",
"sms_title": "选择金额", "chose_vacancy": "空位",
    "CrabsTitle": "螃蟹", "ShellsTitle": "贝壳", "JellyFishTitle": "水母", "SmallGameSign": "小游戏",
    "CatchMatch": "连击", "CrabsReady": "螃蟹来了", "StarFishReady": "海星来了", "ShellsReady": "贝壳来了",
    "JellyFishReady": "水母来了", "FreeGameReady": "免费游戏", "CongratulationBack": "恭喜",
    "HGS_font": "奖", "sucess": "支付成功", "fail": "支付失败", "waiting": "请稍候",
}

# Pictures the game writes its own text over: left plain so that its text reads.
# (The login, registration, bank and wallet panels are drawn on their own, below, with captions.)
PLAIN_ROWS = ("room_list", "sms_item", "input", "chose_table", "bagBox", "mburselog_bg")

# The login panel (ui/logon_bg.start), drawn centred at design point LOGIN_PANEL_CENTRE: the game's
# two text fields lie on it with their left ends and middles at the points below (design points,
# origin bottom left), LOGIN_FIELD_WIDTH points wide. The panel shows a box for each, with its
# caption before it, around the one line a field writes at its top: from LOGIN_BOX_SPAN[0] points
# above the field's middle to LOGIN_BOX_SPAN[1] below it (the remember check box stands just under
# the password field). The game writes the check box's label in white: the panel is a dark one.
# The panel's body reaches up to LOGIN_PANEL_TOP only, the picture above it left clear: the title
# beside it stays whole, and the close button (at design point (870, 450)) stands at the right end
# of the body's header band, which says what the panel is for.
LOGIN_PANEL_CENTRE = (640, 380)
LOGIN_FIELDS = (("账号", (570, 272)), ("密码", (570, 190)))
LOGIN_FIELD_WIDTH = 250
LOGIN_BOX_SPAN = (32, 10)
LOGIN_PANEL_TOP = 492
LOGIN_HEADER = ("账号登录", 420)  # its caption and the design y of the band's lower edge
FIELD = (255, 253, 246)       # a text field's box (the game types into it in brown)
FIELD_EDGE = (96, 110, 140)
# The captions of the registration, bank and recharge screens' boxes, at most this large.
FORM_CAPTION_PX = 26

# The registration panel (ui/logo_bg.start), centred at REGISTER_PANEL_CENTRE: four fields of
# REGISTER_FIELD_WIDTH points from x REGISTER_FIELD_X, their middles at the heights below, each
# boxed with its caption before it as on the login panel (the field is 47 points high: its line
# runs from REGISTER_BOX_SPAN[0] above the middle to REGISTER_BOX_SPAN[1] below). The body runs
# from the picture's foot up to REGISTER_PANEL_TOP, with a header band; the title stays whole.
REGISTER_PANEL_CENTRE = (640, 390)
REGISTER_FIELDS = (("账号", 346), ("密码", 290), ("确认密码", 235), ("身份证号", 180))
REGISTER_FIELD_X = 605
REGISTER_FIELD_WIDTH = 240
REGISTER_BOX_SPAN = (28, 8)
REGISTER_PANEL_TOP = 448
REGISTER_HEADER = ("注册账号", 392)

# The bank's dialogs (ui/banker/*_farme.start, centred at BANK_FRAME_CENTRE), in design points.
# The dialogs write their two figures in brown at the left ends of BANK_FIGURES' plates, which are
# light; the bank's messages (the rate line after the query, refusals) come in white along y 498,
# between the tabs and the first figure, so the panel is dark.
# Each input box (ui/banker/banker_ui_farme.start) and figure has its caption before it.
BANK_FRAME_CENTRE = (640, 360)
BANK_FIGURES = (("携带金币", (404, 421, 706, 459)), ("银行金币", (404, 363, 706, 394)))
BANK_CAPTION_LEFT = 270
BANK_BOX_SIZE = (240, 56)
BANK_BOXES = {
    "deposit_farme": (("存入金额", (520, 230)),),
    "withdrawing_money_farme": (("取出金额", (520, 300)), ("银行密码", (520, 230))),
}
# The transfer dialog: the bank figure (white, from (412, 338) up) in a dark display box captioned
# above it (the bank's messages run above the caption), and four
# input boxes in two columns, the right column's captions between the columns.
TRANSFER_FIGURE = ("银行金币", (402, 344, 680, 392), (404, 394, 534, 424))
TRANSFER_BOXES = (("好友ID", (516, 296)), ("资助金额", (516, 226)), ("好友昵称", (880, 296)),
                  ("银行密码", (880, 226)))
TRANSFER_CAPTION_LEFT = 220
BANK_BOX = (24, 36, 64)        # the bank's input boxes and its dark figure box (white text on them)

# The bank password's change dialog (ui/room/changepwd.start, centred at CHANGE_PASSWORD_CENTRE): its
# two password fields from x CHANGE_PASSWORD_FIELD[0], that many points wide, middles at the heights
# below, the game's white asterisks on dark boxes, each captioned; a header band under the close
# button (at (952, 536)) says what the dialog is for.
CHANGE_PASSWORD_CENTRE = (640, 360)
CHANGE_PASSWORD_HEADER = ("修改银行密码", 500)
CHANGE_PASSWORD_FIELDS = (("新密码", 362), ("确认新密码", 298))
CHANGE_PASSWORD_FIELD = (590, 254)
CHANGE_PASSWORD_BOX_SPAN = (24, 24)
CHANGE_PASSWORD_CAPTION_LEFT = 400

# The recharge screens. The frame's background (ui/pay/paybg_kq58.start) shows the account name's
# plate (the game writes the name in black from (650, 610)) with its caption; the wallet screen's
# panel (ui/pay/alipay_content.start, its foot-left corner at PAY_PANEL_ORIGIN) captions the two
# input rows and holds a light plate for the gold figure (black, from (610, 335)). The panel stays
# below the records button (from y 590) and the name.
PAY_NAME = ("账号", (640, 606, 1078, 656))
PAY_PANEL_ORIGIN = (340, 320)
PAY_ROWS = (("充值金额", (600, 480, 1190, 530)), ("其他金额", (600, 395, 1190, 445)))
PAY_GOLD = ("可得金币", (600, 330, 1190, 378))
PAY_CAPTION_LEFT = 352
# The phone-card screen: three carrier buttons (ui/pay/Btn_bg_click_ok.start for the chosen one,
# Btn_bg_noclick for the others) under the game's orange carrier names, so both are dark, the
# chosen one ringed; its panel (ui/pay/tel_content.start, foot-left corner at TEL_PANEL_ORIGIN)
# captions the three input rows (their boxes are ui/pay/input.start, laid over it) and plates the
# gold figure, which the game writes in black from (600, 181): the panel's foot is lower, so that its
# edge runs below that row.
CARRIER = (30, 40, 70)
CARRIER_CHOSEN = (36, 48, 84)
CARRIER_EDGE = (100, 112, 135)
TEL_PANEL_ORIGIN = (405, 150)
TEL_ROWS = (("充值金额", (602, 407, 1192, 457)), ("卡号", (600, 324, 1190, 374)), ("密码", (600, 243, 1190, 293)))
TEL_GOLD = ("可得金币", (596, 176, 1000, 226))
TEL_CAPTION_LEFT = 420
# The game-card screen's panel (ui/pay/gamecard_content.start, foot-left corner at
# GAMECARD_PANEL_ORIGIN): the card number's row and the password's row (its box from y 394), each
# captioned, the panel's edge all round them.
GAMECARD_PANEL_ORIGIN = (422, 376)
GAMECARD_ROWS = (("卡号", (602, 480, 1192, 530)), ("密码", (600, 394, 1190, 444)))
GAMECARD_CAPTION_LEFT = 436

# The settings panel (ui/setting/set.start, centred at SETTINGS_CENTRE; the lobby's and the table's):
# a header band with its title under the close button (at (820, 496)); each volume slider (its track
# ui/setting/set_bar.start centred at the x below, y SLIDER_Y) captioned above; each switch's track
# under its knob (ui/setting/slideControl_1.start, KNOB_SIZE, centred at its off or on x, y
# SWITCH_Y) and captioned below. A track shows its state where the knob leaves it bare: "开" on
# green at the left (the knob stands right when on), "关" on grey at the right.
SETTINGS_CENTRE = (640, 360)
SETTINGS_HEADER = ("设置", 506)
SETTINGS_SLIDERS = (("音乐", 560), ("音效", 722))
SLIDER_Y = 350
SLIDER_CAPTION_SPAN = (372, 404)
SETTINGS_SWITCHES = (("震动", 544, 584), ("特效", 700, 740))
SWITCH_Y = 296
SWITCH_CAPTION_SPAN = (236, 270)
KNOB_SIZE = (44, 30)
SWITCH_MARGIN = 4
SWITCH_ON = (20, 110, 50)
SWITCH_OFF = (90, 96, 110)
SWITCH_MARKS = ("开", "关")

# The order records' row (ui/pay/rec/record_item.start): the game writes its gold figure, order
# number and date in grey (166, 166, 166), the status in orange and the channel in red on it, so the
# row is near black (every one of those colours reads on it at 4.5:1 or more).
RECORD_ROW = (14, 18, 30)
RECORD_ROW_EDGE = (70, 90, 130)

# The top bar of the lobby (ui/room/UpFrame.start, foot at design y 612) and the rail of the table
# (ui/game_ui/s_downRail.start, foot at 0): the game writes the gold and the two gem counters at the
# x below (their left ends) along the bar's middle; each figure has its caption and token before it.
FIGURE_TOKENS = (("金币", "coin"), ("钻石", "gem"), ("珍珠", "pearl"))
TOP_BAR = (612, 685, (360, 595, 870))
BOTTOM_RAIL = (0, 26, (345, 540, 770))
TOKEN_PX = 24
TOKEN_GAP = 18  # from the token to the figure: the figure's own region (the road reads it back) stays clear
TOKEN_CAPTION_WIDTH = 58
TOKEN_CAPTION_HEIGHT = 28

# The marker beside the chosen channel's button (ui/pay/item.start, laid over the button): a ring
# with a pointer, clear inside, so that the chosen button shows its own caption.
MARKER = (255, 214, 70)

_fonts = {}


def font(px, cjk=False):
    key = (px, cjk)
    if key not in _fonts:
        try:
            _fonts[key] = ImageFont.truetype(CJK_FONT_FILE if cjk else LATIN_FONT_FILE, px)
        except OSError:
            _fonts[key] = ImageFont.load_default()
    return _fonts[key]


def is_cjk(text):
    return any(ord(c) > 0x2e80 for c in text)


def fitted(draw, text, width, height, cjk, largest=LARGEST_FONT_PX):
    """The largest font (within bounds) at which text fits the box: (font, (w, h, left, top))."""
    def box(px):
        left, top, right, bottom = draw.textbbox((0, 0), text, font=font(px, cjk))
        return right - left, bottom - top, left, top

    def fits(px):
        w, h, _, _ = box(px)
        return w <= width and h <= height

    low, high = SMALLEST_FONT_PX, min(largest, max(SMALLEST_FONT_PX, height))
    if not fits(low):
        return None
    while low < high:  # the largest size that fits
        middle = (low + high + 1) // 2
        if fits(middle):
            low = middle
        else:
            high = middle - 1
    return font(low, cjk), box(low)


def caption(image, box, text, fill=WHITE, outline=INK, share=0.6, largest=LARGEST_FONT_PX):
    """Text centred in box at the largest size (up to largest pixels) that fits share of its height,
    outlined."""
    if not text:
        return
    draw = ImageDraw.Draw(image)
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cjk = is_cjk(text)
    fit = fitted(draw, text, int(w * 0.86), int(h * share), cjk, largest)
    if not fit:
        return
    f, (tw, th, ox, oy) = fit
    stroke = max(1, f.size // 14)
    draw.text((x0 + (w - tw) / 2 - ox, y0 + (h - th) / 2 - oy), text, font=f, fill=fill + (255,),
              stroke_width=stroke, stroke_fill=outline + (255,))


def numbers_in(name):
    return [int(n) for n in re.findall(r"\d+", short_name(name))]


def short_name(name):
    return name.rsplit("/", 1)[-1].rsplit(".", 1)[0]


def stem(name):
    """The name without folder, extension, state or frame numbers: "bank_btn" of bank_btn_1.start,
    "gold" of "gold3 (7).png"."""
    base = short_name(name)
    base = re.sub(r"\s*\(\d+\)$", "", base)
    base = re.sub(r"(_d|_)?\d+(-\d+)?$", "", base)
    base = re.sub(r"_act$|_injured$", "", base)
    return base


def hue_colour(hue, light=0.5, saturation=0.75):
    r, g, b = colorsys.hls_to_rgb(hue % 1.0, light, saturation)
    return int(r * 255), int(g * 255), int(b * 255)


def seeded_hue(text):
    return (zlib.crc32(text.encode("utf-8")) % 360) / 360.0


def shade(colour, factor):
    if factor >= 1.0:
        return tuple(int(c + (255 - c) * (factor - 1.0)) for c in colour)
    return tuple(int(c * factor) for c in colour)


def smooth(size, paint):
    """Calls paint(draw, scale) on a transparent canvas SUPERSAMPLE times larger, returns it at size."""
    w, h = size
    big = Image.new("RGBA", (w * SUPERSAMPLE, h * SUPERSAMPLE), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), SUPERSAMPLE)
    return big.reduce(SUPERSAMPLE)


def rounded_panel(image, box, fill, edge, radius=None, border=None):
    draw = ImageDraw.Draw(image)
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    radius = radius if radius is not None else max(2, min(w, h) // 6)
    border = border if border is not None else max(1, min(w, h) // 28)
    draw.rounded_rectangle([x0, y0, x1 - 1, y1 - 1], radius=radius, fill=edge + (255,))
    draw.rounded_rectangle([x0 + border, y0 + border, x1 - 1 - border, y1 - 1 - border],
                           radius=max(1, radius - border), fill=fill + (255,))


def vertical_gradient(size, top, bottom):
    w, h = size
    column = Image.new("RGB", (1, max(2, h)))
    for y in range(column.size[1]):
        t = y / (column.size[1] - 1)
        column.putpixel((0, y), tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return column.resize((w, h), Image.BILINEAR).convert("RGBA")


# --- Pictures -------------------------------------------------------------------------------------

def water(size, index, rays=True):
    """A deep-water gradient, one hue per scene index, with a few shafts of light from above."""
    hue = 0.55 + 0.09 * index
    image = vertical_gradient(size, hue_colour(hue, 0.42, 0.7), hue_colour(hue + 0.04, 0.1, 0.8))
    if rays:
        w, h = size
        light = Image.new("RGBA", size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(light)
        for k in range(5):
            x = w * (0.1 + 0.2 * k + 0.05 * index)
            spread = w * 0.05
            draw.polygon([(x - spread * 0.3, 0), (x + spread * 0.3, 0), (x + spread * 2 + 0.2 * w, h),
                          (x + 0.2 * w, h)], fill=(255, 255, 255, 18))
        image.alpha_composite(light)
    return image


def button(size, name, state):
    text, style = BUTTONS.get(stem(name), (short_name(name), "blue"))
    colour = BUTTON_COLOURS[style]
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    if state:
        # The other state (pressed or chosen; screens differ in which they show first): lighter,
        # the caption moved down a little.
        colour = shade(colour, 1.25)
    radius = min(w, h) // 3 if style != "tab" else min(w, h) // 5
    rounded_panel(image, (0, 0, w, h), colour, shade(colour, 0.45), radius=radius, border=max(2, min(w, h) // 18))
    # A light top half, so it reads as a raised button.
    gloss = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(gloss).rounded_rectangle([w * 0.08, h * 0.08, w * 0.92, h * 0.48], radius=max(1, radius // 2),
                                            fill=(255, 255, 255, 70))
    image.alpha_composite(gloss)
    shift = max(1, h // 30) if state else 0
    caption(image, (0, shift, w, h + shift), text, share=0.5)
    return image


def title(size, text):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), (200, 120, 30), (255, 220, 120), radius=min(w, h) // 2,
                  border=max(2, min(w, h) // 14))
    caption(image, (0, 0, w, h), text, fill=(255, 248, 220), share=0.62)
    return image


def panel(size, plain=False):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    if plain:
        rounded_panel(image, (0, 0, w, h), ROW, ROW_EDGE, radius=min(w, h) // 8)
    else:
        rounded_panel(image, (0, 0, w, h), PANEL, PANEL_EDGE, radius=min(24, min(w, h) // 6))
    return image


def picture_box(size, origin, box):
    """A design box (x0, y0, x1, y1; origin bottom left) in the pixels of a picture of this size whose
    foot-left corner the game puts at design point origin."""
    h = size[1]
    x0, y0, x1, y1 = box
    return (int(round(x0 - origin[0])), int(round(h - (y1 - origin[1]))), int(round(x1 - origin[0])),
            int(round(h - (y0 - origin[1]))))


def centred_origin(size, centre):
    return (centre[0] - size[0] / 2, centre[1] - size[1] / 2)


def form_caption(image, box, text, caption_left):
    """The caption of a box (picture pixels) before it, from caption_left to the box, centred on the
    box's middle row (and as large for a low box as for the others)."""
    middle, half = (box[1] + box[3]) / 2, max(box[3] - box[1], FORM_CAPTION_PX * 1.5) / 2
    caption(image, (caption_left, int(middle - half), box[0] - 6, int(middle + half)), text, share=0.75,
            largest=FORM_CAPTION_PX)


def captioned_box(image, box, text, caption_left, fill=FIELD, edge=FIELD_EDGE, radius=8):
    """A box (picture pixels) with its caption before it, from caption_left to the box."""
    rounded_panel(image, box, fill, edge, radius=radius, border=2)
    form_caption(image, box, text, caption_left)


def form_panel(size, origin, top, header):
    """A dark panel from the picture's foot up to design y top, clear above, with a header band
    along its top: header is (caption, design y of the band's lower edge)."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    _, y_top, _, _ = picture_box(size, origin, (0, top, 0, top))
    rounded_panel(image, (0, y_top, w, h), PANEL, PANEL_EDGE, radius=24)
    text, band = header
    _, y_band, _, _ = picture_box(size, origin, (0, band, 0, band))
    ImageDraw.Draw(image).line([(24, y_band), (w - 24, y_band)], fill=PANEL_EDGE + (255,), width=2)
    caption(image, (w // 4, y_top, 3 * w // 4, y_band), text, share=0.6)
    return image


def login_field_boxes(size):
    """(caption, box) of each login field in the picture of the login panel of this size (pixels,
    origin top left), a little wider at its left than the field for the text's margin."""
    w, h = size
    left_edge, top_edge = LOGIN_PANEL_CENTRE[0] - w // 2, LOGIN_PANEL_CENTRE[1] + h // 2
    above, below = LOGIN_BOX_SPAN
    return [(text, (x - left_edge - 10, top_edge - (y + above), x - left_edge + LOGIN_FIELD_WIDTH,
                    top_edge - (y - below)))
            for text, (x, y) in LOGIN_FIELDS]


def login_panel(size):
    """The login panel with the account and password fields' boxes where the game puts the fields,
    each with its caption before it."""
    image = form_panel(size, centred_origin(size, LOGIN_PANEL_CENTRE), LOGIN_PANEL_TOP, LOGIN_HEADER)
    for text, (x0, y0, x1, y1) in login_field_boxes(size):
        rounded_panel(image, (x0, y0, x1, y1), FIELD, FIELD_EDGE, radius=8, border=2)
        caption(image, (x0 - 110, y0, x0 - 10, y1), text, share=0.75)
    return image


def register_panel(size):
    """The registration panel: the four fields' boxes where the game puts them, captioned."""
    origin = centred_origin(size, REGISTER_PANEL_CENTRE)
    image = form_panel(size, origin, REGISTER_PANEL_TOP, REGISTER_HEADER)
    above, below = REGISTER_BOX_SPAN
    for text, y in REGISTER_FIELDS:
        box = picture_box(size, origin, (REGISTER_FIELD_X - 8, y - below, REGISTER_FIELD_X + REGISTER_FIELD_WIDTH,
                                         y + above))
        captioned_box(image, box, text, box[0] - 130)
    return image


def bank_frame(size, name):
    """A bank dialog's panel: dark, with the captions of what the dialog writes and types on it."""
    w, h = size
    origin = centred_origin(size, BANK_FRAME_CENTRE)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), PANEL, PANEL_EDGE, radius=min(24, min(w, h) // 6))
    bw, bh = BANK_BOX_SIZE
    if name == "subsidize_farme":
        text, figure, above = TRANSFER_FIGURE
        rounded_panel(image, picture_box(size, origin, figure), BANK_BOX, PANEL_EDGE, radius=8, border=2)
        caption(image, picture_box(size, origin, above), text, share=0.9, largest=FORM_CAPTION_PX)
        for text, (x, y) in TRANSFER_BOXES:
            box = picture_box(size, origin, (x - bw / 2, y - bh / 2, x + bw / 2, y + bh / 2))
            left = TRANSFER_CAPTION_LEFT - origin[0] if x < BANK_FRAME_CENTRE[0] else box[0] - 122
            form_caption(image, box, text, left)
        return image
    for text, plate in BANK_FIGURES:
        captioned_box(image, picture_box(size, origin, plate), text, BANK_CAPTION_LEFT - origin[0])
    for text, (x, y) in BANK_BOXES.get(name, ()):
        box = picture_box(size, origin, (x - bw / 2, y - bh / 2, x + bw / 2, y + bh / 2))
        form_caption(image, box, text, BANK_CAPTION_LEFT - origin[0])
    return image


def change_password_panel(size):
    """The bank password's change dialog: a header saying what it asks, and the two password fields'
    dark boxes (the game types into them in white) with their captions before them."""
    origin = centred_origin(size, CHANGE_PASSWORD_CENTRE)
    image = form_panel(size, origin, CHANGE_PASSWORD_CENTRE[1] + size[1] / 2, CHANGE_PASSWORD_HEADER)
    x, width = CHANGE_PASSWORD_FIELD
    above, below = CHANGE_PASSWORD_BOX_SPAN
    for text, y in CHANGE_PASSWORD_FIELDS:
        box = picture_box(size, origin, (x - 8, y - below, x + width, y + above))
        captioned_box(image, box, text, CHANGE_PASSWORD_CAPTION_LEFT - origin[0], fill=BANK_BOX, edge=PANEL_EDGE)
    return image


def pay_background(size):
    """The recharge frame's background: water, and the plate of the account name."""
    image = water(size, 1, rays=False)
    text, plate = PAY_NAME
    box = picture_box(size, (0, 0), plate)
    captioned_box(image, box, text, box[0] - 110)
    return image


def pay_panel(size):
    """The wallet screen's panel: the input rows' captions and the gold figure's light plate (the
    rows' own boxes are ui/pay/input.start, laid over it)."""
    image = panel(size)
    left = PAY_CAPTION_LEFT - PAY_PANEL_ORIGIN[0]
    for text, row in PAY_ROWS:
        form_caption(image, picture_box(size, PAY_PANEL_ORIGIN, row), text, left)
    text, plate = PAY_GOLD
    captioned_box(image, picture_box(size, PAY_PANEL_ORIGIN, plate), text, left)
    return image


def carrier_button(size, chosen):
    """A carrier's button on the phone-card screen: dark, so the game's orange name reads on it; the
    chosen one lighter and ringed in the marker's gold."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    fill, edge = (CARRIER_CHOSEN, MARKER) if chosen else (CARRIER, CARRIER_EDGE)
    rounded_panel(image, (0, 0, w, h), fill, edge, radius=h // 3, border=max(2, h // (8 if chosen else 18)))
    return image


def card_panel(size, origin, rows, caption_left, gold=None):
    """A card screen's panel: the captions of its input rows (the boxes are laid over it) and, when
    given, the gold figure's light plate with its caption."""
    image = panel(size)
    left = caption_left - origin[0]
    for text, row in rows:
        form_caption(image, picture_box(size, origin, row), text, left)
    if gold is not None:
        text, plate = gold
        captioned_box(image, picture_box(size, origin, plate), text, left)
    return image


def settings_panel(size):
    """The settings panel: its title, each slider's caption above its track, and each switch's track
    (bare on the side the knob leaves: "开" when on, "关" when off) with its caption below."""
    origin = centred_origin(size, SETTINGS_CENTRE)
    image = form_panel(size, origin, SETTINGS_CENTRE[1] + size[1] / 2, SETTINGS_HEADER)
    low, high = SLIDER_CAPTION_SPAN
    for text, x in SETTINGS_SLIDERS:
        caption(image, picture_box(size, origin, (x - 60, low, x + 60, high)), text, share=0.8,
                largest=FORM_CAPTION_PX)
    kw, kh = KNOB_SIZE
    m = SWITCH_MARGIN
    low, high = SWITCH_CAPTION_SPAN
    draw = ImageDraw.Draw(image)
    for text, off, on in SETTINGS_SWITCHES:
        x0, y0, x1, y1 = picture_box(size, origin, (off - kw / 2 - m, SWITCH_Y - kh / 2 - m, on + kw / 2 + m,
                                                    SWITCH_Y + kh / 2 + m))
        middle = picture_box(size, origin, ((off + on) / 2, 0, (off + on) / 2, 0))[0]
        radius = (y1 - y0) // 2
        rounded_panel(image, (x0, y0, x1, y1), SWITCH_OFF, INK, radius=radius, border=2)
        # The left half green: clipped by drawing the whole pill on a mask.
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([x0 + 2, y0 + 2, x1 - 3, y1 - 3], radius=radius - 2, fill=255)
        ImageDraw.Draw(mask).rectangle([middle, 0, image.size[0], image.size[1]], fill=0)
        image.paste(Image.new("RGBA", image.size, SWITCH_ON + (255,)), (0, 0), mask)
        on_bare = picture_box(size, origin, (off - kw / 2 - m, SWITCH_Y - kh / 2, on - kw / 2, SWITCH_Y + kh / 2))
        off_bare = picture_box(size, origin, (off + kw / 2, SWITCH_Y - kh / 2, on + kw / 2 + m, SWITCH_Y + kh / 2))
        caption(image, on_bare, SWITCH_MARKS[0], share=0.85)
        caption(image, off_bare, SWITCH_MARKS[1], share=0.85)
        caption(image, picture_box(size, origin, ((off + on) / 2 - 60, low, (off + on) / 2 + 60, high)), text,
                share=0.8, largest=FORM_CAPTION_PX)
    del draw
    return image


def switch_knob(size):
    """A switch's knob: light, with grip lines, a dark rim."""
    w, h = size
    image = bar(size, (245, 245, 250), INK)
    draw = ImageDraw.Draw(image)
    for k in (-1, 0, 1):
        x = w / 2 + k * w * 0.14
        draw.line([(x, h * 0.28), (x, h * 0.72)], fill=(120, 130, 150, 255), width=max(1, w // 22))
    return image


def slider_ball(size):
    """A slider's ball: a light disc with a dark rim."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        draw.ellipse([s, s, w - s - 1, h - s - 1], fill=(245, 245, 250, 255), outline=INK + (255,), width=2 * s)
        draw.ellipse([w * 0.3, h * 0.3, w * 0.7, h * 0.7], fill=(150, 200, 240, 255))
    return smooth(size, paint)


def record_row(size):
    """A row of the order records: near black, so the game's grey, orange and red texts read."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), RECORD_ROW, RECORD_ROW_EDGE, radius=16, border=2)
    return image


def token(size, kind):
    """The token of a figure: a gold coin, a blue gem or a pearl."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        if kind == "coin":
            draw.ellipse([s, s, w - s - 1, h - s - 1], fill=(255, 200, 40, 255), outline=(150, 100, 10, 255),
                         width=2 * s)
            draw.ellipse([w * 0.3, h * 0.3, w * 0.7, h * 0.7], outline=(190, 130, 20, 255), width=2 * s)
        elif kind == "gem":
            draw.polygon([(w * 0.5, h * 0.04), (w * 0.95, h * 0.4), (w * 0.5, h * 0.96), (w * 0.05, h * 0.4)],
                         fill=(90, 200, 255, 255), outline=(20, 70, 130, 255))
            draw.polygon([(w * 0.5, h * 0.04), (w * 0.7, h * 0.4), (w * 0.3, h * 0.4)], fill=(200, 240, 255, 255))
        else:
            draw.ellipse([s, s, w - s - 1, h - s - 1], fill=(240, 236, 250, 255), outline=(110, 100, 140, 255),
                         width=2 * s)
            draw.ellipse([w * 0.25, h * 0.2, w * 0.5, h * 0.45], fill=(255, 255, 255, 255))
    return smooth(size, paint)


def figure_bar(size, bar_place):
    """The lobby's top bar or the table's rail: dark, with the caption and token of each figure the
    game writes on it, just before the figure."""
    foot, middle, lefts = bar_place
    image = panel(size)
    for (text, kind), left in zip(FIGURE_TOKENS, lefts):
        right = left - TOKEN_GAP
        x0, y0, x1, y1 = picture_box(size, (0, foot), (right - TOKEN_PX, middle - TOKEN_PX / 2, right,
                                                       middle + TOKEN_PX / 2))
        image.alpha_composite(token((x1 - x0, y1 - y0), kind), (x0, y0))
        box = picture_box(size, (0, foot), (right - TOKEN_PX - 6 - TOKEN_CAPTION_WIDTH, middle - TOKEN_CAPTION_HEIGHT / 2,
                                            right - TOKEN_PX - 6, middle + TOKEN_CAPTION_HEIGHT / 2))
        caption(image, box, text, share=0.85, largest=FORM_CAPTION_PX)
    return image


def channel_marker(size):
    """The marker of the chosen channel: a ring round the button with a pointer at its right, clear
    inside so the button's caption shows through."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        ring = max(4, size[1] // 18) * s
        right = w - 10 * s
        draw.rounded_rectangle([ring / 2, ring / 2, right - ring / 2, h - ring / 2], radius=h // 3,
                               outline=MARKER + (255,), width=ring)
        draw.polygon([(right - ring, h / 2 - 12 * s), (w - 1, h / 2), (right - ring, h / 2 + 12 * s)],
                     fill=MARKER + (255,))
    return smooth(size, paint)


def bar(size, fill, edge):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), fill, edge, radius=min(w, h) // 2, border=max(1, min(w, h) // 8))
    return image


def check_box(size, name):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    disabled, pressed, ticked = "disable" in name, "press" in name, "active" in name
    fill = (190, 190, 190) if disabled else (245, 245, 245) if not pressed else (200, 215, 240)
    rounded_panel(image, (0, 0, w, h), fill, (60, 70, 90), radius=w // 6, border=max(2, w // 12))
    if ticked:
        tick = (110, 110, 110) if disabled else (30, 150, 60)
        ImageDraw.Draw(image).line([(w * 0.22, h * 0.52), (w * 0.42, h * 0.74), (w * 0.8, h * 0.26)],
                                   fill=tick + (255,), width=max(2, w // 8))
    return image


def arrow(size):
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        draw.polygon([(w * 0.1, h * 0.3), (w * 0.55, h * 0.3), (w * 0.55, h * 0.08), (w * 0.95, h * 0.5),
                      (w * 0.55, h * 0.92), (w * 0.55, h * 0.7), (w * 0.1, h * 0.7)],
                     fill=(255, 210, 80, 255), outline=INK + (255,), width=max(1, s * 2))
    return smooth(size, paint)


def spinner(size, index):
    """One of the net-waiting frames: a ring of dots with the bright one moving on."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        for k in range(12):
            a = 2 * math.pi * k / 12
            x, y = w / 2 + math.sin(a) * w * 0.36, h / 2 - math.cos(a) * h * 0.36
            lag = (index - k) % 12
            alpha = max(50, 255 - lag * 22)
            r = w * 0.07
            draw.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 255, alpha))
    return smooth(size, paint)


def person(size, index):
    w, h = size
    image = panel(size, plain=True)
    colour = hue_colour(0.1 + 0.22 * index, 0.45)

    def paint(draw, s):
        cw, ch = w * s, h * s
        draw.ellipse([cw * 0.42, ch * 0.12, cw * 0.58, ch * 0.45], fill=colour + (255,))
        draw.pieslice([cw * 0.32, ch * 0.5, cw * 0.68, ch * 1.2], 180, 360, fill=colour + (255,))
    image.alpha_composite(smooth(size, paint))
    return image


# The score multiple of each fish kind, as the table of the fish manager has it (kinds 23 and on
# repeat kinds 0 to 8).
FISH_MULTIPLES = (1, 2, 4, 7, 10, 20, 30, 40, 50, 60, 100, 100, 200, 200, 300, 500, 1500, 1000, 500, 500, 500, 500,
                  50)


def help_page(size, index):
    """A card of the help: a fish of a kind drawn as at the table, and what it pays ("N倍", its score
    multiple) under it."""
    w, h = size
    image = panel(size)
    kind = index % 23
    fish = fish_frame((int(w * 0.84), int(h * 0.5)), kind, 0.0)
    image.alpha_composite(fish, (int(w * 0.08), int(h * 0.1)))
    caption(image, (0, int(h * 0.62), w, int(h * 0.92)), "%d倍" % FISH_MULTIPLES[kind], share=0.8,
            largest=FORM_CAPTION_PX)
    return image


ROOMS = (("新手场", 0.33, 2), ("中级场", 0.58, 7), ("高级场", 0.08, 10))


def room_card(size, room, chosen):
    """A room entry of the lobby: its own water, a fish of its kind and its name."""
    name, hue, kind = ROOMS[room % len(ROOMS)]
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    colour = hue_colour(hue, 0.45, 0.7)
    rounded_panel(image, (0, 0, w, h), colour, shade(colour, 1.6 if chosen else 0.5), radius=w // 8,
                  border=max(3, w // 40))
    inset = max(6, w // 20)
    sea = water((w - 2 * inset, int(h * 0.62)), room + 1, rays=False)
    mask = Image.new("L", sea.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, sea.size[0] - 1, sea.size[1] - 1], radius=w // 12, fill=255)
    image.paste(sea, (inset, inset), mask)
    fish = fish_frame((int(w * 0.7), int(h * 0.3)), kind, 0.25)
    image.alpha_composite(fish, ((w - fish.size[0]) // 2, inset + (sea.size[1] - fish.size[1]) // 2))
    caption(image, (0, inset + sea.size[1], w, h - inset), name, share=0.5)
    return image


def aiming_line(size):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for y in range(0, h, 24):
        draw.rectangle([w * 0.25, y, w * 0.75, y + 11], fill=(255, 255, 255, 150))
    return image


def full_screen(size, index, text=None, mark=None):
    """A whole-screen picture: water, and for a payment's result a panel with its title along the
    top and its mark on the left, leaving the middle and right to the lines the game writes."""
    image = water(size, index, rays=False)
    if text:
        w, h = size
        fill = RESULT_PANELS[mark]
        rounded_panel(image, (w // 5, h // 10, 4 * w // 5, 4 * h // 5), fill, PANEL_EDGE, radius=24)
        caption(image, (w // 5, h // 10, 4 * w // 5, h // 4), text, share=0.6)
        draw = ImageDraw.Draw(image)
        cx, cy, r = w * 0.32, h * 0.5, h * 0.08
        if mark == "tick":
            draw.line([(cx - r, cy), (cx - r * 0.3, cy + r * 0.7), (cx + r, cy - r * 0.7)], fill=(80, 220, 110, 255),
                      width=int(r * 0.3))
        elif mark == "cross":
            for sx in (-1, 1):
                draw.line([(cx - r * sx, cy - r), (cx + r * sx, cy + r)], fill=(240, 80, 70, 255), width=int(r * 0.3))
    return image


def make_picture(name, size, index):
    """Any ".start" or ".png" picture of the list, by its name."""
    s = stem(name)
    base = short_name(name)
    w, h = size
    if name.startswith("scene/bg"):
        return water(size, index)
    if base == "recordkq58_bg":
        return full_screen(size, 1)
    if s in ("sucess", "fail"):
        return full_screen(size, 2, TITLES[s], "tick" if s == "sucess" else "cross")
    if s in BUTTONS and (re.search(r"\d$", base) or s in ("return", "button_n")):
        return button(size, name, index if re.search(r"\d$", base) else 0)
    if s == "goBack":
        return button(size, name, 0)
    if s == "netWaiting":
        return spinner(size, index)
    if s.startswith("check_box"):
        return check_box(size, name)
    if s == "arrow":
        return arrow(size)
    if s in ("human",):
        return person(size, index)
    if base.startswith("help ("):
        return help_page(size, index)
    if s in TITLES:
        return title(size, TITLES[s])
    if s == "line":
        return aiming_line(size)
    if s == "waiting":
        image = panel(size)
        caption(image, (0, h // 2, w, h), "请稍候", share=0.3)
        return image
    if s in ("progress_bar_bg", "Loading_bar", "set_bar", "bar_scroll_log"):
        return bar(size, (20, 30, 50), (150, 200, 240))
    if s in ("progress_bar", "Loading_t"):
        return bar(size, (80, 200, 255), (200, 240, 255))
    if base == "slideControl_1":
        return switch_knob(size)
    if base == "slideControl_0":
        return slider_ball(size)
    if name.endswith("ui/setting/set.start"):
        return settings_panel(size)
    if s == "record_item":
        return record_row(size)
    if s == "UpFrame":
        return figure_bar(size, TOP_BAR)
    if s == "s_downRail":
        return figure_bar(size, BOTTOM_RAIL)
    if s in ("slideControl", "t_scroll_log", "bar"):
        return bar(size, (240, 240, 250), (60, 80, 120))
    if s == "room_list":
        return room_card(size, int(base[-1]), len(base) > len("room_list_0"))
    if s == "logon_bg":
        return login_panel(size)
    if s == "logo_bg":
        return register_panel(size)
    if s == "banker_ui_farme":
        # The bank's amount and password fields: the game types into them in white.
        return bar(size, BANK_BOX, PANEL_EDGE)
    if s in ("deposit_farme", "withdrawing_money_farme", "subsidize_farme"):
        return bank_frame(size, s)
    if s == "changepwd":
        return change_password_panel(size)
    if base == "paybg_kq58":
        return pay_background(size)
    if s == "alipay_content":
        return pay_panel(size)
    if name.endswith("ui/pay/item.start"):
        return channel_marker(size)
    if s in ("Btn_bg_click_ok", "Btn_bg_noclick"):
        return carrier_button(size, s == "Btn_bg_click_ok")
    if s == "tel_content":
        return card_panel(size, TEL_PANEL_ORIGIN, TEL_ROWS, TEL_CAPTION_LEFT, TEL_GOLD)
    if s == "gamecard_content":
        return card_panel(size, GAMECARD_PANEL_ORIGIN, GAMECARD_ROWS, GAMECARD_CAPTION_LEFT)
    if any(s.startswith(p) for p in PLAIN_ROWS):
        return panel(size, plain=s in ("room_list", "sms_item", "input", "chose_table",
                                       "bagBox"))
    if w >= 120 and h >= 50:
        return panel(size)
    # Anything else is a small button saying its short name, the members of a run in turns
    # normal and pressed, so that neighbours differ at a glance.
    return button(size, name, index % 2)


# --- Digits ---------------------------------------------------------------------------------------

DIGIT_DRAW_PX = 96
DIGIT_OUTLINE_PX = 1.6
# How much wider than its font a glyph may be drawn to fill its cell.
DIGIT_MAX_STRETCH = 2.2
DIGIT_COLOURS = {"goldNumber": (255, 226, 90), "gemNumber": (150, 240, 255), "moneyNum": (255, 236, 150),
                 "fishScoreNum": (255, 250, 225), "gamebalance_num": WHITE, "font": WHITE}


def digit_strip(name, cell, chars):
    """Glyph cells from left to right in the order of chars, one glyph centred in each cell, light
    with a dark outline. Every glyph of a strip has the same height and the same horizontal stretch,
    the widest filling its cell: the game squeezes several of these strips across, and a glyph
    drawn wide reads as an upright digit there. Returns None when a cell is too small for a glyph."""
    cw, ch = cell
    margin = max(1, min(cw, ch) // 16)
    if cw - 2 * margin < 3 or ch - 2 * margin < 5:
        return None
    colour = DIGIT_COLOURS.get(short_name(name), WHITE)
    # Drawn large and scaled down into the cell, so the outline stays even at every size.
    px = DIGIT_DRAW_PX
    # The outline's width before scaling: DIGIT_OUTLINE_PX once the glyph is scaled to the cell.
    stroke = max(2, round(DIGIT_OUTLINE_PX * px / (ch - 2 * margin)))
    glyphs = []
    for c in chars:
        canvas = Image.new("RGBA", (px * 2, px * 2), (0, 0, 0, 0))
        ImageDraw.Draw(canvas).text((px // 2, px // 4), c, font=font(px), fill=colour + (255,), stroke_width=stroke,
                                    stroke_fill=INK + (255,))
        glyphs.append(canvas.crop(canvas.getbbox()))
    height = ch - 2 * margin
    tallest = max(g.size[1] for g in glyphs)
    widest = max(g.size[0] for g in glyphs)
    scale_y = height / tallest
    scale_x = min((cw - 2 * margin) / widest, scale_y * DIGIT_MAX_STRETCH)
    image = Image.new("RGBA", (cw * len(chars), ch), (0, 0, 0, 0))
    for i, g in enumerate(glyphs):
        w = max(1, round(g.size[0] * scale_x))
        h = max(1, round(g.size[1] * scale_y))
        small = g.resize((w, h), Image.LANCZOS)
        image.alpha_composite(small, (i * cw + (cw - w) // 2, (ch - h) // 2))
    return image


# --- Sheet frames: fish and the table's pieces ----------------------------------------------------

# The shape each fish kind is drawn as (kinds not named here are fish).
FISH_SHAPES = {7: "turtle", 17: "crab", 18: "turtle", 19: "crab", 20: "jelly", 21: "turtle", 22: "turtle",
               32: "jelly", 10: "shark", 11: "shark", 14: "shark", 15: "whale", 16: "whale", 8: "long"}


def kind_colour(kind):
    return hue_colour(0.13 + 0.137 * kind, 0.55, 0.8)


def fish_frame(size, kind, phase, shape=None):
    """One picture of a swimming creature facing right (the heading), at phase 0..1 of its stroke."""
    shape = shape or FISH_SHAPES.get(kind, "fish")
    if shape == "fish" and kind in FISH_SHAPES:
        shape = FISH_SHAPES[kind]
    colour = kind_colour(kind)
    swing = math.sin(2 * math.pi * phase)
    painters = {"fish": paint_fish, "long": paint_fish, "shark": paint_shark, "whale": paint_whale,
                "turtle": paint_turtle, "crab": paint_crab, "jelly": paint_jelly, "boat": paint_boat,
                "star": paint_star, "shell": paint_shell}
    paint = painters[shape]
    return smooth(size, lambda draw, s: paint(draw, size[0] * s, size[1] * s, colour, swing, s))


def _eye(draw, x, y, r, s):
    draw.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 255, 255), outline=INK + (255,), width=s)
    draw.ellipse([x - r * 0.5, y - r * 0.5, x + r * 0.5, y + r * 0.5], fill=INK + (255,))


def paint_fish(draw, w, h, colour, swing, s):
    dark, light = shade(colour, 0.6) + (255,), shade(colour, 1.35) + (255,)
    cy = h / 2
    # Tail: its fork swings up and down with the stroke.
    tx = w * 0.2
    tip = swing * h * 0.14
    draw.polygon([(tx + w * 0.06, cy), (w * 0.02, cy - h * 0.42 + tip), (w * 0.1, cy + tip * 0.5),
                  (w * 0.02, cy + h * 0.42 + tip)], fill=dark)
    # Fins above and below.
    draw.polygon([(w * 0.38, cy - h * 0.3), (w * 0.5, cy - h * 0.48), (w * 0.64, cy - h * 0.3)], fill=dark)
    draw.polygon([(w * 0.45, cy + h * 0.28), (w * 0.5 - swing * w * 0.03, cy + h * 0.46), (w * 0.58, cy + h * 0.28)],
                 fill=dark)
    draw.ellipse([w * 0.14, cy - h * 0.34, w * 0.98, cy + h * 0.34], fill=colour + (255,), outline=dark, width=2 * s)
    draw.ellipse([w * 0.3, cy - h * 0.05, w * 0.9, cy + h * 0.28], fill=light)
    # Stripes and the gill.
    for k in range(2):
        x = w * (0.42 + 0.14 * k)
        draw.arc([x - w * 0.05, cy - h * 0.3, x + w * 0.05, cy + h * 0.3], 300, 60, fill=dark, width=max(1, 2 * s))
    draw.arc([w * 0.66, cy - h * 0.22, w * 0.8, cy + h * 0.22], 300, 60, fill=dark, width=max(1, 2 * s))
    _eye(draw, w * 0.85, cy - h * 0.08, min(w, h) * 0.07, s)


def paint_shark(draw, w, h, colour, swing, s):
    body = shade(colour, 0.75) + (255,)
    dark = shade(colour, 0.45) + (255,)
    cy = h / 2
    tip = swing * h * 0.12
    draw.polygon([(w * 0.16, cy), (w * 0.01, cy - h * 0.45 + tip), (w * 0.07, cy + tip * 0.4),
                  (w * 0.03, cy + h * 0.3 + tip)], fill=dark)
    draw.polygon([(w * 0.42, cy - h * 0.22), (w * 0.5, cy - h * 0.5), (w * 0.58, cy - h * 0.22)], fill=dark)
    draw.polygon([(w * 0.55, cy + h * 0.15), (w * 0.5 - swing * w * 0.04, cy + h * 0.45), (w * 0.66, cy + h * 0.15)],
                 fill=dark)
    draw.polygon([(w * 0.12, cy), (w * 0.3, cy - h * 0.26), (w * 0.75, cy - h * 0.28), (w * 0.99, cy + h * 0.02),
                  (w * 0.8, cy + h * 0.24), (w * 0.3, cy + h * 0.2)], fill=body, outline=dark)
    draw.polygon([(w * 0.3, cy + h * 0.08), (w * 0.8, cy + h * 0.08), (w * 0.8, cy + h * 0.24),
                  (w * 0.3, cy + h * 0.2)],
                 fill=(235, 235, 240, 255))
    for k in range(3):
        x = w * (0.7 + 0.03 * k)
        draw.line([(x, cy - h * 0.12), (x - w * 0.01, cy + h * 0.08)], fill=dark, width=2 * s)
    _eye(draw, w * 0.86, cy - h * 0.08, h * 0.05, s)


def paint_whale(draw, w, h, colour, swing, s):
    body = shade(colour, 0.7) + (255,)
    dark = shade(colour, 0.4) + (255,)
    cy = h * 0.55
    tip = swing * h * 0.18
    draw.polygon([(w * 0.18, cy), (w * 0.02, cy - h * 0.35 + tip), (w * 0.09, cy + tip * 0.3),
                  (w * 0.0, cy + h * 0.25 + tip)], fill=dark)
    draw.ellipse([w * 0.12, cy - h * 0.4, w * 1.0, cy + h * 0.38], fill=body, outline=dark, width=2 * s)
    draw.chord([w * 0.3, cy - h * 0.1, w * 0.98, cy + h * 0.38], 0, 180, fill=shade(colour, 1.5) + (255,))
    draw.polygon([(w * 0.55, cy + h * 0.2), (w * 0.5 - swing * w * 0.03, cy + h * 0.45), (w * 0.65, cy + h * 0.22)],
                 fill=dark)
    _eye(draw, w * 0.86, cy - h * 0.05, h * 0.05, s)


def paint_turtle(draw, w, h, colour, swing, s):
    shell = shade(colour, 0.7) + (255,)
    dark = shade(colour, 0.4) + (255,)
    skin = (150, 200, 120, 255)
    cx, cy = w * 0.47, h / 2
    flap = swing * h * 0.12
    for fx, fy, sgn in ((0.62, 0.18, -1), (0.62, 0.82, 1), (0.28, 0.22, -1), (0.28, 0.78, 1)):
        draw.ellipse([w * fx - w * 0.1, h * fy - h * 0.1 + sgn * flap, w * fx + w * 0.1,
                      h * fy + h * 0.1 + sgn * flap], fill=skin, outline=dark, width=s)
    draw.ellipse([w * 0.78, cy - h * 0.11, w * 0.98, cy + h * 0.11], fill=skin, outline=dark, width=s)
    _eye(draw, w * 0.92, cy - h * 0.03, min(w, h) * 0.025, s)
    draw.ellipse([cx - w * 0.33, cy - h * 0.33, cx + w * 0.33, cy + h * 0.33], fill=shell, outline=dark, width=3 * s)
    r = min(w, h) * 0.12
    draw.regular_polygon((cx, cy, r), 6, fill=shade(colour, 1.2) + (255,), outline=dark)
    for k in range(6):
        a = math.pi / 3 * k
        draw.regular_polygon((cx + math.cos(a) * r * 1.9, cy + math.sin(a) * r * 1.9, r * 0.75), 6,
                             fill=shade(colour, 1.1) + (255,), outline=dark)


def paint_crab(draw, w, h, colour, swing, s):
    body = (220, 70, 50, 255) if colour[0] < 100 else colour + (255,)
    dark = (110, 30, 20, 255)
    cx, cy = w / 2, h * 0.55
    step = swing * h * 0.05
    for side in (-1, 1):
        for k in range(3):
            x0 = cx + side * w * 0.2
            y0 = cy + h * (k - 1) * 0.08
            draw.line([(x0, y0), (x0 + side * w * 0.2, y0 + h * 0.15 + (step if k % 2 else -step))],
                      fill=dark, width=max(2, int(w * 0.03)))
        # Claws, opening and closing with the stroke.
        clx, cly = cx + side * w * 0.32, cy - h * 0.3
        draw.line([(cx + side * w * 0.15, cy - h * 0.1), (clx, cly + h * 0.08)], fill=dark, width=max(2, int(w * 0.04)))
        draw.pieslice([clx - w * 0.12, cly - h * 0.12, clx + w * 0.12, cly + h * 0.12],
                      -90 + side * 20 + swing * 15, 270 - side * 20 - swing * 15, fill=body, outline=dark)
    draw.ellipse([cx - w * 0.26, cy - h * 0.2, cx + w * 0.26, cy + h * 0.2], fill=body, outline=dark, width=3 * s)
    for side in (-1, 1):
        _eye(draw, cx + side * w * 0.08, cy - h * 0.24, min(w, h) * 0.04, s)


def paint_jelly(draw, w, h, colour, swing, s):
    bell = colour + (200,)
    cx = w / 2
    squeeze = 1 + swing * 0.08
    bw = w * 0.32 * squeeze
    for k in range(5):
        x = cx + (k - 2) * w * 0.1
        points = []
        for j in range(8):
            t = j / 7
            points.append((x + math.sin(t * 6 + swing * 2 + k) * w * 0.04, h * (0.45 + 0.5 * t)))
        draw.line(points, fill=shade(colour, 1.3) + (200,), width=max(2, int(w * 0.025)))
    draw.chord([cx - bw, h * 0.08, cx + bw, h * 0.7], 180, 360, fill=bell, outline=shade(colour, 0.5) + (255,),
               width=2 * s)
    draw.ellipse([cx - bw * 0.5, h * 0.2, cx + bw * 0.2, h * 0.3], fill=(255, 255, 255, 120))


def paint_boat(draw, w, h, colour, swing, s):
    dark = (90, 50, 20, 255)
    rock = swing * h * 0.03
    draw.polygon([(w * 0.05, h * 0.6 - rock), (w * 0.95, h * 0.6 + rock), (w * 0.8, h * 0.88 + rock),
                  (w * 0.2, h * 0.88 - rock)], fill=(160, 90, 40, 255), outline=dark)
    draw.line([(w * 0.5, h * 0.6), (w * 0.5, h * 0.06)], fill=dark, width=max(2, int(w * 0.03)))
    draw.polygon([(w * 0.52, h * 0.1), (w * 0.52, h * 0.55), (w * 0.88, h * 0.55)], fill=(245, 245, 235, 255),
                 outline=dark)
    draw.polygon([(w * 0.48, h * 0.16), (w * 0.48, h * 0.55), (w * 0.2, h * 0.55)], fill=colour + (255,), outline=dark)


def paint_star(draw, w, h, colour, swing, s):
    cx, cy = w / 2, h / 2
    points = []
    turn = swing * 0.15
    for k in range(10):
        r = min(w, h) * (0.46 if k % 2 == 0 else 0.2)
        a = -math.pi / 2 + math.pi / 5 * k + turn
        points.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    draw.polygon(points, fill=(250, 140, 60, 255), outline=(120, 50, 20, 255))


def paint_shell(draw, w, h, colour, swing, s):
    cx, base = w / 2, h * 0.9
    draw.pieslice([w * 0.08, h * 0.1, w * 0.92, h * 1.6], 180, 360, fill=(250, 210, 200, 255),
                  outline=(150, 90, 80, 255))
    for k in range(7):
        a = math.pi + math.pi * (k + 1) / 8
        draw.line([(cx, base), (cx + math.cos(a) * w * 0.42, base + math.sin(a) * h * 0.75)], fill=(150, 90, 80, 255),
                  width=2 * s)


def dying(image, step, steps):
    """The k-th picture of a dying run: turned belly-up a little more each time, flashing white on
    every other picture and fading out towards the end."""
    t = (step + 1) / max(1, steps)
    turned = image.rotate(-25 * t, resample=Image.BILINEAR)
    if step % 2 == 0:
        white = Image.new("RGBA", turned.size, (255, 255, 255, 0))
        white.putalpha(turned.getchannel("A"))
        turned = Image.blend(turned, white, 0.6)
    alpha = turned.getchannel("A").point(lambda a: int(a * (1.0 - 0.75 * t)))
    turned.putalpha(alpha)
    return turned


def glow(size, colour, core=0.35):
    """A round glowing shot: a white core in a halo of colour."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        for k in range(6, 0, -1):
            f = k / 6
            draw.ellipse([w / 2 - w * 0.5 * f, h / 2 - h * 0.5 * f, w / 2 + w * 0.5 * f, h / 2 + h * 0.5 * f],
                         fill=colour + (int(60 + 30 * (6 - k)),))
        draw.ellipse([w / 2 - w * core / 2, h / 2 - h * core / 2, w / 2 + w * core / 2, h / 2 + h * core / 2],
                     fill=(255, 255, 255, 255))
    return smooth(size, paint)


def net(size, step, steps):
    """A round fishing net opening up across its run."""
    t = (step + 1) / max(1, steps)

    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        r = min(w, h) * (0.25 + 0.23 * min(1.0, t * 1.6))
        alpha = int(255 * (1.0 if t < 0.7 else (1.0 - t) / 0.3 * 0.8 + 0.2))
        cx, cy = w / 2, h / 2
        line = (230, 245, 255, alpha)
        draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(180, 220, 255, alpha // 5), outline=line, width=3 * s)
        for k in range(-3, 4):
            dx = r * k / 4
            half = math.sqrt(max(0.0, r * r - dx * dx))
            draw.line([(cx + dx, cy - half), (cx + dx, cy + half)], fill=line, width=s)
            draw.line([(cx - half, cy + dx), (cx + half, cy + dx)], fill=line, width=s)
    return smooth(size, paint)


def coin(size, step, steps, colour=(255, 200, 40)):
    """A gold disc turning about its upright axis across its run."""
    turn = math.cos(2 * math.pi * step / max(1, steps))

    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        half = max(w * 0.06, abs(turn) * w * 0.44)
        cx, cy = w / 2, h / 2
        draw.ellipse([cx - half, cy - h * 0.44, cx + half, cy + h * 0.44], fill=colour + (255,),
                     outline=shade(colour, 0.55) + (255,), width=2 * s)
        if half > w * 0.2:
            inner = half * 0.65
            draw.ellipse([cx - inner, cy - h * 0.29, cx + inner, cy + h * 0.29], outline=shade(colour, 0.7) + (255,),
                         width=2 * s)
            draw.ellipse([cx - inner * 0.5, cy - h * 0.3, cx - inner * 0.1, cy - h * 0.1], fill=(255, 255, 220, 200))
    return smooth(size, paint)


CANNON_LEVELS = 11
COIN_TURN_FRAMES = 11


def cannon(size, level, levels=CANNON_LEVELS, super_cannon=False):
    """A barrel on a turret, pointing up; more barrels and a hotter colour with each power level."""
    colour = hue_colour(0.6 - 0.6 * level / max(1, levels - 1), 0.5, 0.7) if not super_cannon else (230, 60, 200)
    barrels = 1 + min(2, level * 3 // max(1, levels)) if not super_cannon else 3

    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        dark = shade(colour, 0.45) + (255,)
        bw = w * (0.26 if barrels == 1 else 0.2)
        gap = bw * 1.05
        for k in range(barrels):
            x = w / 2 + (k - (barrels - 1) / 2) * gap
            draw.rounded_rectangle([x - bw / 2, h * 0.04, x + bw / 2, h * 0.7], radius=bw * 0.3, fill=colour + (255,),
                                   outline=dark, width=2 * s)
            draw.rectangle([x - bw / 2 - s * 2, h * 0.04, x + bw / 2 + s * 2, h * 0.1],
                           fill=shade(colour, 1.4) + (255,),
                           outline=dark)
        draw.ellipse([w * 0.08, h * 0.58, w * 0.92, h * 0.98], fill=shade(colour, 0.75) + (255,), outline=dark,
                     width=2 * s)
        draw.ellipse([w * 0.3, h * 0.68, w * 0.7, h * 0.88], fill=shade(colour, 1.3) + (255,))
    return smooth(size, paint)


def burst(size, step, steps, colour):
    """An expanding ring of light with rays, fading out: explosions, sparks, radiance."""
    t = (step + 1) / max(1, steps)

    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        cx, cy = w / 2, h / 2
        r = min(w, h) * 0.48 * (0.3 + 0.7 * t)
        alpha = int(255 * (1.0 - 0.7 * t))
        for k in range(12):
            a = 2 * math.pi * k / 12 + t
            draw.line([(cx + math.cos(a) * r * 0.3, cy + math.sin(a) * r * 0.3),
                       (cx + math.cos(a) * r, cy + math.sin(a) * r)],
                      fill=colour + (alpha,), width=max(s, int(min(w, h) * 0.03)))
        draw.ellipse([cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35], fill=(255, 255, 255, alpha))
    return smooth(size, paint)


def wave(size, step):
    """The front of a wave rolling across the sea: a foam band with a curling edge."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    points = [(w, 0)]
    for y in range(0, h + 1, 20):
        points.append((w * 0.35 + math.sin(y / 60 + step) * w * 0.1, y))
    points.append((w, h))
    draw.polygon(points, fill=(150, 215, 245, 70))
    edge = [(x + w * 0.05, y) for x, y in points[1:-1]]
    draw.line(edge, fill=(255, 255, 255, 230), width=10)
    return image


def beam(size, step):
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        pulse = 0.3 + 0.1 * math.sin(step)
        draw.rectangle([w * (0.5 - pulse), 0, w * (0.5 + pulse), h], fill=(120, 220, 255, 160))
        draw.rectangle([w * 0.4, 0, w * 0.6, h], fill=(255, 255, 255, 255))
    return smooth(size, paint)


def banner(size, text, colour=(200, 40, 60)):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), colour, (255, 220, 120), radius=min(w, h) // 3, border=max(2, min(w, h) // 16))
    caption(image, (0, 0, w, h), text, fill=(255, 250, 220), share=0.6)
    return image


def gauge(size):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    rounded_panel(image, (0, 0, w, h), (30, 30, 50), (200, 200, 220), radius=w // 2, border=2)
    ImageDraw.Draw(image).rounded_rectangle([4, h * 0.3, w - 5, h - 5], radius=(w - 8) // 2, fill=(255, 120, 40, 255))
    return image


def turret_base(size, step):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    colour = hue_colour(0.58 - 0.2 * step, 0.4, 0.5)
    ImageDraw.Draw(image).pieslice([w * 0.05, h * 0.15, w * 0.95, h * 1.8], 180, 360, fill=colour + (255,),
                                   outline=(200, 220, 240, 255), width=3)
    return image


def plus(size, step):
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        fill = (60, 170, 80, 255) if step == 0 else (200, 80, 60, 255)
        draw.ellipse([0, 0, w - 1, h - 1], fill=fill, outline=(255, 255, 255, 255), width=2 * s)
        draw.rectangle([w * 0.22, h * 0.42, w * 0.78, h * 0.58], fill=(255, 255, 255, 255))
        if step == 0:  # the first is a plus, the second a minus
            draw.rectangle([w * 0.42, h * 0.22, w * 0.58, h * 0.78], fill=(255, 255, 255, 255))
    return smooth(size, paint)


def make_frame(name, size, step, steps):
    """One frame of a sprite sheet, by its name; step of steps is its place in its numbered run."""
    s = stem(name)
    base = short_name(name)
    fish = re.match(r"fish(\d+)_(d|act)?(\d+)$", base)
    if fish:
        kind = int(fish.group(1))
        swim = fish_frame(size, kind, step / max(1, steps) if fish.group(2) != "d" else 0.0)
        return dying(swim, step, steps) if fish.group(2) == "d" else swim
    if "injured" in base:
        kind = 17 if "big" in base else 18
        return dying(fish_frame(size, kind, 0.0), step, steps)
    if s == "Boat":
        return fish_frame(size, 0, step / max(1, steps), "boat")
    if s.startswith("Crabs") and s in ("CrabsStart", "CrabsOpen"):
        return fish_frame(size, 17, step / max(1, steps), "crab")
    if s == "StarFishStart":
        return fish_frame(size, 0, step / max(1, steps), "star")
    if s == "JellyFishStart":
        return fish_frame(size, 20, step / max(1, steps), "jelly")
    if s == "ShellsStart":
        return fish_frame(size, 0, 0.0, "shell")
    if s == "gold" or s == "money":
        level = numbers_in(name)[0] if s == "gold" else 0
        if s == "gold":
            # "gold%d (%d)": the second number is the picture of the turn.
            step, steps = numbers_in(name)[1] - 1, COIN_TURN_FRAMES
        colour = ((255, 200, 40), (255, 215, 80), (240, 180, 30), (255, 190, 60), (250, 170, 20))[level % 5]
        return coin(size, step, steps, colour)
    if s == "bullet0" or s == "bullet":
        if size[0] < 40:
            return glow(size, (120, 220, 255))
        return net(size, step, steps)
    if s == "Ring":
        return net(size, 5, 10)
    if s in ("SuperBullet", "sunFlowerBullet", "LaserReady"):
        return glow(size, (255, 120, 220) if s == "SuperBullet" else (255, 220, 80))
    if s == "Laser":
        return beam(size, step)
    if s in ("LaserOver", "sunFlowerBulletOver", "SpecCannonEffect", "Radiance", "NewAnimation", "ColorCircle",
             "CongratulationStar"):
        return burst(size, step, steps, hue_colour(seeded_hue(s), 0.6))
    if s == "cannon":
        return cannon(size, numbers_in(name)[0])
    if s == "SuperCannon":
        return cannon(size, 10, super_cannon=True)
    if s.startswith("Bottom"):
        return turret_base(size, step)
    if s == "Power":
        return gauge(size)
    if s == "add":
        return plus(size, step)
    if s == "enhance":
        return glow(size, (120, 255, 140) if step == 0 else (255, 160, 60), core=0.3)
    if s == "wave":
        return wave(size, step)
    if s == "tm":
        return Image.new("RGBA", size, (0, 0, 0, 0))
    if s == "CatchMatchNum":
        image = Image.new("RGBA", size, (0, 0, 0, 0))
        caption(image, (0, 0) + size, "x%d" % (step + 2), fill=(255, 230, 90), share=0.7)
        return image
    if s in TITLES:
        return banner(size, TITLES[s])
    if s in ("ui_btn", "ui_btn1", "ui_pay", "ui_alpha"):
        return Image.new("RGBA", size, (0, 0, 0, 0))
    return banner(size, base, (60, 90, 140))
