"""Writes the few pictures the screen tests need, as plain PNG files under the given folder:
the twelve frames of the net-waiting spinner, the dialog background, the dialog button, the digit
strip of the table numbers, the fish table's gold and score digits and rail buttons and the recharge screens' pictures. Each has
its own flat colour so that tests can tell them apart."""

import os
import sys

from PIL import Image

SPINNER_SIDE = 100
DIGIT_CELL = (20, 24)


def spinner_colour(frame):
    return (frame * 20, 255 - frame * 20, 60, 255)


def digit_colour(digit):
    return (digit * 25 + 5, 200 - digit * 20, 100, 255)


# The recharge screens' pictures: name, size, colour. The full-screen ones are dark and distinct.
PAY_PICTURES = [
    ("ui/pay/paybg_kq58", (1280, 720), (20, 40, 90, 255)),
    ("ui/pay/alipay_btn_0", (250, 110), (0, 120, 220, 255)),
    ("ui/pay/alipay_btn_1", (250, 110), (0, 90, 180, 255)),
    ("ui/pay/bankcard_btn_0", (250, 110), (200, 60, 60, 255)),
    ("ui/pay/bankcard_btn_1", (250, 110), (160, 40, 40, 255)),
    ("ui/pay/tel_btn_0", (250, 110), (60, 180, 60, 255)),
    ("ui/pay/tel_btn_1", (250, 110), (40, 140, 40, 255)),
    ("ui/pay/sms_btn_0", (250, 110), (220, 160, 0, 255)),
    ("ui/pay/sms_btn_1", (250, 110), (180, 120, 0, 255)),
    ("ui/pay/gamecard_btn_0", (250, 110), (150, 60, 200, 255)),
    ("ui/pay/gamecard_btn_1", (250, 110), (110, 40, 160, 255)),
    ("ui/pay/confirm_btn_0", (220, 70), (250, 200, 40, 255)),
    ("ui/pay/confirm_btn_1", (220, 70), (210, 160, 20, 255)),
    ("ui/pay/return", (120, 60), (240, 80, 80, 255)),
    ("ui/pay/rec/record_btn_0", (160, 60), (80, 200, 200, 255)),
    ("ui/pay/rec/record_btn_1", (160, 60), (60, 160, 160, 255)),
    ("ui/pay/item", (260, 112), (255, 255, 0, 255)),
    ("ui/pay/sms_item_0", (662, 79), (230, 230, 230, 255)),
    ("ui/pay/sms_title", (662, 80), (100, 100, 140, 255)),
    ("ui/pay/alipay_content", (860, 300), (210, 220, 235, 255)),
    ("ui/pay/input", (590, 50), (250, 250, 250, 255)),
    ("ui/pay/arrow_1", (50, 50), (30, 30, 30, 255)),
    ("ui/pay/Btn_bg_click_ok", (240, 70), (255, 220, 180, 255)),
    ("ui/pay/Btn_bg_noclick", (240, 70), (180, 180, 180, 255)),
    ("ui/pay/tel_content", (840, 300), (215, 225, 215, 255)),
    ("ui/pay/gamecard_content", (820, 160), (225, 215, 225, 255)),
    ("ui/pay/sucess", (1280, 720), (30, 110, 50, 255)),
    ("ui/pay/fail", (1280, 720), (110, 30, 30, 255)),
    ("ui/pay/waiting", (600, 400), (50, 50, 120, 255)),
    ("ui/pay/return_btn_0", (220, 70), (240, 240, 120, 255)),
    ("ui/pay/return_btn_1", (220, 70), (200, 200, 90, 255)),
    ("ui/pay/relink_btn_0", (220, 70), (120, 240, 240, 255)),
    ("ui/pay/relink_btn_1", (220, 70), (90, 200, 200, 255)),
    ("ui/pay/rec/recordkq58_bg", (1280, 720), (40, 20, 70, 255)),
    ("ui/pay/rec/goBack_1", (120, 60), (240, 120, 40, 255)),
    ("ui/pay/rec/mark_all_0", (428, 65), (120, 120, 120, 255)),
    ("ui/pay/rec/mark_all_1", (428, 65), (250, 150, 50, 255)),
    ("ui/pay/rec/mark_scuess_0", (428, 65), (121, 121, 121, 255)),
    ("ui/pay/rec/mark_scuess_1", (428, 65), (251, 151, 51, 255)),
    ("ui/pay/rec/mark_fail_0", (428, 65), (122, 122, 122, 255)),
    ("ui/pay/rec/mark_fail_1", (428, 65), (252, 152, 52, 255)),
    ("ui/pay/rec/record_item", (1280, 136), (60, 60, 60, 255)),
]


def save(root, name, image):
    path = os.path.join(root, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path)


def main(root):
    for frame in range(1, 13):
        save(root, "ui/netdelay/netWaiting_%d" % frame,
             Image.new("RGBA", (SPINNER_SIDE, SPINNER_SIDE), spinner_colour(frame)))
    save(root, "ui/btn_background", Image.new("RGBA", (60, 40), (90, 90, 90, 255)))
    save(root, "ui/button_n", Image.new("RGBA", (80, 30), (0, 128, 255, 255)))
    strip = Image.new("RGBA", (DIGIT_CELL[0] * 10, DIGIT_CELL[1]))
    for digit in range(10):
        cell = Image.new("RGBA", DIGIT_CELL, digit_colour(digit))
        strip.paste(cell, (digit * DIGIT_CELL[0], 0))
    save(root, "ui/table/font", strip)
    # The fish table's gold digits: ten cells of 26 x 20.
    gold = Image.new("RGBA", (26 * 10, 20))
    for digit in range(10):
        gold.paste(Image.new("RGBA", (26, 20), digit_colour(digit)), (digit * 26, 0))
    save(root, "number/goldNumber", gold)
    # The fish scores and award amounts: ten cells of 38 x 48.
    scores = Image.new("RGBA", (38 * 10, 48))
    for digit in range(10):
        scores.paste(Image.new("RGBA", (38, 48), digit_colour(digit)), (digit * 38, 0))
    save(root, "number/fishScoreNum", scores)
    for name, size, colour in PAY_PICTURES:
        save(root, name, Image.new("RGBA", size, colour))
    # The fish table's rail buttons: auto fire and the menu, normal and pressed.
    for name, colour in (("s_at_fire0", (200, 90, 30, 255)), ("s_at_fire1", (160, 70, 20, 255)),
                         ("menu0", (30, 90, 200, 255)), ("menu1", (20, 70, 160, 255))):
        save(root, "ui/game_ui/" + name, Image.new("RGBA", (100, 50), colour))


if __name__ == "__main__":
    main(sys.argv[1])
