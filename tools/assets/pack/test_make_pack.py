#!/usr/bin/python3
"""Tests of the pack generator's list reading, name expansion, routing, sheet packing, drawing and
music loops."""

import math
import os
import tempfile
import unittest

import art
import make_pack
import music
from make_pack import ListError


def read_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write(text)
    try:
        return make_pack.read_list(f.name)
    finally:
        os.unlink(f.name)


HEADER = """root vesk/
search game assets/tarpo/game
search ui assets/tarpo/ui
route ui/ ui
"""


class ExpandTest(unittest.TestCase):
    def test_names_from_patterns_and_ranges(self):
        cases = [
            ("a.start", [], ["a.start"]),
            ("help (%d).start", [[1, 2, 3]], ["help (1).start", "help (2).start", "help (3).start"]),
            ("room_list_%d%d.start", [[0, 2]], ["room_list_00.start", "room_list_22.start"]),
            ("gold%d (%d).png", [[0, 1], [1, 2]], ["gold0 (1).png", "gold0 (2).png", "gold1 (1).png", "gold1 (2).png"]),
        ]
        for pattern, ranges, names in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual([n for n, _ in make_pack.expand(pattern, ranges)], names)

    def test_markers_and_ranges_must_agree(self):
        for pattern, ranges in [("x_%d.png", []), ("x.png", [[1]]), ("x_%d_%d_%d.png", [[1], [2]])]:
            with self.subTest(pattern=pattern), self.assertRaises(ListError):
                make_pack.expand(pattern, ranges)

    def test_range_words(self):
        self.assertEqual(make_pack.parse_range("n=1..4"), [1, 2, 3, 4])
        self.assertEqual(make_pack.parse_range("n=0,3,7"), [0, 3, 7])
        self.assertIsNone(make_pack.parse_range("chars=0123"))
        with self.assertRaises(ListError):
            make_pack.parse_range("n=5..1")


class ListTest(unittest.TestCase):
    def test_entries_and_routing(self):
        pack = read_text(HEADER + """
picture "ui/help/help (%d).start" 120x150 n=1..2
digits number/x.start 26x20 chars=0123456789:
sheet CathFish0.plist CathFish0.start
frame "bullet0 (%d).png" 20x30 n=1..3
sound effect/a%d.mp3 440 300 n=0..1
music music/bg.mp3 330 3000
""")
        self.assertEqual([p["name"] for p in pack.pictures], ["ui/help/help (1).start", "ui/help/help (2).start"])
        self.assertEqual(pack.resource_path("ui/help/help (1).start"), "assets/tarpo/ui/vesk/ui/help/help (1).start")
        self.assertEqual(pack.resource_path("CathFish0.start"), "assets/tarpo/game/vesk/CathFish0.start")
        self.assertEqual(pack.digits[0]["chars"], "0123456789:")
        self.assertEqual([f["name"] for f in pack.sheets[0]["frames"]],
                         ["bullet0 (1).png", "bullet0 (2).png", "bullet0 (3).png"])
        # The second sound of a run is a semitone higher.
        self.assertEqual([s["hz"] for s in pack.sounds], [440.0, round(440 * make_pack.SEMITONE, 2), 330.0])
        self.assertEqual([s["loop"] for s in pack.sounds], [False, False, True])

    def test_mistakes_in_the_list_are_refused(self):
        cases = [
            "picture a.start 10x10\npicture a.start 20x20\n",        # a name twice
            "frame x.png 10x10\n",                                   # a frame before any sheet
            "route scene/ scene\n",                                  # a route to no search folder
            "picture a.start 10\n",                                  # no WxH size
            "armature p/A.ArmatureJson p/none.plist A 1,2\n",        # an armature on no sheet
            "picturez a.start 10x10\n",                              # an unknown entry
        ]
        for text in cases:
            with self.subTest(text=text), self.assertRaises(ListError):
                read_text(HEADER + text)

    def test_the_pack_list_reads(self):
        pack = make_pack.read_list(make_pack.DEFAULT_LIST)
        self.assertEqual([folder for _, folder in pack.search][0], "assets/tarpo/game")
        self.assertEqual(len(pack.search), 6)
        self.assertEqual(len(pack.sounds), 35)
        self.assertEqual(len(pack.sheets), 11)


