#!/usr/bin/python3
"""Writes the image fixtures of the image tests into the folder given as the only argument.

Every file is made here by Pillow, so that the decoders are checked against images that the engine
did not write. The tests know the pixels below by heart; keep the two in step.
"""
import os
import sys

from PIL import Image

RGBA_PIXELS = [(200, 100, 50, 128), (10, 20, 30, 255), (1, 2, 3, 0)]
PALETTE = [255, 0, 0, 0, 255, 0, 0, 0, 255]
PALETTE_INDICES = [0, 1, 2, 2, 1, 0]
# Rows top first for the 3 x 2 true-colour and gray fixtures.
RGB_ROWS = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(10, 20, 30), (40, 50, 60), (70, 80, 90)]]
GRAY_ROWS = [[0, 100, 200], [50, 150, 250]]


def rgb_image():
    im = Image.new("RGB", (3, 2))
    im.putdata([p for row in RGB_ROWS for p in row])
    return im


def rgba_image():
    im = Image.new("RGBA", (3, 2))
    top = [p + (255,) for p in RGB_ROWS[0]]
    bottom = [(10, 20, 30, 0), (40, 50, 60, 128), (70, 80, 90, 255)]
    im.putdata(top + bottom)
    return im


def gray_image():
    im = Image.new("L", (3, 2))
    im.putdata([v for row in GRAY_ROWS for v in row])
    return im


def main(out):
    os.makedirs(out, exist_ok=True)
    path = lambda name: os.path.join(out, name)

    im = Image.new("RGBA", (3, 1))
    im.putdata(RGBA_PIXELS)
    im.save(path("rgba.png"))

    rgb_image().save(path("rgb.png"))

    pal = Image.new("P", (3, 2))
    pal.putpalette(PALETTE)
    pal.putdata(PALETTE_INDICES)
    pal.save(path("palette.png"))
    pal.save(path("palette_trns.png"), transparency=2)

    one_bit = Image.new("1", (3, 2))
    one_bit.putdata([0, 1, 0, 1, 1, 0])
    one_bit.save(path("gray1.png"))

    la = Image.new("LA", (2, 1))
    la.putdata([(100, 50), (200, 255)])
    la.save(path("gray_alpha.png"))

    sixteen = Image.new("I;16", (2, 1))
    sixteen.putdata([0x1234, 0xABCD])
    sixteen.save(path("gray16.png"))

    Image.new("L", (8, 8), 128).save(path("gray.jpg"), quality=100)
    Image.new("RGB", (8, 8), (200, 100, 50)).save(path("color.jpg"), quality=100)

    rgba_image().save(path("rgba.tif"))
    rgba_image().save(path("rgba.webp"), lossless=True)

    rgb_image().save(path("rgb24.tga"))
    rgb_image().save(path("rgb24_top.tga"), orientation=1)
    rgba_image().save(path("rgba32.tga"))
    gray_image().save(path("gray8.tga"))
    rgb_image().save(path("rgb24_rle.tga"), compression="tga_rle")
    rgb_image().save(path("rgb24_id.tga"), id_section=b"made by the image tests")


if __name__ == "__main__":
    main(sys.argv[1])
