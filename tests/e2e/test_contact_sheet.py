"""The contact sheet tool as the README runs it: a command of its own (tests/e2e/contact_sheet.py
OUT.png FOLDER) whose captions drop only a run's prefix ("road-07-") from the file names.

Run: /usr/bin/python3 -m unittest -v test_contact_sheet   (in tests/e2e)
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import contact_sheet

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "contact_sheet.py")


class ContactSheetTest(unittest.TestCase):
    def test_captions_drop_only_a_run_prefix(self):
        cases = [
            ("road-07-bank-deposit.png", "07 bank deposit"),
            ("faults-03-room-logon-unanswered.png", "03 room logon unanswered"),
            ("faults-02b-bank-transfer-not-known.png", "02b bank transfer not known"),
            ("card_tip.png", "card tip"),
            ("sms_tip.png", "sms tip"),
            ("table-exit-box.png", "table exit box"),
            ("login.png", "login"),
            ("road-07.png", "road 07"),
            ("07-bank.png", "07 bank"),
        ]
        for name, caption in cases:
            with self.subTest(name=name):
                self.assertEqual(contact_sheet.caption_of(os.path.join("shots", name)), caption)

    def test_runs_as_a_command_on_a_folder(self):
        folder = tempfile.mkdtemp(prefix="contact_sheet_")
        self.addCleanup(shutil.rmtree, folder, True)
        shots = os.path.join(folder, "shots")
        os.makedirs(shots)
        for number, colour in enumerate(((200, 0, 0), (0, 200, 0), (0, 0, 200))):
            Image.new("RGB", (64, 36), colour).save(os.path.join(shots, "road-%02d-shot.png" % number))
        sheet = os.path.join(folder, "sheet.png")
        run = subprocess.run([TOOL, sheet, shots, "--columns", "2", "--width", "32"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        with Image.open(sheet) as image:
            # Two columns of 32-pixel thumbnails and two rows, with their gaps and captions.
            self.assertEqual(image.size, (contact_sheet.GAP + 2 * (32 + contact_sheet.GAP),
                                          contact_sheet.GAP + 2 * (18 + contact_sheet.CAPTION_HEIGHT + contact_sheet.GAP)))
            self.assertEqual(image.convert("RGB").getpixel((contact_sheet.GAP + 1, contact_sheet.GAP + 1)), (200, 0, 0))
        empty = os.path.join(folder, "empty")
        os.makedirs(empty)
        run = subprocess.run([TOOL, sheet, empty], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("no pictures", run.stdout)


if __name__ == "__main__":
    unittest.main()
