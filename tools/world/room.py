"""A room server: room logon, configuration, the users of the room and their seats, sit down and
stand up, the bank (replies on main 5), and the relay point for the game's messages of main 200."""

import logging

from world import bank, layouts
from world.server import CheckedService

log = logging.getLogger("world")

MAIN_LOGON = 1
MAIN_CONFIG = 2
MAIN_USER = 3
MAIN_INSURE = 5
MAIN_FRAME = 100
MAIN_GAME = 200

STATUS_LEFT = 0
STATUS_FREE = 1
STATUS_SIT = 2
STATUS_READY = 3

TABLE_COUNT = 8
CHAIR_COUNT = 4
TABLE_PAGE = 3  # tables per table-information request

FAILURE_LOGON = 1
FAILURE_SEAT = 2
FAILURE_TABLE = 3  # a request failure the table sends its players (a test hook of the fish table)
FAILURE_CHOOSER = 4  # a request failure answering a table chooser's table information (a test hook)

# How a room answers the logon of a player whose link went down while he sat at a table
# (Realm.relogon): NO_SEAT (he left his table when the link went down), or, keeping his seat while
# he is away, "seat" (he is back at it), "seat-no-info" (back at it, but the table never names the
# seat to his client again), "late:SECONDS" (back at it, answered SECONDS later), "close" (his every
# logon's link is closed unanswered) or "refuse" (refused with an empty text).
NO_SEAT = "no-seat"
RELOGON_MODES = (NO_SEAT, "seat", "seat-no-info", "late", "close", "refuse")

# How a room may take a player at its table chooser (free, at no table) out of the room, with his
# own status 1, once (Realm.chooser_take_out): "leave" as its answer to his leave (the one his client
# sends after a refused request), "unprompted" right after it answered his first table information.
CHOOSER_TAKE_OUTS = ("leave", "unprompted")

EXCHANGE_DIVISOR = 1
EXCHANGE_AMOUNT = 100


class RoomUser:
    def __init__(self, user_id, game_id, nickname, score, session=None, account=None):
        self.user_id = user_id
        self.game_id = game_id
        self.nickname = nickname
        self.score = score
        self.session = session
        self.account = account
        self.table = layouts.NONE
        self.chair = layouts.NONE
        self.status = STATUS_FREE
        self.config_sent = False
        # The number of the heartbeat sent on his link right behind the status with which the room last
        # took him off a table (Room.take_off_table), or None.
        self.stand_up_heartbeat = None

    def stand_up_unread(self):
        """True while his client may not have read the status that took him off his table: it has not
        echoed the heartbeat sent right behind that status. A client reads its link in order, so a game
        record it sent before that echo may have crossed the status on the wire; one sent after it
        cannot have."""
        return (self.stand_up_heartbeat is not None and self.session is not None
                and not self.session.heartbeat_echoed(self.stand_up_heartbeat))


class GameRelay:
    """Where the game's messages of main 200 go. The base sends the game configuration to a seated
    player once his game option arrives, and checks the configuration's answer; the fish table grows
    from here, adding the layouts of its own requests to `requests`."""

    requests = {(MAIN_GAME, 18): layouts.GAME_CONFIG_ACK}

    def on_game_option(self, room, user):
        if user.status >= STATUS_SIT and not user.config_sent:
            user.config_sent = True
            user.session.send(MAIN_GAME, 100, layouts.game_config(EXCHANGE_DIVISOR, EXCHANGE_AMOUNT))

    def on_message(self, room, user, packet, fields):
        if packet.sub == 18:
            log.info("%s game configuration answered", user.session.tag())

    def on_stand_up(self, room, user):
        user.config_sent = False

    def on_return(self, room, user):
        """A player who kept his seat while his link was down has logged on again."""