class DrawingTest(unittest.TestCase):
    def test_pictures_have_their_size_and_frames_of_a_run_differ(self):
        def picture(number):
            return make_pack.make_picture({"name": "ui/a_%d.start" % number, "size": (90, 60),
                                           "pattern": "ui/a_%d.start", "index": number - 1})
        first, second = picture(1), picture(2)
        self.assertEqual(first.size, (90, 60))
        differing = sum(1 for a, b in zip(first.getdata(), second.getdata()) if a != b)
        self.assertGreater(differing, 90 * 60 // 2)

    def test_sheet_frames_keep_a_gap_and_fill_the_texture_to_its_edges(self):
        frames = [{"name": "f%d" % i, "size": (30 + 7 * (i % 5), 20 + 11 * (i % 4))} for i in range(60)]
        (w, h), places = make_pack.pack_frames(frames, "test")
        boxes = list(places.values())
        self.assertGreater(len({y for _, y, _, _ in boxes}), 1, "the frames fill a single row")
        # The texture is no larger than its frames reach, and the frames cover most of it.
        self.assertEqual(w, max(x + bw for x, _, bw, _ in boxes))
        self.assertEqual(h, max(y + bh for _, y, _, bh in boxes))
        self.assertGreater(sum(bw * bh for _, _, bw, bh in boxes), 0.8 * w * h)
        # No two frames touch, across a row or between rows: a frame sampled at its edge (filtered,
        # or scaled) reads the empty gap, not its neighbour's pixels.
        gap = make_pack.SHEET_GAP_PX
        self.assertGreaterEqual(gap, 1)
        for i, (x, y, bw, bh) in enumerate(boxes):
            self.assertTrue(x >= 0 and y >= 0 and x + bw <= w and y + bh <= h)
            for (x2, y2, w2, h2) in boxes[i + 1:]:
                self.assertFalse(x < x2 + w2 + gap and x2 < x + bw + gap and y < y2 + h2 + gap and y2 < y + bh + gap,
                                 "frames at (%d, %d) and (%d, %d) are less than %d px apart" % (x, y, x2, y2, gap))

    def test_a_sheet_too_large_is_refused(self):
        frames = [{"name": "f%d" % i, "size": (1000, 1000)} for i in range(5)]
        with self.assertRaises(ListError):
            make_pack.pack_frames(frames, "test")

    def test_digit_cells_hold_light_outlined_glyphs_centred_in_order(self):
        strip = make_pack.make_digit_strip({"name": "n.start", "size": (20, 24), "chars": "0123456789:"})
        self.assertEqual(strip.size, (220, 24))
        for cell in range(11):
            box = strip.crop((cell * 20, 0, cell * 20 + 20, 24))
            bounds = box.getbbox()
            self.assertIsNotNone(bounds, "cell %d is empty" % cell)
            # Centred as an atlas label cuts the strip: one cell width per glyph, from the left.
            self.assertLessEqual(abs((bounds[0] + bounds[2]) / 2 - 10), 1, "cell %d" % cell)
            self.assertLessEqual(abs((bounds[1] + bounds[3]) / 2 - 12), 1, "cell %d" % cell)
            shown = [(r + g + b) / 3 for r, g, b, a in box.getdata() if a > 200]
            self.assertGreater(max(shown), 200, "cell %d has no light fill" % cell)
            self.assertLess(min(shown), 60, "cell %d has no dark outline" % cell)
        # The glyphs are drawn in order: no two cells alike.
        cells = [strip.crop((c * 20, 0, c * 20 + 20, 24)).tobytes() for c in range(11)]
        self.assertEqual(len(set(cells)), 11)
        with self.assertRaises(ListError):
            make_pack.make_digit_strip({"name": "tiny.start", "size": (3, 3), "chars": "0"})

    def test_every_button_of_the_list_says_what_it_does(self):
        pack = make_pack.read_list(make_pack.DEFAULT_LIST)
        buttons = {art.stem(p["name"]) for p in pack.pictures if "_btn" in p["name"]}
        self.assertTrue(buttons)
        self.assertEqual(sorted(b for b in buttons if b not in art.BUTTONS), [])
        bank = make_pack.make_picture({"name": "ui/room/bank_btn_0.start", "size": (110, 110), "index": 0})
        help_ = make_pack.make_picture({"name": "ui/room/help_btn_0.start", "size": (110, 110), "index": 0})
        self.assertNotEqual(bank.tobytes(), help_.tobytes())

    def test_the_login_panel_shows_both_fields_boxed_with_their_captions_where_the_game_puts_them(self):
        pack = make_pack.read_list(make_pack.DEFAULT_LIST)
        entry = next(p for p in pack.pictures if p["name"] == "ui/logon_bg.start")
        image = make_pack.make_picture(entry).convert("RGB")
        w, h = image.size
        left, top = art.LOGIN_PANEL_CENTRE[0] - w // 2, art.LOGIN_PANEL_CENTRE[1] + h // 2
        panel = art.PANEL
        for text, (x, y) in art.LOGIN_FIELDS:
            with self.subTest(text):
                # The field's touch area (design points) lies on the panel, inside its border; its
                # middle row is the box's fill from the text's start to the field's end.
                inset = max(1, min(w, h) // 28)
                self.assertTrue(inset < x - left and x - left + art.LOGIN_FIELD_WIDTH < w - inset)
                self.assertTrue(inset < top - (y + 28) and top - (y - 28) < h - inset)
                row = {image.getpixel((x - left + dx, top - y)) for dx in range(0, art.LOGIN_FIELD_WIDTH - 4, 8)}
                self.assertEqual(row, {art.FIELD})
                # Before it, its caption: light glyphs on the panel.
                before = image.crop((x - left - 110, top - y - 16, x - left - 10, top - y + 16))
                self.assertGreater(sum(1 for c in before.getdata() if min(c) > 200), 100)
                self.assertIn(panel, set(before.getdata()))

    def test_fish_swim_across_their_frames_and_their_dying_run_flashes_and_fades(self):
        def frame(name, index, count):
            return art.make_frame(name, (104, 44), index, count)
        swim = [frame("fish4_%d.png" % (k + 1), k, 7) for k in range(7)]
        self.assertEqual(swim[0].size, (104, 44))
        self.assertGreater(len({im.tobytes() for im in swim}), 3, "the fish does not move")
        dying = [frame("fish4_d%d.png" % (k + 1), k, 4) for k in range(4)]
        cover = [sum(dying[k].getchannel("A").getdata()) for k in range(4)]
        self.assertLess(cover[-1], cover[0] * 0.6, "the dying run does not fade")
        brightness = [sum(dying[k].convert("L").getdata()) / max(1, cover[k]) for k in range(4)]
        self.assertGreater(brightness[0], brightness[1], "no flash on the first dying picture")

    def test_coins_turn_and_backgrounds_differ_by_scene(self):
        widths = []
        for m in range(1, 12):
            coin = art.make_frame("gold0 (%d).png" % m, (40, 40), 0, 55)
            left, _, right, _ = coin.getbbox()
            widths.append(right - left)
        self.assertLess(min(widths), max(widths) / 2, "the coin does not turn")
        backgrounds = [make_pack.make_picture({"name": "scene/bg%d.start" % n, "size": (64, 36), "index": n})
                       for n in range(5)]
        self.assertEqual(len({b.getpixel((10, 20)) for b in backgrounds}), 5)


def seam_faults(samples):
    """What a listener hears where a loop played over and over joins its end to its start: a
    "jump" or a "bend" (the step, or the change of step, from the last sample to the first larger
    than any inside the loop: a click), or a "fade" (the seam much quieter than the loop is)."""
    faults = []
    steps = [b - a for a, b in zip(samples, samples[1:])]
    seam_step = samples[0] - samples[-1]
    if abs(seam_step) > max(abs(s) for s in steps):
        faults.append("jump")
    bends = [b - a for a, b in zip(steps, steps[1:])]
    if max(abs(seam_step - steps[-1]), abs(steps[0] - seam_step)) > max(abs(b) for b in bends):
        faults.append("bend")
    window = music.SAMPLE_RATE // 100  # 10 ms

    def loudness(part):
        return math.sqrt(sum(v * v for v in part) / len(part))
    inside = sorted(loudness(samples[i:i + window]) for i in range(0, len(samples) - window, window))
    if loudness(samples[-window // 2:] + samples[:window // 2]) < 0.5 * inside[len(inside) // 2]:
        faults.append("fade")
    return faults


class MusicTest(unittest.TestCase):
    def test_the_music_loops_join_without_a_click_or_a_fade(self):
        pack = make_pack.read_list(make_pack.DEFAULT_LIST)
        loops = [s for s in pack.sounds if s["loop"]]
        self.assertEqual([s["name"] for s in loops], ["music/bg%d.mp3" % n for n in range(6)])
        for entry in loops:
            with self.subTest(music=entry["name"]):
                samples = music.loop_samples(entry["hz"], entry["ms"])
                self.assertEqual(len(samples), music.SAMPLE_RATE * entry["ms"] // 1000)
                self.assertEqual(seam_faults(samples), [])

    def test_the_seam_check_hears_a_cut_tone_and_a_faded_one(self):
        def tone(hz, milliseconds, fade_ms):
            count, fade = music.SAMPLE_RATE * milliseconds // 1000, max(1, music.SAMPLE_RATE * fade_ms // 1000)
            return [round(16383 * min(1.0, t / fade, (count - t) / fade) * math.sin(2 * math.pi * hz * t / music.SAMPLE_RATE))
                    for t in range(count)]
        # A tone cut off between its periods clicks; one faded in and out (as the music once was)
        # joins quietly, but through silence.
        self.assertIn("jump", seam_faults(tone(330, 1010, 0)))
        self.assertEqual(seam_faults(tone(330, 1500, 10)), ["fade"])


class BuildTest(unittest.TestCase):
    def test_a_rebuild_replaces_the_pack_whole(self):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "pack")
            for picture in ("ui/old.png", "ui/new.png"):
                pack = read_text(HEADER + "picture %s 16x16\nmanifest project.manifest\n" % picture)
                make_pack.build(pack, out, "/bin/false", "http://127.0.0.1:9")
            resources = os.path.join(out, "Resources", "assets", "tarpo")
            self.assertTrue(os.path.isfile(os.path.join(resources, "ui", "vesk", "ui", "new.png")))
            self.assertFalse(os.path.exists(os.path.join(resources, "ui", "vesk", "ui", "old.png")))
            with open(os.path.join(resources, "game", "vesk", "project.manifest")) as f:
                self.assertIn("http://127.0.0.1:9/hotupdate/version.manifest", f.read())
            with open(os.path.join(out, "index.tsv")) as f:
                index = f.read()
            self.assertIn("picture\tvesk/ui/new.png\t16\t16", index)
            self.assertNotIn("old.png", index)
            self.assertEqual(sorted(os.listdir(work)), ["pack"], "no staging folder is left behind")


if __name__ == "__main__":
    unittest.main()
