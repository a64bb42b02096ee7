#!/usr/bin/python3
"""Writes the fixtures of the texture and sprite tests into the folder given as the only argument.

Images are drawn by Pillow and sheets written by plistlib, so the engine reads files it did not
make. The tests know the layout below by heart; keep the two in step.

sheet.png (128 x 64) holds one 20 x 10 pattern three times:
  plain   at (0, 0), stored upright;
  rot     at (32, 0), stored turned (a 10 x 20 region);
  trim    at (64, 0), upright, the trimmed part of a 30 x 20 image, offset (2, -3).
The pattern, with y counted from the bottom: bottom-left red, bottom-right blue, top-left green,
top-right white; every other pixel of the sheet is transparent.
"""
import os
import plistlib
import sys

from PIL import Image

W, H = 20, 10
RED, BLUE, GREEN, WHITE = (255, 0, 0, 255), (0, 0, 255, 255), (0, 255, 0, 255), (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
# Cells of digits.png: 10 cells of 8 x 12, cell k filled with DIGIT_COLOURS[k].
DIGIT_W, DIGIT_H = 8, 12
DIGIT_COLOURS = [(25 * k, 255 - 25 * k, 100, 255) for k in range(10)]


def pattern(x, y):
    """Colour of frame pixel (x, y), y from the bottom."""
    left = x < W // 2
    bottom = y < H // 2
    if bottom:
        return RED if left else BLUE
    return GREEN if left else WHITE


def sheet():
    im = Image.new("RGBA", (128, 64), CLEAR)
    for x in range(W):
        for y in range(H):
            row = H - 1 - y
            im.putpixel((0 + x, row), pattern(x, y))
            im.putpixel((64 + x, row), pattern(x, y))
            # Turned: the frame's bottom edge runs down the region's left column.
            im.putpixel((32 + y, 0 + x), pattern(x, y))
    return im


def frames_format0():
    def entry(x, y, ox=0, oy=0, ow=W, oh=H):
        return {"x": x, "y": y, "width": W, "height": H, "offsetX": ox, "offsetY": oy,
                "originalWidth": ow, "originalHeight": oh}
    return {"frames": {"f0_plain": entry(0, 0), "f0_trim": entry(64, 0, 2, -3, -30, 20)}}


def frames_format12(fmt):
    def entry(x, y, w, h, rotated=False, offset="{0,0}", source="{20,10}"):
        d = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": offset, "sourceSize": source}
        if fmt == 2:
            d["rotated"] = rotated
        return d
    frames = {"f%d_plain" % fmt: entry(0, 0, W, H), "f%d_trim" % fmt: entry(64, 0, W, H, offset="{2,-3}",
                                                                              source="{30,20}")}
    if fmt == 2:
        frames["f2_rot"] = entry(32, 0, W, H, rotated=True)
    return {"frames": frames, "metadata": {"format": fmt}}


def frames_format3():
    def entry(x, y, rotated=False, offset="{0,0}", source="{20,10}", aliases=()):
        # Only the origin of textureRect counts; its size is deliberately wrong.
        return {"spriteSize": "{20,10}", "spriteOffset": offset, "spriteSourceSize": source,
                "textureRect": "{{%d,%d},{99,99}}" % (x, y), "textureRotated": rotated,
                "aliases": list(aliases)}
    return {"frames": {"f3_plain": entry(0, 0, aliases=["f3_alias"]),
                       "f3_rot": entry(32, 0, rotated=True),
                       "f3_trim": entry(64, 0, offset="{2,-3}", source="{30,20}")},
            "metadata": {"format": 3}}


def digits():
    im = Image.new("RGBA", (DIGIT_W * 10, DIGIT_H), CLEAR)
    for k, colour in enumerate(DIGIT_COLOURS):
        for x in range(DIGIT_W):
            for y in range(DIGIT_H):
                im.putpixel((k * DIGIT_W + x, y), colour)
    return im


def solid(colour, size=(16, 16)):
    return Image.new("RGBA", size, colour)


def write_plist(path, value):
    with open(path, "wb") as f:
        plistlib.dump(value, f)


def main(out):
    os.makedirs(out, exist_ok=True)
    sheet().save(os.path.join(out, "sheet.png"))
    write_plist(os.path.join(out, "sheet0.plist"), frames_format0())
    write_plist(os.path.join(out, "sheet1.plist"), frames_format12(1))
    write_plist(os.path.join(out, "sheet2.plist"), frames_format12(2))
    write_plist(os.path.join(out, "sheet3.plist"), frames_format3())
    # A second sheet that redefines a name of the first.
    write_plist(os.path.join(out, "sheet0_again.plist"),
                {"frames": {"f0_plain": {"x": 64, "y": 0, "width": 5, "height": 5, "offsetX": 0, "offsetY": 0,
                                         "originalWidth": 5, "originalHeight": 5}}})
    digits().save(os.path.join(out, "digits.png"))
    for name, key in (("digits.plist", "digits.png"), ("escape.plist", "../digits.png"),
                      ("subdir.plist", "sub/digits.png")):
        write_plist(os.path.join(out, name), {"textureFilename": key, "itemWidth": DIGIT_W,
                                              "itemHeight": DIGIT_H, "firstChar": 48})
    write_plist(os.path.join(out, "zero_cell.plist"), {"textureFilename": "digits.png", "itemWidth": 0,
                                                       "itemHeight": DIGIT_H, "firstChar": 48})
    solid((255, 0, 0, 255)).save(os.path.join(out, "red.png"))
    solid((0, 0, 255, 255)).save(os.path.join(out, "blue.png"))
    solid((0, 255, 0, 255)).save(os.path.join(out, "green.png"))
    solid((128, 128, 128, 255)).save(os.path.join(out, "gray.png"))
    solid((200, 100, 50, 128)).save(os.path.join(out, "half.png"))
    solid((255, 255, 0, 255), (512, 256)).save(os.path.join(out, "big.png"))
    with open(os.path.join(out, "broken.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\nnot really a png")


if __name__ == "__main__":
    main(sys.argv[1])
