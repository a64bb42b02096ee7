"""The login server's account store: who may log on, and the gold each player carries and banks.

Passwords are kept only as their MD5 hex digests, the form in which logons and bank requests carry
them; a registration's typed passwords are digested on arrival and never stored or logged.
"""

from world import layouts, values

FIRST_USER_ID = 1001
FIRST_GAME_ID = 100001
START_SCORE = 10000


class Account:
    __slots__ = ("account", "password", "bank_password", "user_id", "game_id", "nickname", "score",
                 "insure")

    def __init__(self, account, password_digest, bank_digest, user_id, game_id, nickname, score, insure):
        self.account = account
        self.password = password_digest
        self.bank_password = bank_digest
        self.user_id = user_id
        self.game_id = game_id
        self.nickname = nickname
        self.score = score
        self.insure = insure


class AccountStore:
    def __init__(self):
        self._by_name = {}
        self._next_user = FIRST_USER_ID
        self._next_game = FIRST_GAME_ID

    def add(self, account, password, bank_password=None, nickname=None, score=START_SCORE, insure=0):
        """Adds an account from typed passwords; None when the name is taken or empty."""
        if not account or account in self._by_name:
            return None
        bank_password = password if bank_password is None else bank_password
        entry = Account(account, layouts.digest(password), layouts.digest(bank_password), self._next_user,
                        self._next_game, nickname or account, score, insure)
        self._next_user += 1
        self._next_game += 1
        self._by_name[account] = entry
        return entry

    def logon(self, account, password_digest):
        entry = self._by_name.get(account)
        if entry and entry.password == password_digest:
            return entry
        return None

    def by_user_id(self, user_id):
        for entry in self._by_name.values():
            if entry.user_id == user_id:
                return entry
        return None

    def by_game_id(self, game_id):
        for entry in self._by_name.values():
            if entry.game_id == game_id:
                return entry
        return None

    def __len__(self):
        return len(self._by_name)

    def __iter__(self):
        return iter(list(self._by_name.values()))


def parse_account(text):
    """NAME:PASSWORD[:BANKPASSWORD[:SCORE]] from the command line."""
    parts = text.split(":")
    if len(parts) < 2 or not parts[0] or not parts[1]:
        raise ValueError("an account is NAME:PASSWORD[:BANKPASSWORD[:SCORE]]")
    bank = parts[2] if len(parts) > 2 and parts[2] else None
    score = values.whole_text(parts[3], "SCORE") if len(parts) > 3 else START_SCORE
    return parts[0], parts[1], bank, score
