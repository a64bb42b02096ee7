#!/usr/bin/python3
"""Composes screenshots into one contact sheet for a person to look at: a grid of thumbnails in the
order of their file names, each captioned with its name ("road-07-bank-deposit.png" reads
"07 bank deposit").

Run: /usr/bin/python3 tests/e2e/contact_sheet.py OUT.png SHOT.png... | FOLDER  [--columns 4] [--width 320]
A folder stands for the PNG files in it. Exits 1 when there is no picture or one cannot be read.
"""

import argparse
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

CAPTION_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CAPTION_POINTS = 16
CAPTION_HEIGHT = 26  # pixels below each thumbnail
GAP = 8  # pixels between thumbnails and around the sheet
BACKGROUND = (32, 32, 32)
CAPTION_COLOUR = (235, 235, 235)
MAX_PICTURES = 200


def caption_of(path):
    """The file name without its extension and without a run's prefix before the picture's number
    ("road-07-", "faults-02b-"), words split on - and _."""
    name = os.path.splitext(os.path.basename(path))[0]
    words = name.replace("_", "-").split("-")
    if len(words) > 2 and words[0].isalpha() and re.fullmatch(r"[0-9]+[a-z]?", words[1]):
        words = words[1:]  # "road-07-..." -> "07 ..."
    return " ".join(w for w in words if w)


def pictures_of(inputs):
    paths = []
    for item in inputs:
        if os.path.isdir(item):
            paths += [os.path.join(item, n) for n in sorted(os.listdir(item)) if n.lower().endswith(".png")]
        else:
            paths.append(item)
    return paths


def compose(paths, columns, width):
    if not paths:
        raise ValueError("no pictures")
    if len(paths) > MAX_PICTURES:
        raise ValueError("%d pictures, at most %d" % (len(paths), MAX_PICTURES))
    thumbs = []
    for path in paths:
        with Image.open(path) as image:
            image = image.convert("RGB")
            height = max(1, round(image.height * width / image.width))
            thumbs.append((image.resize((width, height), Image.LANCZOS), caption_of(path)))
    cell_height = max(t.height for t, _ in thumbs) + CAPTION_HEIGHT
    columns = max(1, min(columns, len(thumbs)))
    rows = (len(thumbs) + columns - 1) // columns
    sheet = Image.new("RGB", (GAP + columns * (width + GAP), GAP + rows * (cell_height + GAP)), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype(CAPTION_FONT, CAPTION_POINTS)
    except OSError:
        font = ImageFont.load_default()
    for index, (thumb, caption) in enumerate(thumbs):
        x = GAP + (index % columns) * (width + GAP)
        y = GAP + (index // columns) * (cell_height + GAP)
        sheet.paste(thumb, (x, y))
        draw.text((x + 2, y + thumb.height + 3), caption, fill=CAPTION_COLOUR, font=font)
    return sheet


def main(argv=None):
    parser = argparse.ArgumentParser(description="Compose screenshots into one contact sheet.")
    parser.add_argument("out", help="the sheet to write (PNG)")
    parser.add_argument("inputs", nargs="+", help="PNG files, or folders of them")
    parser.add_argument("--columns", type=int, default=4)
    parser.add_argument("--width", type=int, default=320, help="thumbnail width in pixels")
    args = parser.parse_args(argv)
    if args.columns <= 0 or not 16 <= args.width <= 1280:
        parser.error("--columns must be positive and --width within 16..1280")
    try:
        sheet = compose(pictures_of(args.inputs), args.columns, args.width)
    except (ValueError, OSError) as error:
        sys.stderr.write("contact_sheet: %s\n" % error)
        return 1
    sheet.save(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
