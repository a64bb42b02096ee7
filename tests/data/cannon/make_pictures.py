"""Writes the number files and the gauge bar that the cannon and the award tray load, as plain PNG
files under the given folder: a strip of ten flat-coloured digit cells per number file (the cell
sizes the game reads them with) and the bar at 19 x 91 points."""

import os
import sys

from PIL import Image

NUMBER_FILES = {
    "number/goldNumber": (26, 20),
    "number/moneyNum": (26, 32),
    "number/fishScoreNum": (38, 48),
}
BAR_SIZE = (19, 91)


def save(root, name, image):
    path = os.path.join(root, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path)


def main(root):
    for name, (width, height) in NUMBER_FILES.items():
        strip = Image.new("RGBA", (width * 10, height))
        for digit in range(10):
            strip.paste(Image.new("RGBA", (width, height), (digit * 25, 255 - digit * 25, 80, 255)),
                        (digit * width, 0))
        save(root, name, strip)
    save(root, "scene/bar", Image.new("RGBA", BAR_SIZE, (255, 200, 0, 255)))


if __name__ == "__main__":
    main(sys.argv[1])
