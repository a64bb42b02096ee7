"""The login server: logon, registration, the list of room servers, and the bank (replies on main 3)."""

import logging
import struct

from world import bank, layouts
from world.server import CheckedService

log = logging.getLogger("world")

MAIN_LOGON = 100
MAIN_SERVER_LIST = 101
MAIN_USER_SERVICE = 3
MAIN_GAME = 200  # the game's records belong to a room's table, never to the login server
# What only a room speaks (table information, seats, the user rule, the game option), never the
# login server: the room's requests that the login server does not share.
ROOM_RECORDS = frozenset(layouts.ROOM_REQUESTS) - frozenset(layouts.LOGIN_REQUESTS)

FAILURE_BAD_LOGON = 1
FAILURE_TAKEN = 2


class LoginService(CheckedService):
    name = "login"
    requests = layouts.LOGIN_REQUESTS

    def __init__(self, realm):
        self.realm = realm

    def on_message(self, session, packet):
        if packet.main == MAIN_GAME:
            session.check_failure("a game record (main=%d sub=%d) on the login server" % (packet.main, packet.sub))
            return
        if (packet.main, packet.sub) in ROOM_RECORDS:
            session.check_failure("a room record (main=%d sub=%d) on the login server" % (packet.main, packet.sub))
            return
        super().on_message(session, packet)

    def handle(self, session, packet, fields):
        if packet.main == MAIN_LOGON and packet.sub == 2:
            self._logon(session, fields)
        elif packet.main == MAIN_LOGON and packet.sub == 3:
            self._register(session, fields)
        elif packet.main == MAIN_USER_SERVICE:
            self._bank(session, packet.sub, fields)

    def _logon(self, session, fields):
        if self.realm.silenced("logon"):
            log.info("%s logon of %r silenced: no answer", session.tag(), fields["account"])
            return
        account = self.realm.accounts.logon(fields["account"], fields["password"])
        if account is None:
            log.info("%s logon refused for %r", session.tag(), fields["account"])
            session.send(MAIN_LOGON, 101, layouts.coded_text(FAILURE_BAD_LOGON, "帐号或密码错误"))
            return
        self._welcome(session, account)

    def _register(self, session, fields):
        account = self.realm.accounts.add(fields["account"], fields["password"], fields["bank password"],
                                          nickname=fields["name"])
        if account is None:
            log.info("%s registration refused for %r", session.tag(), fields["account"])
            session.send(MAIN_LOGON, 101, layouts.coded_text(FAILURE_TAKEN, "帐号已存在"))
            return
        log.info("%s registered %r as user %d", session.tag(), account.account, account.user_id)
        self._welcome(session, account)

    def _welcome(self, session, account):
        session.account = account
        log.info("%s logon of %r (user %d)", session.tag(), account.account, account.user_id)
        session.send(MAIN_LOGON, 100, layouts.logon_success(account.user_id, account.game_id,
                                                            account.nickname, account.score))
        records = b"".join(layouts.server_record(room.sort_key, room.port, layouts.LOOPBACK_TEXT, room.name)
                           for room in self.realm.rooms)
        session.send(MAIN_SERVER_LIST, 101, records)
        session.send(MAIN_SERVER_LIST, 200)

    def _bank(self, session, sub, fields):
        account = session.account
        if account is None or ("user id" in fields and fields["user id"] != account.user_id):
            session.send(MAIN_USER_SERVICE, 901, layouts.coded_text(1, "请先登录"))
            return
        if self.realm.silenced("bank %d" % sub):
            log.info("%s bank %d: silenced, no answer", session.tag(), sub)
            return
        outcome = bank.handle(self.realm.accounts, account, sub, fields)
        log.info("%s bank %d: %s (%s)", session.tag(), sub, outcome.kind, bank.balances(account, outcome))
        bank.answer(session, session.world.clock, self.realm.bank_answers, sub,
                    lambda: self._bank_answer(session, sub, account, outcome))

    @staticmethod
    def _bank_answer(session, sub, account, outcome):
        if outcome.kind == "info":
            session.send(MAIN_USER_SERVICE, 403, layouts.plaza_insure_info(*bank.info_fields(account)))
        elif outcome.kind == "success":
            session.send(MAIN_USER_SERVICE, 405, layouts.plaza_insure_success(account.user_id, account.score,
                                                                             account.insure))
        elif outcome.kind == "changed":
            session.send(MAIN_USER_SERVICE, 900, layouts.coded_text(0, outcome.text))
        elif outcome.kind == "target":
            session.send(MAIN_USER_SERVICE, 408, layouts.lookup_result(outcome.target.game_id,
                                                                      outcome.target.nickname))
        elif sub == 102:
            session.send(MAIN_USER_SERVICE, 900, layouts.coded_text(1, outcome.text))
        else:
            session.send(MAIN_USER_SERVICE, 406, struct.pack("<I", 0) + layouts.message_text(outcome.text))
