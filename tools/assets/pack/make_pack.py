#!/usr/bin/python3
"""Makes the placeholder asset pack from the list of names (names.txt beside this script).

Every file the game loads is made in its real format under the exact name the game uses: pictures
are stand-in art of the given size drawn as what they are in the game (art.py: water, panels,
buttons with their Chinese captions, fish, shots, coins, cannons; ".start" ones scrambled by the
asset tool), sprite sheets are property lists with their textures, digit strips hold light,
outlined glyph cells for atlas labels, the catch-effect armature is a JSON armature file, sound
effects are short tones, the music is a short melody that loops without a click (music.py), and
the built-in hot-update manifest points at the local world's HTTP host.

Output folder OUT (replaced whole, so that a name taken off the list leaves no file behind):
  OUT/Resources/   the resource folder the client and the tests read (the six search folders)
  OUT/world-http/  files for the local world's HTTP host (the published hot-update manifests)
  OUT/index.tsv    what was made, one line per file or sheet frame, for the pack's test

Run: /usr/bin/python3 make_pack.py --tool PATH/reef-assets --out OUT
         [--list names.txt] [--download-host http://127.0.0.1:8081] [--contact-sheet FILE.png]
"""

import argparse
import io
import json
import os
import plistlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

import art
import music

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_LIST = os.path.join(HERE, "names.txt")
DEFAULT_DOWNLOAD_HOST = "http://127.0.0.1:8081"
# Where the published manifests live on the HTTP host, below its root.
HOT_UPDATE_FOLDER = "hotupdate"
PACK_VERSION = "1.0.0"

# A sheet's texture is at most this many pixels on either side.
SHEET_MAX_SIDE = 2048
# The shelf widths tried when packing a sheet step down by this much from the largest side.
SHEET_WIDTH_STEP_PX = 32
SHEET_GAP_PX = 2
PNG_COMPRESS_LEVEL = 1
# The k-th sound of a numbered run is k semitones higher.
SEMITONE = 2.0 ** (1.0 / 12.0)
# Frames of the armature's movements: each movement lasts this many frames, with a key every
# KEY_STEP frames showing the next picture of its sheet.
MOVEMENT_FRAMES = 12
MOVEMENT_KEY_STEP = 4
CONTACT_THUMB_PX = 180

RANGE_RE = re.compile(r"^([a-z])=(-?\d+)\.\.(-?\d+)$|^([a-z])=(-?\d+(?:,-?\d+)*)$")
SIZE_RE = re.compile(r"^(\d+)x(\d+)$")


class ListError(Exception):
    pass


# --- Reading the list -----------------------------------------------------------------------------

def parse_range(word):
    m = RANGE_RE.match(word)
    if not m:
        return None
    if m.group(1):
        first, last = int(m.group(2)), int(m.group(3))
        if last < first:
            raise ListError("empty range %s" % word)
        return list(range(first, last + 1))
    return [int(v) for v in m.group(5).split(",")]


def expand(pattern, ranges):
    """The names a pattern stands for: one range fills every marker with the same number, several
    ranges fill the markers in order (every combination)."""
    markers = pattern.count("%d")
    if not ranges:
        if markers:
            raise ListError("%s has %%d markers but no range" % pattern)
        return [(pattern, 0)]
    if len(ranges) == 1:
        if markers == 0:
            raise ListError("%s has a range but no %%d marker" % pattern)
        return [(pattern % ((n,) * markers), k) for k, n in enumerate(ranges[0])]
    if markers != len(ranges):
        raise ListError("%s has %d markers for %d ranges" % (pattern, markers, len(ranges)))
    names = [((), 0)]
    for values in ranges:
        names = [(prefix + (v,), 0) for prefix, _ in names for v in values]
    return [(pattern % values, k) for k, (values, _) in enumerate(names)]


def parse_size(word, line_no):
    m = SIZE_RE.match(word)
    if not m:
        raise ListError("line %d: %r is no WxH size" % (line_no, word))
    w, h = int(m.group(1)), int(m.group(2))
    if w <= 0 or h <= 0 or w > 4096 or h > 4096:
        raise ListError("line %d: size %s out of range" % (line_no, word))
    return w, h


