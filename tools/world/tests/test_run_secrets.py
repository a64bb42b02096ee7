"""The secrets a local-world run gives the world and the client: fresh keys each run, owner-only
files, and the client's own store entries kept (a player's default bank password among them)."""

import base64
import os
import plistlib
import shutil
import stat
import subprocess
import tempfile
import unittest

from world import run_secrets


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class RunSecretsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="run_secrets_")
        self.env = {"XDG_CONFIG_HOME": os.path.join(self.folder, "config"), "HOME": self.folder}
        self.settings = os.path.join(self.folder, "config", "reef2d")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def store(self, name):
        with open(os.path.join(self.settings, name), "rb") as f:
            return plistlib.load(f)

    def test_keys_are_fresh_owner_only_and_match(self):
        first = run_secrets.RunSecrets(self.folder)
        second = run_secrets.RunSecrets(tempfile.mkdtemp(dir=self.folder))
        self.assertNotEqual(first.sign_key, second.sign_key)
        self.assertNotEqual(first.private_key, second.private_key)
        self.assertRegex(first.sign_key, r"^[0-9a-f]{32}$")
        for path in (first.sign_key_file, first.public_key_file):
            self.assertEqual(mode(path), 0o600)
        # The public key the service checks with belongs to the private key the client signs with.
        public = subprocess.run(["openssl", "pkey", "-inform", "DER", "-pubout", "-outform", "DER"],
                                input=base64.b64decode(first.private_key), check=True, capture_output=True).stdout
        with open(first.public_key_file) as f:
            self.assertEqual(base64.b64decode(f.read()), public)
        first.remove_files()
        self.assertFalse(os.path.exists(first.sign_key_file))

    def test_run_by_hand_it_writes_the_service_key_files_and_the_client_stores(self):
        # As the README's world started by hand does: the client of the environment's home.
        keys = os.path.join(self.folder, "world-keys")
        run = subprocess.run(["/usr/bin/python3", run_secrets.__file__, "--key-dir", keys],
                             env=dict(os.environ, **self.env), capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(keys, "pay-sign.key")) as f:
            sign_key = f.read()
        self.assertEqual(mode(os.path.join(keys, "pay-sign.key")), 0o600)
        self.assertEqual(mode(keys), 0o700)
        store = self.store("SecureStore.plist")
        self.assertEqual(store["PaySignKey"], sign_key)
        self.assertEqual(store["DefaultBankPassword"], run_secrets.DEFAULT_BANK_PASSWORD)
        self.assertIn("PayServicePublicKey", self.store("UserDefaults.plist"))
        self.assertNotIn(sign_key, run.stdout + run.stderr)

    def test_the_client_gets_the_run_keys_and_keeps_its_own_entries(self):
        os.makedirs(self.settings)
        with open(os.path.join(self.settings, "SecureStore.plist"), "wb") as f:
            plistlib.dump({"RememberedPassword0": "secret", "DefaultBankPassword": "123456",
                           "PaySignKey": "old"}, f)
        secrets = run_secrets.RunSecrets(self.folder)
        secrets.give_to_client(self.env)
        store = self.store("SecureStore.plist")
        self.assertEqual(store["PaySignKey"], secrets.sign_key)
        self.assertEqual(store["PayRsaPrivateKey"], secrets.private_key)
        self.assertEqual(store["RememberedPassword0"], "secret")
        self.assertEqual(store["DefaultBankPassword"], "123456")
        self.assertEqual(self.store("UserDefaults.plist")["PayServicePublicKey"], secrets.public_key)
        for name in ("SecureStore.plist", "UserDefaults.plist"):
            self.assertEqual(mode(os.path.join(self.settings, name)), 0o600)

    def test_a_new_client_gets_the_default_bank_password(self):
        run_secrets.RunSecrets(self.folder).give_to_client(self.env)
        self.assertEqual(self.store("SecureStore.plist")["DefaultBankPassword"], "508263")
        self.assertEqual(mode(self.settings), 0o700)


if __name__ == "__main__":
    unittest.main()
