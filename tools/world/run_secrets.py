"""The secrets of one local-world run. The payment keys are made fresh for it: the MD5 signing key
both sides of the payment service share, and the RSA key pair of the app's order signer. The default
bank password is the one the world's players are assumed to have until they change it.

The world's payment service gets its keys as files only its owner can read (the signing key, the
public key). The client gets them where it looks for them: the signing key, the private key and the
default bank password in its secure store, the public key (for the stand-in SDK's check) in its user
defaults. No secret is built into the client, written to a log or passed on a command line.

Run by hand, for a world started by hand (see the README):
  /usr/bin/python3 tools/world/run_secrets.py --key-dir DIR
makes fresh keys, writes the payment service's key files into DIR and gives the client that the
environment names (XDG_CONFIG_HOME or HOME) its keys and, unless it has one, the default bank password.
"""

import base64
import os
import plistlib
import secrets
import subprocess
import sys

# The client's settings folder inside the XDG config folder, and its two stores there.
CLIENT_FOLDER = "reef2d"
SECURE_STORE = "SecureStore.plist"
USER_DEFAULTS = "UserDefaults.plist"
# The names the client reads the settings by.
SIGN_KEY_NAME = "PaySignKey"
PRIVATE_KEY_NAME = "PayRsaPrivateKey"
PUBLIC_KEY_NAME = "PayServicePublicKey"
BANK_PASSWORD_NAME = "DefaultBankPassword"
# The local world's default bank password (six digits); a player's own setting is kept.
DEFAULT_BANK_PASSWORD = "508263"

RSA_BITS = 2048
SIGN_KEY_BYTES = 16  # 32 hex characters
OWNER_ONLY_FILE = 0o600
OWNER_ONLY_FOLDER = 0o700


def write_private(path, data):
    """Writes bytes to a file readable by its owner only, replacing the file in one step."""
    temporary = path + ".new"
    if os.path.exists(temporary):
        os.remove(temporary)
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, OWNER_ONLY_FILE)
    with os.fdopen(descriptor, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


class RunSecrets:
    """Fresh payment keys; the world's key files go into `folder`."""

    def __init__(self, folder):
        self.sign_key = secrets.token_hex(SIGN_KEY_BYTES)
        # PKCS #8 DER straight from the generator: the private key never touches the disk here.
        private_der = subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                                      "rsa_keygen_bits:%d" % RSA_BITS, "-outform", "DER"],
                                     check=True, capture_output=True).stdout
        public_der = subprocess.run(["openssl", "pkey", "-inform", "DER", "-pubout", "-outform", "DER"],
                                    input=private_der, check=True, capture_output=True).stdout
        self.private_key = base64.b64encode(private_der).decode("ascii")
        self.public_key = base64.b64encode(public_der).decode("ascii")
        self.sign_key_file = os.path.join(folder, "pay-sign.key")
        self.public_key_file = os.path.join(folder, "pay-public.key")
        write_private(self.sign_key_file, self.sign_key.encode("ascii"))
        write_private(self.public_key_file, self.public_key.encode("ascii"))

    def secret_texts(self):
        """The texts that must never show up in a log."""
        return [self.sign_key, self.private_key]

    def give_to_client(self, env):
        """Stores the secrets where the client started with `env` reads them (its XDG config folder)."""
        folder = client_settings_folder(env)
        os.makedirs(folder, mode=OWNER_ONLY_FOLDER, exist_ok=True)
        update_store(os.path.join(folder, SECURE_STORE),
                     {SIGN_KEY_NAME: self.sign_key, PRIVATE_KEY_NAME: self.private_key},
                     {BANK_PASSWORD_NAME: DEFAULT_BANK_PASSWORD})
        update_store(os.path.join(folder, USER_DEFAULTS), {PUBLIC_KEY_NAME: self.public_key})

    def remove_files(self):
        for path in (self.sign_key_file, self.public_key_file):
            if os.path.exists(path):
                os.remove(path)


def client_settings_folder(env):
    """The client's settings folder: $XDG_CONFIG_HOME (when absolute) or ~/.config, then its own."""
    config = env.get("XDG_CONFIG_HOME", "")
    if not config.startswith("/"):
        config = os.path.join(env.get("HOME") or "/tmp", ".config")
    return os.path.join(config, CLIENT_FOLDER)


def update_store(path, values, defaults=None):
    """Sets string values in a property-list store of the client, and `defaults` where the store has
    no value yet, keeping what else it holds."""
    store = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            try:
                store = plistlib.load(f)
            except (plistlib.InvalidFileException, ValueError):
                store = {}
        if not isinstance(store, dict):
            store = {}
    store.update(values)
    for name, value in (defaults or {}).items():
        store.setdefault(name, value)
    write_private(path, plistlib.dumps(store, fmt=plistlib.FMT_XML))


def main(argv=None):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import values  # the world's checks; beside this file

    parser = values.Parser(prog="run_secrets", description="Fresh payment keys for a world started by hand: the "
                           "payment service's key files, and the client's keys and default bank password.")
    parser.add_argument("--key-dir", required=True,
                        help="where the payment service's key files go (made owner-only when new)")
    try:
        args = parser.parse_args(argv)
        os.makedirs(args.key_dir, mode=OWNER_ONLY_FOLDER, exist_ok=True)
        made = RunSecrets(args.key_dir)
        made.give_to_client(os.environ)
    except ValueError as refused:
        return values.refuse("run_secrets", refused)
    except (OSError, subprocess.CalledProcessError) as error:
        sys.stderr.write("run_secrets: %s\n" % error)
        return 1
    print("payment service: --sign-key-file %s --public-key-file %s" % (made.sign_key_file, made.public_key_file))
    print("client: its keys and %s in %s" % (BANK_PASSWORD_NAME, client_settings_folder(os.environ)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