def split_options(words):
    ranges, options, rest = [], {}, []
    for word in words:
        r = parse_range(word)
        if r is not None:
            ranges.append(r)
        elif "=" in word:
            key, value = word.split("=", 1)
            options[key] = value
        else:
            rest.append(word)
    return rest, ranges, options


class PackList:
    def __init__(self):
        self.root = ""
        self.search = []          # (key, folder) in the game's order
        self.routes = []          # (prefix, key)
        self.pictures = []        # dicts: name, size, pattern, index
        self.digits = []
        self.sheets = []          # dicts: plist, texture, frames [dicts]
        self.sounds = []          # dicts: name, hz, ms, loop (music loops are melodies, effects tones)
        self.armatures = []
        self.manifests = []

    def folder_of(self, name):
        for prefix, key in self.routes:
            if name.startswith(prefix):
                return dict(self.search)[key]
        return self.search[0][1]

    def resource_path(self, name):
        """Path below the resource folder of a name as the game asks for it (without the root)."""
        return os.path.join(self.folder_of(name), self.root + name)


def read_list(path):
    pack = PackList()
    seen = {}
    current_sheet = None

    def claim(name, line_no):
        if name in seen:
            raise ListError("line %d: %s is listed already on line %d" % (line_no, name, seen[name]))
        seen[name] = line_no

    with open(path, encoding="utf-8") as f:
        for line_no, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            try:
                words = shlex.split(text)
            except ValueError as e:
                raise ListError("line %d: %s" % (line_no, e))
            try:
                current_sheet = read_entry(pack, words, line_no, claim, current_sheet)
            except (IndexError, ValueError) as e:
                raise ListError("line %d: %s (%s)" % (line_no, text, e))
            except ListError as e:
                if str(e).startswith("line "):
                    raise
                raise ListError("line %d: %s" % (line_no, e))
    if not pack.search:
        raise ListError("no search folders")
    sheets = {s["plist"]: s for s in pack.sheets}
    for a in pack.armatures:
        if a["sheet"] not in sheets:
            raise ListError("armature %s names no sheet of the list (%s)" % (a["name"], a["sheet"]))
    return pack


def read_entry(pack, words, line_no, claim, current_sheet):
    """Adds one line's entry to the pack; returns the sheet that frame lines now belong to."""
    kind, args = words[0], words[1:]
    rest, ranges, options = split_options(args)
    if kind == "root":
        pack.root = rest[0]
    elif kind == "search":
        pack.search.append((rest[0], rest[1]))
    elif kind == "route":
        if rest[1] not in dict(pack.search):
            raise ListError("line %d: no search folder %s" % (line_no, rest[1]))
        pack.routes.append((rest[0], rest[1]))
    elif kind in ("picture", "digits"):
        size = parse_size(rest[1], line_no)
        chars = options.get("chars", "0123456789")
        for name, index in expand(rest[0], ranges):
            claim(name, line_no)
            entry = {"name": name, "size": size, "pattern": rest[0], "index": index, "chars": chars}
            (pack.pictures if kind == "picture" else pack.digits).append(entry)
    elif kind == "sheet":
        claim(rest[0], line_no)
        claim(rest[1], line_no)
        current_sheet = {"plist": rest[0], "texture": rest[1], "frames": []}
        pack.sheets.append(current_sheet)
    elif kind == "frame":
        if current_sheet is None:
            raise ListError("line %d: a frame before any sheet" % line_no)
        size = parse_size(rest[1], line_no)
        for name, index in expand(rest[0], ranges):
            claim("frame " + name, line_no)
            current_sheet["frames"].append(
                {"name": name, "size": size, "pattern": rest[0], "index": index})
    elif kind in ("sound", "music"):
        hz, ms = float(rest[1]), int(rest[2])
        for name, index in expand(rest[0], ranges):
            claim(name, line_no)
            pack.sounds.append({"name": name, "hz": round(hz * SEMITONE ** index, 2), "ms": ms,
                                "loop": kind == "music"})
    elif kind == "armature":
        claim(rest[0], line_no)
        pack.armatures.append({"name": rest[0], "sheet": rest[1], "armature": rest[2],
                               "movements": rest[3].split(",")})
    elif kind == "manifest":
        claim(rest[0], line_no)
        pack.manifests.append({"name": rest[0]})
    else:
        raise ListError("line %d: unknown entry %s" % (line_no, kind))
    return current_sheet


