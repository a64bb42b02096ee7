"""The road, end to end: scripts/play runs the real client headless against the local world with
road.script and road.world.json (a player's first evening, see the script), and the run is checked:
the client's exit status is 0 within the time bound; no world server logged a refused or malformed
message; no file the client asked for was missing; the changed asset of the hot update was
downloaded and is drawn; the figures the bank screens and the lobby showed are the world's records;
no password, key or their digests appear in any log. The screenshots end in one contact sheet.

Run: REEF_PLAY_BUILD_DIR=<test build> REEF_ASSETS_TOOL=<build>/tools/assets/reef-assets \
     ROAD_OUTPUT=<folder for the screenshots, logs and sheet> /usr/bin/python3 -m unittest -v test_road
(in tests/e2e). The build needs the client and the asset pack.
"""

import hashlib
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "world"))
import client_run  # noqa: E402
import contact_sheet  # noqa: E402
import play  # noqa: E402  (the runner scripts/play uses: its look-up of the pack's files)

BUILD = os.environ.get("REEF_PLAY_BUILD_DIR", "")
ASSETS_TOOL = os.environ.get("REEF_ASSETS_TOOL", "")
# The run must end within this; the process is stopped a little later so that the failure says why.
RUN_LIMIT_SECONDS = 180
KILL_AFTER_SECONDS = 240
STOP_SECONDS = 30  # for a stopped run to end its client and world

# What the road types, as the script has it: none of these, nor their MD5 digests, may be logged.
SECRETS = ["demo123", "roadpass1", "654321", "508263", "bank123"]
# The figures the road leaves in the world (road.world.json and the script's amounts): the first
# account deposits 500000, withdraws 100000 and transfers 100000 (1 % tax) to the new account.
FIRST, NEW = "demo", "road_new"
FIRST_GOLD, FIRST_BANK = 3000000, 300000  # the gold as the world file gives it
NEW_GOLD, NEW_BANK = 10000, 99000
# The hot update: the background the login screen draws now has the pixels of this pack file.
UPDATED_PICTURE, SOURCE_PICTURE = "scene/bg3.start", "scene/bg0.start"
BACKGROUND_POINT = (100, 400)  # image pixels of the login screenshot beside the panel