class Room:
    """One room's shared state: its listener, its users and their seats."""

    def __init__(self, realm, name, sort_key, relay=None):
        self.realm = realm
        self.name = name
        self.sort_key = sort_key
        self.listener = None
        self.users = {}
        self.away = {}  # user id -> a seated player whose link went down, keeping his seat
        self.relay = relay or GameRelay()

    @property
    def port(self):
        return self.listener.port if self.listener else 0

    def add_resident(self, user_id, game_id, nickname, table, chair):
        """A player who sits in the room all along, so that a newcomer sees busy tables."""
        user = RoomUser(user_id, game_id, nickname, 0)
        user.table, user.chair, user.status = table, chair, STATUS_SIT
        self.users[user_id] = user

    def seat_of(self, table, chair):
        for user in self.users.values():
            if user.table == table and user.chair == chair:
                return user
        return None

    def free_seat(self):
        for table in range(TABLE_COUNT):
            for chair in range(CHAIR_COUNT):
                if self.seat_of(table, chair) is None:
                    return table, chair
        return None

    def broadcast(self, main, sub, payload=b"", skip=None):
        for user in list(self.users.values()):
            if user.session is not None and user is not skip:
                user.session.send(main, sub, payload)

    def set_status(self, user, status):
        user.status = status
        log.info("room %s: user %d status %d at %d/%d", self.name, user.user_id, status, user.table, user.chair)
        self.broadcast(MAIN_USER, 102, layouts.user_status(user.user_id, user.table, user.chair, status))

    def stand_up(self, user):
        """Takes a seated user off his table: his status becomes 1 (free, at no table), told to all."""
        if user.status == STATUS_FREE:
            return
        self.relay.on_stand_up(self, user)
        user.table, user.chair = layouts.NONE, layouts.NONE
        self.set_status(user, STATUS_FREE)

    def take_out_at_chooser(self, user):
        """Takes a player at the table chooser out of the room: his own status 1, told to all. His client
        goes back to the login server."""
        log.info("room %s: user %d taken out of the room at the table chooser", self.name, user.user_id)
        self.set_status(user, STATUS_FREE)

    def take_off_table(self, user):
        """The room's own stand-up of a seated user (he did not ask for it): a heartbeat follows the
        status on his own link, so that what he sent before reading it can be told from what he sent
        after (RoomUser.stand_up_unread)."""
        if user.status == STATUS_FREE:
            return
        self.stand_up(user)
        if user.session is not None:
            user.stand_up_heartbeat = user.session.send_heartbeat()