# --- Drawing (the shapes themselves are in art.py) -----------------------------------------------

font = art.font
short_name = art.short_name


def make_picture(entry):
    return art.make_picture(entry["name"], entry["size"], entry["index"])


def make_digit_strip(entry):
    """Glyph cells from left to right in the order of chars, as atlas labels cut them."""
    image = art.digit_strip(entry["name"], entry["size"], entry["chars"])
    if image is None:
        cw, ch = entry["size"]
        raise ListError("%s: cells of %dx%d are too small for a glyph" % (entry["name"], cw, ch))
    return image


def shelf_pack(order, width):
    """Shelves of frames no wider than width, filled left to right in the given order: ({frame name:
    (x, y, w, h)}, used width, used height)."""
    places, x, y, shelf = {}, 0, 0, 0
    for fr in order:
        w, h = fr["size"]
        if x + w > width:
            x, y, shelf = 0, y + shelf + SHEET_GAP_PX, 0
        places[fr["name"]] = (x, y, w, h)
        x += w + SHEET_GAP_PX
        shelf = max(shelf, h)
    used_w = max(px + pw for px, _, pw, _ in places.values())
    return places, used_w, y + shelf


def pack_frames(frames, title):
    """Shelf packing, tallest first, into the smallest texture that holds the frames: (texture size,
    {frame name: (x, y, w, h)}). Every shelf width from the widest frame up to the largest side is
    tried; the texture is exactly as large as its frames need (sides need not be powers of two: the
    sheets are uploaded without mip levels and clamp at their edges, so the GL takes any size), as
    the whole sheet is resident while the table plays."""
    order = sorted(frames, key=lambda fr: (-fr["size"][1], -fr["size"][0], fr["name"]))
    widest = max(order, key=lambda fr: fr["size"][0])
    if widest["size"][0] > SHEET_MAX_SIDE:
        raise ListError("%s: frame %s is wider than a sheet" % (title, widest["name"]))
    best = None
    for width in range(SHEET_MAX_SIDE, widest["size"][0] - 1, -SHEET_WIDTH_STEP_PX):
        places, used_w, used_h = shelf_pack(order, width)
        if used_h > SHEET_MAX_SIDE:
            continue
        if best is None or used_w * used_h < best[0][0] * best[0][1]:
            best = ((used_w, used_h), places)
    if best is None:
        _, _, used_h = shelf_pack(order, SHEET_MAX_SIDE)
        raise ListError("%s: frames need %d rows of pixels, more than %d; move some to another sheet"
                        % (title, used_h, SHEET_MAX_SIDE))
    return best


def make_sheet(sheet):
    (tw, th), places = pack_frames(sheet["frames"], sheet["plist"])
    image = Image.new("RGBA", (tw, th), (0, 0, 0, 0))
    runs = {}
    for fr in sheet["frames"]:
        runs[fr["pattern"]] = runs.get(fr["pattern"], 0) + 1
    frames = {}
    for fr in sheet["frames"]:
        x, y, w, h = places[fr["name"]]
        image.paste(art.make_frame(fr["name"], (w, h), fr["index"], runs[fr["pattern"]]), (x, y))
        frames[fr["name"]] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    texture_base = sheet["texture"].rsplit("/", 1)[-1]
    plist = {
        "frames": frames,
        "metadata": {
            "format": 2,
            "realTextureFileName": texture_base,
            "textureFileName": texture_base,
            "size": "{%d,%d}" % (tw, th),
        },
    }
    return image, plistlib.dumps(plist, fmt=plistlib.FMT_XML, sort_keys=True)