# Figures read back from the screenshots by OCR (tesseract): boxes in image pixels (1280 x 720,
# origin top left) around a digit label, and the screenshots that show them. The lobby's gold
# label starts at design point (360, 685); the table's own figure is the bottom bar's gold label
# and the own cannon's score label beside its coin (chair 2, at the bottom right).
LOBBY_GOLD_BOX = (350, 20, 560, 50)
TABLE_BAR_BOX = (330, 680, 520, 712)
TABLE_CANNON_BOX = (1100, 585, 1200, 620)
OCR_SCALE = 4
OCR_LIGHT = 140  # the glyphs are light on a dark outline and ground: lighter pixels are the digits
# The login screen's account field: inside the box the login panel draws for it (image pixels of
# picture 2), where the typed account stands in dark brown on the box's light fill.
ACCOUNT_BOX = (564, 418, 812, 456)
TYPED_SHOT, TYPED_ACCOUNT = "road-02-login-typed.png", "demo"
TABLE_SHOT = "road-23-leave-the-table.png"
# What the player reads on the screens the pack draws (pictures at full size): boxes in design points
# (x0, y0, x1, y1; origin bottom left, as the screens place their nodes). Text that reads stands out
# of its box's background by at least LEGIBLE_CONTRAST (the contrast ratio of two colours' relative
# luminances) on at least TEXT_SHARE of the box's pixels, in strokes: a row that crosses it crosses
# STROKES_PER_ROW runs of it on average, where the edge or the fill of a box crossing the region
# gives one or two.
LEGIBLE_CONTRAST = 4.5
TEXT_SHARE = 0.03
STROKES_PER_ROW = 3
# A picture shown whole: its opaque pixels on the screenshot within PICTURE_TOLERANCE per channel,
# all but PICTURE_MISSES of them, both blurred over PICTURE_BLUR pixels around (the drawing samples a
# picture a fraction of a pixel off its grid, which moves sharp edges such as a caption's by a pixel).
PICTURE_TOLERANCE, PICTURE_MISSES, PICTURE_BLUR = 32, 0.02, 4
DESIGN_HEIGHT = 720
# The login screens' title (centred at (200, 560)), and what each screen must show readable: the
# captions the pack draws before the fields and figures the screens place, and those texts.
TITLE = ("ui/dl_title.start", (200, 560))
LEGIBLE = {
    "road-01-login-after-the-update.png": {
        "the login panel's header": (470, 432, 810, 484),
    },
    "road-10-register.png": {
        # Before the four fields whose left ends are at x 605, middles at y 346, 290, 235, 180.
        "the account's caption": (470, 336, 596, 358),
        "the password's caption": (470, 280, 596, 302),
        "the confirmation's caption": (470, 225, 596, 247),
        "the ID card's caption": (470, 170, 596, 192),
    },
    "road-12-bank-password.png": {
        # The header band under the close button, and the captions before the two password fields
        # (from x 582, middles at y 362 and 298).
        "the dialog's header": (480, 508, 800, 560),
        "the new password's caption": (404, 350, 576, 374),
        "the confirmation's caption": (404, 286, 576, 310),
    },
    "road-03-lobby.png": {
        # The top bar's caption of each figure (the gold from (360, 685), the gems from (595, 685) and
        # the pearls from (870, 685)), before its token.
        "the gold's caption": (254, 673, 312, 697),
        "the gems' caption": (489, 673, 547, 697),
        "the pearls' caption": (764, 673, 822, 697),
    },
    "road-07-help.png": {
        # What each fish of the help's first row pays, under its picture (the cards from x 392, 130
        # apart).
        "the first fish's multiple": (404, 318, 500, 356),
        "the second fish's multiple": (534, 318, 630, 356),
        "the third fish's multiple": (664, 318, 760, 356),
        "the fourth fish's multiple": (794, 318, 890, 356),
    },
    "road-08-lobby-settings.png": {
        # The title under the close button, the sliders' captions above them (centred at x 560 and
        # 722), the switches' below them, and the mark each switch's track shows beside its knob
        # (MARKS).
        "the panel's title": (580, 512, 700, 566),
        "the music slider's caption": (520, 374, 600, 402),
        "the effects slider's caption": (682, 374, 762, 402),
        "the shake switch's caption": (524, 238, 604, 268),
        "the effects switch's caption": (680, 238, 760, 268),
    },
    "road-12b-bank-refusal-over-the-rate-line.png": {
        # The refusal's message box over the deposit dialog, and the rate line above the figures.
        "the message's title": (600, 412, 680, 438),
        "the message": (510, 386, 770, 412),
        "the rate line": (372, 486, 908, 510),
    },
    "road-13-bank-deposit.png": {
        # The figures at (414, 440) and (414, 378), brown; the rate line centred at (640, 498),
        # white, between the tabs and the figures.
        "the carried gold's caption": (276, 428, 402, 452),
        "the carried gold": (414, 429, 560, 452),
        "the bank gold's caption": (276, 366, 402, 390),
        "the bank gold": (414, 367, 540, 390),
        "the rate line": (372, 486, 908, 510),
        "the amount's caption": (276, 218, 398, 242),
    },
    "road-14-bank-withdrawal.png": {
        "the carried gold's caption": (276, 428, 402, 452),
        "the carried gold": (414, 429, 560, 452),
        "the bank gold's caption": (276, 366, 402, 390),
        "the bank gold": (414, 367, 540, 390),
        "the amount's caption": (276, 288, 398, 312),
        "the password's caption": (276, 218, 398, 242),
    },
    "road-16-bank-transfer-done.png": {
        # The bank figure from (412, 338) in white (the message box covers it from x 470), its
        # caption above it; the fields at (412, 290), (412, 220) and (776, 216) (the nickname's, at
        # (776, 290), lies under the message box here).
        "the bank gold's caption": (410, 398, 530, 420),
        "the bank gold": (414, 360, 468, 377),
        "the game id's caption": (226, 284, 392, 308),
        "the amount's caption": (226, 214, 392, 238),
        "the password's caption": (642, 214, 756, 238),
    },
    "road-24-recharge.png": {
        # The chosen channel (the wallet, its button from (0, 477)) under the marker, the account
        # name in black from (650, 610), the rows of the amount panel and the gold figure in black
        # from (610, 335).
        "the chosen channel's caption": (40, 505, 210, 562),
        "the account name's caption": (540, 616, 634, 646),
        "the account name": (650, 618, 740, 644),
        "the amount's caption": (352, 492, 592, 518),
        "the typed amount's caption": (352, 407, 592, 433),
        "the gold's caption": (352, 342, 592, 366),
        "the gold": (610, 340, 760, 368),
    },
    "road-21-formation-and-catches.png": {
        # The rail's caption of each figure (the gold from (345, 26), the gems from (540, 26) and the
        # pearls from (770, 26)), before its token.
        "the gold's caption": (239, 13, 297, 39),
        "the gems' caption": (434, 13, 492, 39),
        "the pearls' caption": (664, 13, 722, 39),
    },
    "road-24-amount-picker.png": {
        # The picker's title (from (318, 583)).
        "the title": (440, 596, 860, 650),
    },
    "road-26-order-records.png": {
        # The first order's row (the table from y 590 down, rows of 136): the gold figure at (30, 90)
        # of the row, the status at (900, 90) and the date at (900, 50), the order number at (30, 10),
        # in grey (166, 166, 166) but for the orange status.
        "the gold figure": (30, 546, 180, 576),
        "the status": (900, 546, 1020, 576),
        "the date": (900, 506, 1180, 536),
        "the order number": (30, 466, 320, 496),
    },
    "road-27b-phone-card.png": {
        # The chosen carrier's name and another's in orange, centred at (526, 539) and (799, 539) on
        # their dark buttons; the captions of the rows and of the gold figure (black, from (600, 181)).
        # (The card number's caption, "卡号", crosses too few strokes a row for the rule above.)
        "the chosen carrier's name": (460, 524, 592, 556),
        "another carrier's name": (733, 524, 865, 556),
        "the amount's caption": (420, 420, 592, 446),
        "the card password's caption": (420, 256, 592, 282),
        "the gold's caption": (420, 186, 590, 214),
        "the gold": (600, 186, 740, 214),
    },
    "road-27c-game-card.png": {
        # (The card number's caption, "卡号", crosses too few strokes a row for the rule above.)
        "the card password's caption": (436, 419, 592, 442),
    },
}
# The one-glyph marks a switch's track shows beside its knob (the shake switch flipped on: "开"; the
# effects switch off: "关"): a glyph crosses too few strokes a row for the rule above, so only its share
# of readable text counts.
MARKS = {
    "road-08-lobby-settings.png": {
        "the shake switch's mark": (520, 283, 560, 309),
        "the effects switch's mark": (724, 283, 764, 309),
    },
}
# Where a picture's ground must show, in the pack's colours (within GROUND_TOLERANCE per channel of the
# region's most common colour; the water under a panel is near its colour): the settings panel between its two sliders' tracks (which stay apart), each
# switch's track beside its knob (green when on, grey when off), and each card panel below its lowest
# row (the panel's edge runs below it).
PANEL_FILL, SWITCH_ON, SWITCH_OFF = (28, 52, 92), (20, 110, 50), (90, 96, 110)
GROUND_TOLERANCE = 6
GROUND = {
    "road-08-lobby-settings.png": {
        "the panel between the sliders": ((634, 336, 648, 364), PANEL_FILL),
        "the shake switch's track (on)": ((520, 283, 560, 309), SWITCH_ON),
        "the effects switch's track (off)": ((724, 283, 764, 309), SWITCH_OFF),
    },
    "road-27b-phone-card.png": {"the panel under the gold's row": ((600, 156, 1000, 172), PANEL_FILL)},
    "road-27c-game-card.png": {"the panel under the password's row": ((610, 382, 1180, 391), PANEL_FILL)},
}
# Where the bank's white rate line must not run (no pixel of its white): across the refusal's message
# box, and along the lower edge of the bank gold's field.
TIP_WHITE = (255, 255, 255)
CLEAR = {
    "road-12b-bank-refusal-over-the-rate-line.png": {"the message box": (480, 336, 800, 366)},
    "road-13-bank-deposit.png": {"the bank gold's field's lower edge": (404, 352, 706, 368)},
}
# Pictures the screens lay under others that must still show whole: the records button (from
# (1090, 590), under the amount panel's top before).
WHOLE = {"road-24-recharge.png": [("ui/pay/rec/record_btn_0.start", (1090, 590))]}
# The chosen channel's button under its marker: no one colour covers FLAT_SHARE of it.
CHOSEN_TAB = ("road-24-recharge.png", (4, 481, 246, 583))
FLAT_SHARE = 0.8
GOLD_RISE_LINE = re.compile(r"CGameScene: the gold label rises from (\d+) to (\d+)")
SCREENSHOT_LINE = "written to " + TABLE_SHOT