class RoomService(CheckedService):
    name = "room"

    def __init__(self, room):
        self.room = room
        self.requests = dict(layouts.ROOM_REQUESTS)
        self.requests.update(room.relay.requests)
        self.user = None
        self.logon_taken = False  # a logon came whose answer is still to be sent
        # The client has sent its own leave (main 3, sub 4) and sat down at no table since: no game
        # record may follow on this link.
        self.left = False

    def handle(self, session, packet, fields):
        key = (packet.main, packet.sub)
        if key == (MAIN_LOGON, 2):
            self._logon(session, fields)
            return
        if self.user is None:
            session.check_failure("main=%d sub=%d before the room logon was answered" % key)
            return
        if self.left and packet.main in (MAIN_FRAME, MAIN_GAME):
            session.check_failure("main=%d sub=%d after the player's own leave" % key)
            return
        if packet.main == MAIN_USER and packet.sub in (400, 401, 402, 404, 407, 102):
            self._bank(session, packet.sub, fields)
        elif key == (MAIN_USER, 3):
            self.left = False
            self._sit_down(session, fields["table"], fields["chair"])
        elif key == (MAIN_USER, 4):
            seat = (fields["table"], fields["chair"])
            if seat != (0, 0) and seat != (self.user.table, self.user.chair):
                session.check_failure("stand up: seat %d/%d is not the player's (%d/%d)"
                                      % (seat + (self.user.table, self.user.chair)))
                return
            self.left = True
            if self.user.status == STATUS_FREE and self.room.realm.take_chooser_take_out("leave"):
                self.room.take_out_at_chooser(self.user)
                return
            self._stand_up()
        elif key == (MAIN_USER, 9):
            text = self.room.realm.take_table_info_refusal()
            if text is not None:
                log.info("%s table information from table %d: a request failure (%s)", session.tag(),
                         fields["first table"], "text %r" % text if text else "no text")
                session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_CHOOSER, text))
                return
            first = fields["first table"]
            for user in list(self.room.users.values()):
                if first <= user.table < first + TABLE_PAGE:
                    session.send(MAIN_USER, 100, layouts.user_record(user))
            if self.user.status == STATUS_FREE and self.room.realm.take_chooser_take_out("unprompted"):
                self.room.take_out_at_chooser(self.user)
        elif key == (MAIN_USER, 11):
            user = self.room.seat_of(fields["table"], fields["chair"])
            if user is not None:
                session.send(MAIN_USER, 100, layouts.user_record(user))
        elif key == (MAIN_FRAME, 1):
            self.room.relay.on_game_option(self.room, self.user)
        elif key == (MAIN_FRAME, 2):
            if self.user.status == STATUS_SIT:
                self.room.set_status(self.user, STATUS_READY)
        elif packet.main == MAIN_GAME:
            self.room.relay.on_message(self.room, self.user, packet, fields)

    def _logon(self, session, fields):
        if self.user is not None or self.logon_taken:
            session.check_failure("a second room logon on one link")
            return
        if self.room.realm.silenced("room logon"):
            log.info("%s room logon silenced: no answer (user %d)", session.tag(), fields["user id"])
            return
        account = self.room.realm.accounts.by_user_id(fields["user id"])
        if account is None or account.password != fields["password"]:
            log.info("%s room logon refused for user %d", session.tag(), fields["user id"])
            session.send(MAIN_LOGON, 101, layouts.coded_text(FAILURE_LOGON, "房间登录失败"))
            return
        away = self.room.away.get(account.user_id)
        if away is not None:
            self._relogon(session, away)
            return
        if account.user_id in self.room.users:
            self._leave(self.room.users[account.user_id])
        session.account = account
        user = RoomUser(account.user_id, account.game_id, account.nickname, account.score, session, account)
        self.user = user
        chooser = fields["behavior"] == 0
        log.info("%s room logon of user %d (%s)", session.tag(), user.user_id,
                 "table chooser" if chooser else "seated by the server")
        session.send(MAIN_LOGON, 100)
        session.send(MAIN_CONFIG, 101, layouts.room_config(TABLE_COUNT, CHAIR_COUNT))
        session.send(MAIN_CONFIG, 103)
        session.send(MAIN_USER, 100, layouts.user_record(user))
        for other in self.room.users.values():
            session.send(MAIN_USER, 100, layouts.user_record(other))
        self.room.users[user.user_id] = user
        self.room.broadcast(MAIN_USER, 100, layouts.user_record(user), skip=user)
        session.send(MAIN_LOGON, 102)
        if not chooser:
            seat = self.room.free_seat()
            if seat:
                self._sit_down(session, *seat)

    def _sit_down(self, session, table, chair):
        user = self.user
        if self.room.realm.take_sit_down_refusal():
            log.info("%s sit down at %d/%d: a request failure with an empty text", session.tag(), table, chair)
            session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_SEAT, ""))
            return
        if (table, chair) == (layouts.NONE, layouts.NONE):
            seat = self.room.free_seat()
            if seat is None:
                session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_SEAT, "没有空座位"))
                return
            table, chair = seat
        if table >= TABLE_COUNT or chair >= CHAIR_COUNT:
            session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_SEAT, "座位不存在"))
            return
        holder = self.room.seat_of(table, chair)
        if holder is user:
            return
        if holder is not None or user.status != STATUS_FREE:
            session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_SEAT, "座位已有人"))
            return
        user.table, user.chair = table, chair
        self.room.set_status(user, STATUS_SIT)

    def _stand_up(self):
        self.room.stand_up(self.user)

    def _leave(self, user):
        if user.status >= STATUS_SIT:
            self.room.relay.on_stand_up(self.room, user)
        self.room.users.pop(user.user_id, None)
        self.room.broadcast(MAIN_USER, 102, layouts.user_status(user.user_id, user.table, user.chair,
                                                                STATUS_LEFT))

    def _bank(self, session, sub, fields):
        account = self.user.account
        if "user id" in fields and fields["user id"] != account.user_id:
            session.send(MAIN_INSURE, 102, layouts.room_insure_failure("用户不符"))
            return
        if sub == 407:
            session.send(MAIN_INSURE, 102, layouts.room_insure_failure("请在大厅查询"))
            return
        if self.room.realm.silenced("bank %d" % sub):
            log.info("%s bank %d: silenced, no answer", session.tag(), sub)
            return
        outcome = bank.handle(self.room.realm.accounts, account, sub, fields)
        log.info("%s bank %d: %s (%s)", session.tag(), sub, outcome.kind, bank.balances(account, outcome))
        self.user.score = account.score
        bank.answer(session, session.world.clock, self.room.realm.bank_answers, sub,
                    lambda: self._bank_answer(session, account, outcome))

    @staticmethod
    def _bank_answer(session, account, outcome):
        if outcome.kind == "info":
            session.send(MAIN_INSURE, 100, layouts.room_insure_info(*bank.info_fields(account)))
        elif outcome.kind in ("success", "changed"):
            session.send(MAIN_INSURE, 101, layouts.room_insure_success(account.score, account.insure))
        else:
            session.send(MAIN_INSURE, 102, layouts.room_insure_failure(outcome.text))

    def _relogon(self, session, user):
        """The logon of a player who kept his seat while his link was down, as the realm's
        `relogon` says to answer it."""
        mode, _, seconds = self.room.realm.relogon.partition(":")
        if mode == "close":
            log.info("%s room logon of user %d: link closed unanswered", session.tag(), user.user_id)
            session.close("re-logon link closed")
        elif mode == "refuse":
            log.info("%s room logon of user %d: a logon failure with an empty text", session.tag(), user.user_id)
            session.send(MAIN_LOGON, 101, layouts.coded_text(FAILURE_LOGON, ""))
        elif mode == "late":
            log.info("%s room logon of user %d: answered in %s s", session.tag(), user.user_id, seconds)
            self.logon_taken = True
            session.world.clock.call_later(float(seconds), lambda: self._return(session, user))
        else:
            self._return(session, user)

    def _return(self, session, user):
        """Answers the logon of a player who kept his seat: he is back at it, and the table's
        messages go on."""
        self.logon_taken = False
        if session.closed or self.room.away.get(user.user_id) is not user:
            return
        del self.room.away[user.user_id]
        user.session = session
        session.account = user.account
        self.user = user
        log.info("%s room logon of user %d (back at table %d chair %d)", session.tag(), user.user_id, user.table,
                 user.chair)
        session.send(MAIN_LOGON, 100)
        session.send(MAIN_CONFIG, 101, layouts.room_config(TABLE_COUNT, CHAIR_COUNT))
        session.send(MAIN_CONFIG, 103)
        for other in self.room.users.values():
            session.send(MAIN_USER, 100, layouts.user_record(other))
        session.send(MAIN_LOGON, 102)
        if self.room.realm.relogon == "seat-no-info":
            log.info("%s user %d: the table does not name the seat again", session.tag(), user.user_id)
            return
        self.room.relay.on_return(self.room, user)

    def on_close(self, session):
        if self.user is None or self.room.users.get(self.user.user_id) is not self.user:
            return
        if self.user.status >= STATUS_SIT and self.room.realm.relogon != NO_SEAT:
            # The seat, the table's score and bullets wait for the player's next logon.
            log.info("%s user %d keeps table %d chair %d while away", session.tag(), self.user.user_id,
                     self.user.table, self.user.chair)
            self.room.away[self.user.user_id] = self.user
            return
        self._leave(self.user)
