#!/usr/bin/python3
"""Writes the particle-file fixtures into the folder given as the only argument.

Images are drawn by Pillow and property lists written by plistlib, so the engine reads files it did
not make. The tests know the names and values below; keep the two in step.

effects/fire.png    8 x 8, opaque red
effects/sun.plist   gravity emitter, 50 particles living 2 s, texture "fire.png" (effects/fire.png)
effects/moved.plist texture "img/fire.png", which the loader takes from effects/ as well
plain.plist         no texture name, no embedded data: loads without a texture
escape.plist        texture "../<folder>/effects/fire.png" and "/abs/.../fire.png" forms, loaded
                    without a folder: only the file name "fire.png" is looked for (none at the top)
embedded_gzip.plist / embedded_zlib.plist
                    texture name "nowhere.png" (missing), image data: a 4 x 2 opaque blue PNG,
                    gzip- or zlib-compressed and base64-encoded
unnamed_green.plist / unnamed_white.plist
                    image data without any texture name (4 x 2 green, resp. white)
config_radius.plist / radius.plist
                    radius emitters with maxRadius 80.7, blendFuncSource 770.9, with and without a
                    config name
bad_*.plist         files the loader must refuse
"""
import base64
import gzip
import io
import os
import plistlib
import sys
import zlib

from PIL import Image


def png(colour, size):
    out = io.BytesIO()
    Image.new("RGBA", size, colour).save(out, format="PNG")
    return out.getvalue()


def base(**overrides):
    d = {
        "maxParticles": 50, "angle": 90.0, "angleVariance": 0.0, "duration": -1.0,
        "blendFuncSource": 770, "blendFuncDestination": 771,
        "startColorRed": 1.0, "startColorGreen": 0.5, "startColorBlue": 0.25, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 0.0, "finishColorGreen": 0.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 8.0, "startParticleSizeVariance": 0.0,
        "finishParticleSize": -1.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 48.0, "sourcePositiony": 32.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "emitterType": 0,
        "gravityx": 0.0, "gravityy": -10.0, "speed": 0.0, "speedVariance": 0.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "particleLifespan": 2.0, "particleLifespanVariance": 0.0,
    }
    d.update(overrides)
    return {k: v for k, v in d.items() if v is not None}


def radius(**overrides):
    d = base(emitterType=1, maxRadius=80.7, maxRadiusVariance=0.0, minRadius=-1.0,
             rotatePerSecond=90.5, rotatePerSecondVariance=0.0, blendFuncSource=770.9)
    d.update(overrides)
    return d


def embedded(data):
    return base64.b64encode(data).decode("ascii")


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "effects"), exist_ok=True)
    Image.new("RGBA", (8, 8), (255, 0, 0, 255)).save(os.path.join(out, "effects", "fire.png"))

    blue = png((0, 0, 255, 255), (4, 2))
    fire_abs = os.path.join(os.path.abspath(out), "effects", "fire.png")
    files = {
        "effects/sun.plist": base(textureFileName="fire.png", yCoordFlipped=None),
        "effects/moved.plist": base(textureFileName="img/fire.png"),
        "plain.plist": base(),
        "escape_up.plist": base(textureFileName="../" + os.path.basename(os.path.abspath(out)) +
                                "/effects/fire.png"),
        "escape_abs.plist": base(textureFileName=fire_abs),
        "embedded_gzip.plist": base(textureFileName="nowhere.png", textureImageData=embedded(gzip.compress(blue))),
        "embedded_zlib.plist": base(textureFileName="nowhere.png", textureImageData=embedded(zlib.compress(blue))),
        "unnamed_green.plist": base(textureImageData=embedded(gzip.compress(png((0, 255, 0, 255), (4, 2))))),
        "unnamed_white.plist": base(textureImageData=embedded(gzip.compress(png((255, 255, 255, 255), (4, 2))))),
        "config_radius.plist": radius(configName="fx"),
        "radius.plist": radius(yCoordFlipped=-1),
        "empty_data.plist": base(textureImageData=""),
        # Refused:
        "bad_emitter_type.plist": base(emitterType=2),
        "bad_base64.plist": base(textureImageData="!!!!"),
        "bad_not_compressed.plist": base(textureImageData=embedded(blue)),
        "bad_not_image.plist": base(textureImageData=embedded(gzip.compress(b"no picture here" * 8))),
        "bad_truncated.plist": base(textureImageData=embedded(gzip.compress(blue)[:-12])),
        "bad_too_many.plist": base(maxParticles=2000000000),
        "bad_negative.plist": base(maxParticles=-5),
        "bad_empty_dict.plist": {},
    }
    for name, content in files.items():
        with open(os.path.join(out, name), "wb") as f:
            plistlib.dump(content, f)
    with open(os.path.join(out, "bad_root_array.plist"), "wb") as f:
        plistlib.dump([1, 2, 3], f)
    with open(os.path.join(out, "bad_garbage.plist"), "wb") as f:
        f.write(b"<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key><integer>5")


if __name__ == "__main__":
    main()
