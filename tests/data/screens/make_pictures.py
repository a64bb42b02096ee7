"""Writes the few pictures the screen tests need, as plain PNG files under the given folder:
the twelve frames of the net-waiting spinner, the dialog background, the dialog button and the digit
strip of the table numbers and the fish table's gold digits. Each has its own flat colour so that tests can tell them apart."""

import os
import sys

from PIL import Image

SPINNER_SIDE = 100
DIGIT_CELL = (20, 24)


def spinner_colour(frame):
    return (frame * 20, 255 - frame * 20, 60, 255)


def digit_colour(digit):
    return (digit * 25 + 5, 200 - digit * 20, 100, 255)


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


if __name__ == "__main__":
    main(sys.argv[1])