BAD_WORLD_LINES = re.compile(r"check failure:|refused|wire error|echo mismatch|not carried out| -> [45]\d\d ")
MISSING_FILE = re.compile(r"FileUtils: (\S+) is under no search path|is missing")
BANK_LINE = re.compile(r"bank (\d+): (\w+) \(carried (\d+), bank (\d+)")
ACCOUNT_LINE = re.compile(r"account '([^']*)' \(game id \d+\): gold (\d+), bank (\d+)")
TEXTS_LINE = re.compile(r"script: line (\d+): texts: (.*)")
ORDER_LINE = re.compile(r"created for channel 7: (\d+) fen, order number (\S+)")
# The wallet channel's exchange ratio in the payment service (0.1 per fen) times 100.
GOLD_PER_FEN = 10


class RoadRun(unittest.TestCase):
    """One run of scripts/play on a script and world file, and the checks every run passes."""

    script = world_file = name = None
    # The offscreen surface's share of the design size (client_run.SMALL_SURFACE for a run that reads
    # no figure back: a quarter of the pixels to draw).
    scale = 1.0

    def setUp(self):
        client = os.path.join(BUILD, "app", "fishclient")
        if not BUILD or not os.access(client, os.X_OK):
            self.skipTest("REEF_PLAY_BUILD_DIR does not hold the built client")
        if not os.path.isdir(os.path.join(BUILD, "asset-pack", "Resources")):
            self.skipTest("the build holds no asset pack")
        output = os.environ.get("ROAD_OUTPUT") or tempfile.mkdtemp(prefix="road_")
        self.out = os.path.join(output, self.name)
        shutil.rmtree(self.out, ignore_errors=True)
        self.shots = os.path.join(self.out, "screenshots")
        os.makedirs(self.shots)
        self.home = tempfile.mkdtemp(prefix="road_home_")
        self.keys = []
        self.addCleanup(shutil.rmtree, self.home, True)

    def play(self):
        """Runs scripts/play; returns (status, seconds, client output, world log)."""
        env = client_run.private_environment(self.home)
        env["REEF_PLAY_JOBS"] = "2"  # the build is there already; a change is rebuilt gently
        log_dir = os.path.join(self.out, "world")
        started = time.monotonic()
        # Its own process group, so that a run that has to be stopped takes its world along.
        options = [] if self.scale == 1.0 else ["--headless-scale", str(self.scale)]
        process = subprocess.Popen([os.path.join(ROOT, "scripts", "play"), "--headless", "--fixed-step",
                                    "--script", self.script, "--world", self.world_file, "--log-dir", log_dir]
                                   + options,
                                   cwd=self.shots, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        # The run's payment keys, which no log may show either: read from the client's secure store
        # while the run goes on (the runner removes it at the end).
        watch = client_run.SecureStoreWatch(log_dir).__enter__()
        try:
            output, _ = process.communicate(timeout=KILL_AFTER_SECONDS)
            status = process.returncode
        except subprocess.TimeoutExpired:
            process.send_signal(signal.SIGINT)  # the runner stops the client and then the world
            try:
                output, _ = process.communicate(timeout=STOP_SECONDS)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                output, _ = process.communicate()
            status = None
        seconds = time.monotonic() - started
        # The log is read as UTF-8; a byte that is not (a text in another encoding) shows as U+FFFD.
        output = output.decode("utf-8", "replace")
        with open(os.path.join(self.out, "client.log"), "w") as f:
            f.write(output)
        with open(os.path.join(log_dir, "world.log")) as f:
            world_log = f.read()
        watch.__exit__(None, None, None)
        self.keys = [value for key, value in watch.store.items() if key.startswith("Pay")]
        self.assertFalse(os.path.exists(watch.path), "the run's secure store outlived it")
        self.resources = os.path.join(log_dir, "Resources")
        sheet = os.path.join(self.out, "contact-sheet.png")
        shots = contact_sheet.pictures_of([self.shots])
        if shots:
            contact_sheet.compose(shots, 4, 320).save(sheet)
            sys.stderr.write("%s: contact sheet %s\n" % (self.name, sheet))
        if status is None:
            self.fail("the run was stopped after %d s; its output is in %s" % (KILL_AFTER_SECONDS, self.out))
        return status, seconds, output, world_log

    def assert_clean(self, status, seconds, out, world_log, allowed=()):
        self.assertEqual(status, 0, out[-4000:])
        self.assertLess(seconds, RUN_LIMIT_SECONDS)
        failures = [line for line in out.splitlines() if line.startswith("script: line") and ": texts: " not in line]
        self.assertEqual(failures, [])
        bad = [line for line in world_log.splitlines()
               if BAD_WORLD_LINES.search(line) and not any(a in line for a in allowed)]
        self.assertEqual(bad, [], "the world logged a refused or malformed message")
        missing = [m.group(0) for m in MISSING_FILE.finditer(out)
                   if m.group(1) is None or "/" in m.group(1) or "." in m.group(1)]  # bare names are fonts
        self.assertEqual(missing, [])
        self.assertTrue(self.keys, "the client's secure store holds no payment keys")
        for number, secret in enumerate(SECRETS + self.keys):
            for text in (secret, hashlib.md5(secret.encode()).hexdigest()):
                for where, log in (("the client's output", out), ("the world's log", world_log)):
                    self.assertFalse(text in log or text.upper() in log, "secret %d in %s" % (number, where))

    def assert_update_drawn(self, world_log, screenshot):
        """The changed background was downloaded and is what the login screen draws."""
        self.assertIn("GET /hotupdate/vesk/%s -> 200 (" % UPDATED_PICTURE, world_log)
        shot = Image.open(os.path.join(self.shots, screenshot)).convert("RGB")
        drawn = shot.getpixel((int(BACKGROUND_POINT[0] * self.scale), int(BACKGROUND_POINT[1] * self.scale)))
        source, updated = self.picture_pixel(SOURCE_PICTURE), self.picture_pixel(UPDATED_PICTURE)
        self.assertNotEqual(source, updated)
        if self.scale == 1.0:
            self.assertEqual(drawn, source)
        else:
            # A smaller surface blends neighbouring pixels: the drawn one is nearest the source's.
            def distance(a, b):
                return sum((x - y) ** 2 for x, y in zip(a, b))
            self.assertLess(distance(drawn, source), distance(drawn, updated), (drawn, source, updated))

    def texts_before(self, out, screenshot):
        """The texts that the script's last texts step before `screenshot` logged."""
        with open(self.script, encoding="utf-8") as f:
            lines = [line.strip() for line in f]
        at = lines.index("screenshot " + screenshot)
        step = max(number for number, line in enumerate(lines[:at], 1) if line == "texts")
        shown = [m.group(2).split(" | ") for m in TEXTS_LINE.finditer(out) if int(m.group(1)) == step]
        self.assertEqual(len(shown), 1, "the texts before %s" % screenshot)
        return shown[0]

    def pack_picture(self, name):
        """The pack's picture of this name as the run had it."""
        if not os.access(ASSETS_TOOL, os.X_OK):
            self.skipTest("REEF_ASSETS_TOOL does not name the asset tool")
        plain = os.path.join(self.home, os.path.basename(name) + ".png")
        subprocess.run([ASSETS_TOOL, "unscramble", play.pack_file(self.resources, "vesk/" + name), plain], check=True,
                       stdout=subprocess.DEVNULL)
        return Image.open(plain).convert("RGBA")

    def picture_pixel(self, name):
        return self.pack_picture(name).convert("RGB").getpixel(BACKGROUND_POINT)

    def assert_shown_whole(self, shot, name, corner):
        """The picture `name`, its foot-left corner at design point `corner`, shows whole on the screenshot:
        nothing is laid over it."""
        picture = self.pack_picture(name)
        w, h = picture.size
        left, top = corner[0], DESIGN_HEIGHT - corner[1] - h
        drawn = Image.open(os.path.join(self.shots, shot)).convert("RGB").crop((left, top, left + w, top + h))
        blur = ImageFilter.BoxBlur(PICTURE_BLUR)
        # Only where the picture and its neighbourhood are opaque: its own pixels, whatever lies under it.
        inside = picture.getchannel("A").filter(ImageFilter.MinFilter(2 * PICTURE_BLUR + 1)).getdata()
        opaque = [(p, d) for p, d, a in zip(picture.convert("RGB").filter(blur).getdata(), drawn.filter(blur).getdata(),
                                            inside) if a == 255]
        misses = sum(1 for p, d in opaque if max(abs(a - b) for a, b in zip(p, d)) > PICTURE_TOLERANCE)
        self.assertLess(misses, PICTURE_MISSES * len(opaque), "%s on %s: %d of %d pixels covered"
                        % (name, shot, misses, len(opaque)))


def relative_luminance(colour):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def design_region(path, box):
    """The part of a screenshot in a design box (x0, y0, x1, y1; origin bottom left)."""
    x0, y0, x1, y1 = box
    return Image.open(path).convert("RGB").crop((x0, DESIGN_HEIGHT - y1, x1, DESIGN_HEIGHT - y0))


def text_in(region):
    """(share, strokes) of the text in a region: the share of its pixels that stand out of its most
    common colour (the background) enough to read, and the runs of them per row that has any."""
    pixels = list(region.getdata())
    background = max(set(pixels), key=pixels.count)
    ink = [contrast(p, background) >= LEGIBLE_CONTRAST for p in pixels]
    w = region.size[0]
    runs = []
    for row in (ink[y:y + w] for y in range(0, len(ink), w)):
        count = sum(1 for x, on in enumerate(row) if on and (x == 0 or not row[x - 1]))
        if count:
            runs.append(count)
    return sum(ink) / len(ink), (sum(runs) / len(runs) if runs else 0.0)


def read_figure(path, box, characters="0123456789", light=True):
    """The text tesseract reads in box of a screenshot: the region enlarged, its glyphs (light ones,
    or dark ones when not `light`) made black on white, read as one line of `characters`."""
    region = Image.open(path).convert("L").crop(box)
    region = region.resize((region.size[0] * OCR_SCALE, region.size[1] * OCR_SCALE), Image.LANCZOS)
    page = Image.new("L", (region.size[0] + 40, region.size[1] + 40), 255)
    page.paste(region.point(lambda v: 0 if (v > OCR_LIGHT) == light else 255), (20, 20))
    png = io.BytesIO()
    page.save(png, format="PNG")
    result = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "7", "-c", "tessedit_char_whitelist=" + characters],
                            input=png.getvalue(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return result.stdout.decode("ascii", "replace").strip()


class Road(RoadRun):
    script = os.path.join(HERE, "road.script")
    world_file = os.path.join(HERE, "road.world.json")
    name = "road"

    def test_the_road(self):
        status, seconds, out, world_log = self.play()
        self.assert_clean(status, seconds, out, world_log)
        sys.stderr.write("road: %.0f s\n" % seconds)

        self.assert_update_drawn(world_log, "road-01-login-after-the-update.png")

        # What the screens showed ("texts" steps of the script: after the deposit, the withdrawal and
        # the transfer, in the lobby after the table and the recharge, on the order records) against
        # the world.
        deposit, withdrawal, transfer, lobby, orders = [m.group(2).split(" | ") for m in TEXTS_LINE.finditer(out)]
        moves = [m for m in BANK_LINE.finditer(world_log) if m.group(1) in ("400", "401", "402")]
        self.assertEqual([(m.group(1), m.group(2)) for m in moves],
                         [("400", "success"), ("401", "success"), ("402", "success")])
        for move, shown in zip(moves, (deposit, withdrawal, transfer)):
            self.assertIn(move.group(4), shown, "the bank after request %s" % move.group(1))
        for move, shown in zip(moves, (deposit, withdrawal)):
            self.assertIn(move.group(3), shown, "the gold after request %s" % move.group(1))
        records = {m.group(1): (int(m.group(2)), int(m.group(3))) for m in ACCOUNT_LINE.finditer(world_log)}
        self.assertEqual(records[NEW], (NEW_GOLD, NEW_BANK))
        self.assertEqual(records[FIRST][1], FIRST_BANK)
        self.assertIn(str(records[FIRST][0]), lobby, "the lobby's gold after the table and the recharge")
        # The table: a bonus game and a formation with a background change started by the world,
        # shots taken, catches paid; the score went back into the gold on leaving, and the world
        # keeps that gold.
        for line in ("table 1: command: bonus 2 1", "table 1: command: background", "shot accepted: chair 2",
                     "catch paid: chair 2"):
            self.assertIn(line, world_log)
        left = re.search(r"chair 2 leaves with score (\d+): gold (\d+)", world_log)
        self.assertIsNotNone(left, "the player did not leave the table")
        self.assertGreater(int(left.group(1)), 0)
        self.assertEqual(int(left.group(2)), records[FIRST][0])

        order = ORDER_LINE.search(world_log)
        self.assertIsNotNone(order, "no order was created")
        self.assertIn("status 10 -> 39", world_log)
        self.assertIn("订单号:" + order.group(2), orders)
        self.assertIn("%d 金币" % (int(order.group(1)) * GOLD_PER_FEN), orders)
        self.assertIn("支付完成", orders)
        self.assertRegex(out, r"open URL \(\d+ characters\): payment result taken")
        self.check_figures_read_back(out, world_log, records)
        self.check_screens_read()

    def check_screens_read(self):
        """The screens the pack draws read as their layout means: the title beside the login panels
        and the records button show whole, the chosen channel's button shows its caption through the
        marker, the settings' tracks and switches and the card panels show their ground where they
        should, the bank's rate line runs across neither a message box nor a field, and each caption
        the pack draws before a field or figure, and the figures themselves, stand out of their
        backgrounds."""
        for shot in ("road-01-login-after-the-update.png", "road-02-login-typed.png", "road-10-register.png"):
            name, (x, y) = TITLE
            w, h = self.pack_picture(name).size
            self.assert_shown_whole(shot, name, (x - w // 2, y - h // 2))
        for shot, pictures in WHOLE.items():
            for name, corner in pictures:
                self.assert_shown_whole(shot, name, corner)
        shot, box = CHOSEN_TAB
        pixels = list(design_region(os.path.join(self.shots, shot), box).getdata())
        flat = max(pixels.count(p) for p in set(pixels)) / len(pixels)
        self.assertLess(flat, FLAT_SHARE, "the chosen channel's button is one flat colour")
        for shot, grounds in GROUND.items():
            for what, (box, colour) in grounds.items():
                pixels = list(design_region(os.path.join(self.shots, shot), box).getdata())
                common = max(set(pixels), key=pixels.count)
                self.assertLessEqual(max(abs(a - b) for a, b in zip(common, colour)), GROUND_TOLERANCE,
                                     "%s on %s is %s, not %s" % (what, shot, common, colour))
        for shot, boxes in CLEAR.items():
            for what, box in boxes.items():
                pixels = list(design_region(os.path.join(self.shots, shot), box).getdata())
                self.assertNotIn(TIP_WHITE, pixels, "the rate line runs across %s on %s" % (what, shot))
        for shot, boxes in MARKS.items():
            for what, box in boxes.items():
                share, _ = text_in(design_region(os.path.join(self.shots, shot), box))
                self.assertGreaterEqual(share, TEXT_SHARE, "%s on %s does not read" % (what, shot))
        for shot, boxes in LEGIBLE.items():
            for what, box in boxes.items():
                share, strokes = text_in(design_region(os.path.join(self.shots, shot), box))
                self.assertTrue(share >= TEXT_SHARE and strokes >= STROKES_PER_ROW,
                                "%s on %s does not read: %.3f of it text, %.1f strokes a row" % (what, shot, share,
                                                                                              strokes))

    def check_figures_read_back(self, out, world_log, records):
        """The gold and score figures as a player reads them: tesseract on each label's region of the
        screenshot must give the world's figure (the pack's digit strips are what is checked)."""
        if not shutil.which("tesseract"):
            self.fail("tesseract is not installed (scripts/bootstrap installs it)")
        # The typed account reads in the box the login panel draws for its field.
        self.assertEqual(read_figure(os.path.join(self.shots, TYPED_SHOT), ACCOUNT_BOX, "abcdefghijklmnopqrstuvwxyz",
                                     light=False), TYPED_ACCOUNT)
        lobbies = [("road-03-lobby.png", FIRST_GOLD), ("road-11-lobby-of-the-new-account.png", records[NEW][0]),
                   ("road-28-quit-question.png", records[FIRST][0])]
        for shot, gold in lobbies:
            self.assertEqual(read_figure(os.path.join(self.shots, shot), LOBBY_GOLD_BOX), str(gold), shot)
        # The table's figure when the player asks to leave: no shot is fired after it, so the world's
        # score at leaving is that figure plus the catches paid after the screenshot (the client
        # logs each rise of its label).
        left = int(re.search(r"chair 2 leaves with score (\d+)", world_log).group(1))
        self.assertIn(SCREENSHOT_LINE, out)
        after = out.partition(SCREENSHOT_LINE)[2].partition("scene RoomLayer shown")[0]
        later = sum(int(m.group(2)) - int(m.group(1)) for m in GOLD_RISE_LINE.finditer(after))
        table = os.path.join(self.shots, TABLE_SHOT)
        for box in (TABLE_BAR_BOX, TABLE_CANNON_BOX):
            self.assertEqual(read_figure(table, box), str(left - later), "%s at %s" % (TABLE_SHOT, box))


class RoadWithFaults(RoadRun):
    """The same world with its faults switched on (road_faults.world.json and its script)."""

    script = os.path.join(HERE, "road_faults.script")
    world_file = os.path.join(HERE, "road_faults.world.json")
    name = "road-faults"
    scale = client_run.SMALL_SURFACE
    # The faults the world file switches on, as the world logs them.
    ALLOWED = ("fault=close", "create_order -> 500 (14 bytes) scripted", "sdk/pay -> 502 (11 bytes) scripted")
    # The lost transfer answer's block: 500000 deposited, 100000 transferred (1 % tax) to the friend.
    DEPOSIT, TRANSFER, FRIEND_BANK = 500000, 100000, 99000

    def test_each_fault_ends_in_its_message_and_recovery_with_nothing_lost(self):
        status, seconds, out, world_log = self.play()
        self.assert_clean(status, seconds, out, world_log, self.ALLOWED)
        sys.stderr.write("road with faults: %.0f s\n" % seconds)
        for allowed in self.ALLOWED:
            self.assertEqual(world_log.count(allowed), 1, allowed)

        # The cut-off asset: the update failed once, was retried and finished; the asset is drawn.
        failed, retried = out.find("EventCode::UPDATE_FAILED"), out.find("EventCode::UPDATE_FINISHED")
        self.assertTrue(0 <= out.find("EventCode::ERROR_UPDATING") < failed < retried, "update failed, then finished")
        self.assertNotIn("start-up failed", out)
        self.assert_update_drawn(world_log, "faults-01-login-after-the-retried-update.png")

        # The dropped room link: the game entered the room again, was let in with no seat and went
        # back to the room list, which says so; the table's score went back into the gold, which
        # the lobby shows.
        self.assertIn("table 1: dropping the room link of chair 2", world_log)
        self.assertIn("CGameScene: link lost; entering room 0 again", out)
        self.assertEqual(world_log.count("room logon of user 1001"), 2)
        self.assertIn("CGameScene: the room was entered again with no seat", out)
        unanswered_bank = self.texts_before(out, "faults-02-bank-query-unanswered.png")
        unanswered_room = self.texts_before(out, "faults-03-room-logon-unanswered.png")
        lobby = self.texts_before(out, "faults-06-back-in-the-lobby.png")
        refused = self.texts_before(out, "faults-07-payment-answered-500.png")
        not_known = self.texts_before(out, "faults-08b-payment-not-known.png")
        listed = self.texts_before(out, "faults-08c-records-list-the-payment-as-paid.png")
        # The bank query and the room logon that got no answer: each ended after its ten seconds in
        # its message, and the room was entered on the next try.
        self.assertEqual(world_log.count("bank 404: silenced, no answer"), 1)
        self.assertIn("bank: no answer within 10 s", out)
        self.assertIn("银行没有响应,请稍后再试", unanswered_bank)
        self.assertEqual(world_log.count("room logon silenced: no answer (user 1001)"), 1)
        self.assertIn("EnterRoom: no answer to the room logon within 10 s", out)
        self.assertIn("房间服务器没有响应", unanswered_room)
        # The transfer carried out whose answer was lost: its result not known yet, the same transfer
        # not sent again, and the bank's figures with it done when the bank was opened again.
        self.assertEqual(world_log.count("bank 402: carried out, answer lost"), 1)
        self.assertEqual(world_log.count("recv main=3 sub=402"), 1)
        self.assertIn("银行没有响应,结果未知,请重新打开银行查看余额", self.texts_before(out, "faults-02b-bank-transfer-not-known.png"))
        # A failed look-up renewed the login link; the transfer, still not known, was not sent again.
        self.assertEqual(world_log.count("bank 407: failure"), 1)
        self.assertIn("银行没有响应,结果未知,请重新打开银行查看余额",
                      self.texts_before(out, "faults-02c-bank-transfer-after-a-failed-look-up-not-sent.png"))
        gold, bank = FIRST_GOLD - self.DEPOSIT, self.DEPOSIT - self.TRANSFER
        moves = [(m.group(1), m.group(2), int(m.group(3)), int(m.group(4))) for m in BANK_LINE.finditer(world_log)
                 if m.group(1) in ("400", "402")]
        self.assertEqual(moves, [("400", "success", gold, self.DEPOSIT), ("402", "success", gold, bank)])
        figures = self.texts_before(out, "faults-02d-bank-figures-after-the-transfer.png")
        self.assertIn(str(gold), figures)
        self.assertIn(str(bank), figures)
        records = {m.group(1): (int(m.group(2)), int(m.group(3))) for m in ACCOUNT_LINE.finditer(world_log)}
        self.assertEqual(records[FIRST], (gold, bank), "the gold before the table is all there")
        self.assertEqual(records["friend"][1], self.FRIEND_BANK)
        self.assertIn(str(gold), lobby)
        self.assertIn("座位已失效，请重新选择桌子", lobby)

        # The order answered with 500: the screen's message, no payment for it; the next one is paid.
        self.assertIn("网络错误，请稍后再试", refused)
        orders = ORDER_LINE.findall(world_log)
        self.assertEqual(len(orders), 3)
        self.assertIn("order T00000002 status 10 -> 39", world_log)
        self.assertNotIn("order T00000001 status", world_log)
        # The second order was settled and its answer lost: not known, then listed as paid.
        self.assertIn("pay screen: a money request's outcome is not known; nothing sent", out)
        self.assertIn("支付结果暂未确认，请在订单记录中查看", not_known)
        self.assertIn("订单号:" + orders[1][1], listed)
        self.assertIn("支付完成", listed)

        # The double confirm: the second one came while the payment was inside the SDK and sent
        # nothing; the world created and paid one order.
        self.assertIn("pay screen: a money request is still awaited; nothing sent", out)
        self.assertIn("order T00000003 status 10 -> 39", world_log)
        self.assertNotIn("T00000004", world_log)


if __name__ == "__main__":
    unittest.main()