def make_armature_json(entry, sheet):
    """One armature with one bone that shows the sheet's frames in turn; every movement plays the
    frames from a different start, so the movements look different, and none loops."""
    names = [fr["name"] for fr in sheet["frames"]]
    displays = [{"displayType": 0, "name": n,
                 "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]} for n in names]
    movements = []
    for m, movement in enumerate(entry["movements"]):
        keys = []
        for k, frame_id in enumerate(range(0, MOVEMENT_FRAMES + 1, MOVEMENT_KEY_STEP)):
            keys.append({"x": 0, "y": 0, "cX": 1.0 + 0.25 * k, "cY": 1.0 + 0.25 * k, "kX": 0, "kY": 0,
                         "dI": (m + k) % len(names), "fi": frame_id, "twE": 0, "tweenFrame": True})
        movements.append({"name": movement, "dr": MOVEMENT_FRAMES, "to": 0, "drTW": MOVEMENT_FRAMES,
                          "lp": False, "twE": 0,
                          "mov_bone_data": [{"name": "burst", "dl": 0, "frame_data": keys}]})
    textures = []
    for fr in sheet["frames"]:
        w, h = fr["size"]
        textures.append({"name": short_name(fr["name"]), "width": w, "height": h, "pX": 0.5, "pY": 0.5})
    doc = {
        "content_scale": 1,
        "armature_data": [{"name": entry["armature"], "version": 0.3, "bone_data": [
            {"name": "burst", "parent": "", "x": 0, "y": 0, "z": 0, "kX": 0, "kY": 0, "cX": 1, "cY": 1,
             "display_data": displays}]}],
        "animation_data": [{"name": entry["armature"], "mov_data": movements}],
        "texture_data": textures,
    }
    return json.dumps(doc, indent=1, ensure_ascii=False).encode("utf-8")


def manifest_documents(download_host):
    base = download_host.rstrip("/") + "/" + HOT_UPDATE_FOLDER + "/"
    manifest = {
        "packageUrl": base,
        "remoteManifestUrl": base + "project.manifest",
        "remoteVersionUrl": base + "version.manifest",
        "version": PACK_VERSION,
        "engineVersion": "reef2d 3.4",
        "assets": {},
        "searchPaths": [],
    }
    version = {k: manifest[k] for k in ("packageUrl", "remoteManifestUrl", "remoteVersionUrl", "version",
                                         "engineVersion")}
    return (json.dumps(manifest, indent=4) + "\n").encode(), (json.dumps(version, indent=4) + "\n").encode()


# --- Writing --------------------------------------------------------------------------------------

def png_bytes(image):
    buffer = io.BytesIO()
    image.save(buffer, format="PNG", compress_level=PNG_COMPRESS_LEVEL)
    return buffer.getvalue()


class Writer:
    """Puts files into the new pack; ".start" images go through the asset tool's scrambler, which
    runs once for all of them at the end (with the tones)."""

    def __init__(self, out, staging):
        self.out = out
        self.staging = staging
        self.batch = []
        self.count = 0

    def write(self, relpath, data):
        path = os.path.join(self.out, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.count += 1

    def image(self, relpath, image):
        data = png_bytes(image)
        if ".start" in relpath:
            plain = os.path.join(self.staging, "%05d.png" % len(self.batch))
            with open(plain, "wb") as f:
                f.write(data)
            self.batch.append(("scramble", plain, os.path.join(self.out, relpath)))
            self.count += 1
        else:
            self.write(relpath, data)

    def tone(self, relpath, hz, ms):
        self.batch.append(("tone", "%g" % hz, str(ms), os.path.join(self.out, relpath)))
        self.count += 1

    def music_loop(self, relpath, hz, ms):
        plain = os.path.join(self.staging, "%05d.wav" % len(self.batch))
        music.write_wav(plain, music.loop_samples(hz, ms))
        self.batch.append(("encode", plain, os.path.join(self.out, relpath)))
        self.count += 1

    def run_tool(self, tool):
        if not self.batch:
            return
        for fields in self.batch:
            if any("\t" in f or "\n" in f for f in fields):
                raise ListError("a name holds a tab or a line break: %r" % (fields,))
        list_path = os.path.join(self.staging, "batch.txt")
        with open(list_path, "w", encoding="utf-8") as f:
            for fields in self.batch:
                f.write("\t".join(fields) + "\n")
        subprocess.run([tool, "batch", list_path], check=True)


def build(pack, out_dir, tool, download_host, contact_sheet=None):
    parent = os.path.dirname(os.path.abspath(out_dir)) or "."
    os.makedirs(parent, exist_ok=True)
    new_dir = tempfile.mkdtemp(prefix=".pack-new-", dir=parent)
    staging = tempfile.mkdtemp(prefix=".pack-plain-", dir=parent)
    try:
        resources = os.path.join(new_dir, "Resources")
        writer = Writer(resources, staging)
        index = []
        samples = {}

        for entry in pack.pictures:
            rel = pack.resource_path(entry["name"])
            image = make_picture(entry)
            writer.image(rel, image)
            index.append(("picture", pack.root + entry["name"], "%d" % entry["size"][0], "%d" % entry["size"][1]))
            samples.setdefault("picture", []).append((entry["name"], image))

        for entry in pack.digits:
            image = make_digit_strip(entry)
            writer.image(pack.resource_path(entry["name"]), image)
            index.append(("digits", pack.root + entry["name"], "%d" % entry["size"][0], "%d" % entry["size"][1],
                          entry["chars"]))
            samples.setdefault("digits", []).append((entry["name"], image))

        sheet_by_plist = {}
        sheet_images = {}
        for sheet in pack.sheets:
            image, plist = make_sheet(sheet)
            writer.write(pack.resource_path(sheet["plist"]), plist)
            writer.image(pack.resource_path(sheet["texture"]), image)
            index.append(("sheet", pack.root + sheet["plist"], pack.root + sheet["texture"]))
            for fr in sheet["frames"]:
                index.append(("frame", pack.root + sheet["plist"], fr["name"], "%d" % fr["size"][0],
                              "%d" % fr["size"][1]))
            sheet_by_plist[sheet["plist"]] = sheet
            sheet_images[sheet["plist"]] = image
            samples.setdefault("sheet", []).append((sheet["plist"], image, len(sheet["frames"])))
            if not samples.get("run"):
                run = [fr for fr in sheet["frames"] if fr["pattern"] == sheet["frames"][0]["pattern"]][:8]
                for fr in run if len(run) >= 4 else []:
                    x, y, w, h = (int(v) for v in plist_frame_box(plist, fr["name"]))
                    samples.setdefault("run", []).append((fr["name"], image.crop((x, y, x + w, y + h))))

        for entry in pack.armatures:
            sheet = sheet_by_plist[entry["sheet"]]
            writer.write(pack.resource_path(entry["name"]), make_armature_json(entry, sheet))
            index.append(("armature", pack.root + entry["name"], pack.root + sheet["texture"],
                          pack.root + sheet["plist"], entry["armature"], ",".join(entry["movements"])))
            samples.setdefault("armature", []).append(
                ("%s, movements %s" % (entry["armature"], ",".join(entry["movements"])),
                 thumbnail(sheet_images[entry["sheet"]], CONTACT_THUMB_PX * 2)))

        for entry in pack.sounds:
            write_sound = writer.music_loop if entry["loop"] else writer.tone
            write_sound(pack.resource_path(entry["name"]), entry["hz"], entry["ms"])
            index.append(("sound", pack.root + entry["name"], "%g" % entry["hz"], "%d" % entry["ms"]))

        local_manifest, version_file = manifest_documents(download_host)
        for entry in pack.manifests:
            writer.write(pack.resource_path(entry["name"]), local_manifest)
            index.append(("manifest", pack.root + entry["name"]))
        world = os.path.join(new_dir, "world-http", HOT_UPDATE_FOLDER)
        os.makedirs(world)
        with open(os.path.join(world, "project.manifest"), "wb") as f:
            f.write(local_manifest)
        with open(os.path.join(world, "version.manifest"), "wb") as f:
            f.write(version_file)

        writer.run_tool(tool)

        with open(os.path.join(new_dir, "index.tsv"), "w", encoding="utf-8") as f:
            f.write("# kind\tname\tdetails (see tools/assets/pack/make_pack.py)\n")
            f.write("search\t%s\n" % "\t".join(folder for _, folder in pack.search))
            for row in index:
                f.write("\t".join(row) + "\n")

        if contact_sheet:
            write_contact_sheet(contact_sheet, samples, pack)

        # Swap the new pack in.
        old_dir = None
        if os.path.exists(out_dir):
            old_dir = tempfile.mkdtemp(prefix=".pack-old-", dir=parent)
            os.rename(out_dir, os.path.join(old_dir, "pack"))
        os.rename(new_dir, out_dir)
        if old_dir:
            shutil.rmtree(old_dir)
        return writer.count
    finally:
        shutil.rmtree(staging, ignore_errors=True)
        if os.path.exists(new_dir):
            shutil.rmtree(new_dir, ignore_errors=True)


def plist_frame_box(plist_bytes, frame_name):
    frame = plistlib.loads(plist_bytes)["frames"][frame_name]["frame"]
    return re.findall(r"-?\d+", frame)


def thumbnail(image, side):
    copy = image.copy()
    copy.thumbnail((side, side))
    return copy


def write_contact_sheet(path, samples, pack):
    """One PNG with a sample of each kind: a few pictures, two sheets and a frame run, the
    armature's pictures, the digit strips and the list of sounds."""
    margin, label_px = 12, 14
    tiles = []
    pictures = samples.get("picture", [])
    step = max(1, len(pictures) // 12)
    for name, image in pictures[::step][:12]:
        tiles.append((name, thumbnail(image, CONTACT_THUMB_PX)))
    # The two sheets with the most frames, and the frames of one fish's swim run side by side.
    sheets = sorted(samples.get("sheet", []), key=lambda s: -s[2])
    for name, image, _ in sheets[:2]:
        tiles.append((name, thumbnail(image, CONTACT_THUMB_PX * 2)))
    for name, image in samples.get("run", []) + samples.get("armature", []):
        tiles.append((name, image))
    for name, image in samples.get("digits", []):
        tiles.append((name, image))
    width = 1280
    x, y, row_h, placed = margin, margin, 0, []
    for name, image in tiles:
        w, h = image.size
        if x + w > width - margin:
            x, y, row_h = margin, y + row_h + label_px + margin, 0
        placed.append((name, image, x, y))
        x += max(w, 120) + margin
        row_h = max(row_h, h)
    y += row_h + label_px + margin
    sounds = ["%s  %g Hz  %d ms%s" % (s["name"], s["hz"], s["ms"], "  loop" if s["loop"] else "") for s in pack.sounds]
    height = y + (len(sounds) // 2 + 2) * (label_px + 2) + margin
    sheet = Image.new("RGBA", (width, height), (40, 40, 48, 255))
    draw = ImageDraw.Draw(sheet)
    for name, image, px, py in placed:
        sheet.alpha_composite(image.convert("RGBA"), (px, py))
        draw.text((px, py + image.size[1] + 1), name[-44:], font=font(11), fill=(230, 230, 230, 255))
    draw.text((margin, y), "sounds:", font=font(label_px), fill=(255, 220, 120, 255))
    for i, line in enumerate(sounds):
        column, row = i % 2, i // 2
        draw.text((margin + column * width // 2, y + (row + 1) * (label_px + 2)), line, font=font(12),
                  fill=(220, 220, 220, 255))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    sheet.save(path)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--list", default=DEFAULT_LIST, help="the list of names (default: names.txt)")
    parser.add_argument("--out", required=True, help="output folder, replaced whole")
    parser.add_argument("--tool", required=True, help="path of the reef-assets tool")
    parser.add_argument("--download-host", default=DEFAULT_DOWNLOAD_HOST,
                        help="base URL of the local world's HTTP host for the hot-update manifest")
    parser.add_argument("--contact-sheet", help="also write a PNG with a sample of each kind here")
    parser.add_argument("--stamp", help="file to touch when the pack is complete")
    args = parser.parse_args(argv)
    try:
        pack = read_list(args.list)
        count = build(pack, args.out, args.tool, args.download_host, args.contact_sheet)
    except (ListError, subprocess.CalledProcessError, OSError) as e:
        sys.stderr.write("make_pack: %s\n" % e)
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d files\n" % count)
    print("make_pack: %d files in %s" % (count, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
