#!/usr/bin/python3
"""Writes the bitmap-font fixtures of the font and label tests into the folder given as the only argument.

grid.png (128 x 64) holds one box per glyph; grid.fnt describes them in the text format, binary.fnt in
the binary format. Every glyph box is 8 x 10 pixels, placed 1 right of and 2 below the pen and advancing
10; the line is 20 high. A is red, V green, B blue, the other letters white. The pair A V kerns by -2.
The tests know this layout by heart; keep the two in step.
"""
import os
import struct
import sys

from PIL import Image

RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
BOX_W, BOX_H, ADVANCE, LINE = 8, 10, 10, 20
# (code, colour); placed left to right, 12 boxes a row.
GLYPHS = [(ord("A"), RED), (ord("V"), GREEN), (ord("B"), BLUE)] + \
         [(ord(c), WHITE) for c in "onetwxyz"] + [(0x4E00, WHITE), (0x4E8C, WHITE)]


def place(index):
    return (index % 12) * 10, (index // 12) * 12


def page(folder):
    im = Image.new("RGBA", (128, 64), CLEAR)
    for index, (_, colour) in enumerate(GLYPHS):
        x, y = place(index)
        for dx in range(BOX_W):
            for dy in range(BOX_H):
                im.putpixel((x + dx, y + dy), colour)
    im.save(os.path.join(folder, "grid.png"))


def char_line(code, x, y, w=BOX_W, h=BOX_H, xoffset=1, yoffset=2, xadvance=ADVANCE):
    return ("char id=%d   x=%d   y=%d   width=%d   height=%d   xoffset=%d   yoffset=%d   xadvance=%d   "
            "page=0  chnl=15\n" % (code, x, y, w, h, xoffset, yoffset, xadvance))


def text_font(page_line='page id=0 file="grid.png"\n', extra_chars="", tail=""):
    lines = ['info face="Grid" size=16 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=1,2,3,4 spacing=1,1\n',
             "common lineHeight=%d base=16 scaleW=128 scaleH=64 pages=1 packed=0\n" % LINE,
             page_line,
             "chars count=%d\n" % (len(GLYPHS) + 1)]
    for index, (code, _) in enumerate(GLYPHS):
        x, y = place(index)
        lines.append(char_line(code, x, y))
    lines.append(char_line(32, 0, 50, 0, 0, 0, 0))
    lines.append(extra_chars)
    lines.append("kernings count=2\n")
    lines.append("kerning first=65  second=86  amount=-2\n")
    return "".join(lines) + tail


def binary_font():
    def block(kind, payload):
        return struct.pack("<BI", kind, len(payload)) + payload
    info = struct.pack("<hBBHBBBBBBB", 16, 0, 0, 100, 1, 1, 2, 3, 4, 1, 1) + b"Grid\0"
    common = struct.pack("<HHHHHBBBBB", LINE, 16, 128, 64, 1, 0, 0, 0, 0, 0)
    pages = b"grid.png\0"
    chars = b""
    for index, (code, _) in enumerate(GLYPHS[:3]):
        x, y = place(index)
        chars += struct.pack("<IHHHHhhhBB", code, x, y, BOX_W, BOX_H, 1, 2, ADVANCE, 0, 15)
    kerning = struct.pack("<IIh", 65, 86, -2) + struct.pack("<IIh", 86, 65, -1) + struct.pack("<IIh", 66, 65, 3)
    return b"BMF\x03" + block(1, info) + block(2, common) + block(3, pages) + block(4, chars) + block(5, kerning)


def main(folder):
    page(folder)

    def write(name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(folder, name), mode) as f:
            f.write(data)

    # The last kerning line has no line break, so it is not read.
    write("grid.fnt", text_font(tail="kerning first=66  second=65  amount=5"))
    write("binary.fnt", binary_font())
    # Id 65601 is A (65) in 16 bits; its record comes later and wins in the atlas.
    write("collide.fnt", text_font(extra_chars=char_line(65601, 20, 0)))
    write("noimage.fnt", text_font(page_line='page id=0 file="missing.png"\n'))

    # Broken or hostile files: each must be refused or read without touching anything outside it.
    write("empty.fnt", b"")
    write("zero.fnt", b"\0info face=\"x\"\n")
    write("escape.fnt", text_font(page_line='page id=0 file="../grid.png"\n'))
    write("absolute.fnt", text_font(page_line='page id=0 file="/etc/grid.png"\n'))
    write("noquote.fnt", text_font(page_line="page id=0 file=grid.png\n"))
    binary = binary_font()
    write("truncated.fnt", binary[:-7])                      # the last block runs past the end
    write("shortblock.fnt", binary + b"\x05\x00\x00")       # 3 bytes cannot hold a block header
    write("headeronly.fnt", b"BMF\x03")
    write("hugeblock.fnt", b"BMF\x03" + struct.pack("<BI", 4, 0xFFFFFFFF))
    broken_chars = (
        "char id=200 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2\n"            # no xadvance
        "char xadvance=10 id=201 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2\n"  # keys out of order
        "char id=202 x=0 y=0 width=-8 height=10 xoffset=1 yoffset=2 xadvance=10\n"  # negative width
        "char id=abc x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10\n"   # no number
        "char id=203 " + " " * 600 + "x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10\n"  # too long
        "char id=66000 x=1e40 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=99999\n"
        "kerning first=65 second=\n"
        "info face padding=9,9\n"
        "common lineHeight\n")
    write("brokenlines.fnt", text_font(extra_chars=broken_chars))
    write("noheight.fnt", text_font().replace("lineHeight=%d" % LINE, "lineHeight=0"))


if __name__ == "__main__":
    main(sys.argv[1])
