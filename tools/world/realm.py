"""The platform as the client meets it: one login server, its room servers and the account store
they share."""

import logging

from world import bank, fish_table, login, room
from world.accounts import AccountStore, parse_account
from world.server import World

# The rooms, in the order the login server lists them: their sort keys are out of order on purpose,
# so that the client's sorting shows.
ROOMS = [("房间三", 3), ("房间一", 1), ("房间二", 2)]
# Players who sit in every room from the start: (user id, game id, nickname, table, chair).
RESIDENTS = [(9001, 900001, "渔夫甲", 0, 1), (9002, 900002, "渔夫乙", 2, 0)]

log = logging.getLogger("world")


class Realm:
    def __init__(self, silences=None, bank_answers=None, relogon=room.NO_SEAT, sit_down_refusals=0,
                 table_info_refusals=(), chooser_take_out=None):
        self.accounts = AccountStore()
        self.rooms = []
        # Requests the servers leave unanswered, to show the client's waits ending: kind -> how many
        # more, or (how many are answered first, how many more then get no answer) (kinds: "logon",
        # "room logon", "bank SUB").
        self.silences = dict(silences or {})
        # Bank requests carried out whose answers are lost or late (bank.AnswerFaults).
        self.bank_answers = bank_answers or bank.AnswerFaults()
        # How the rooms answer a player whose link went down at a table (room.RELOGON_MODES).
        self.relogon = relogon
        # Sit-downs still to be refused with a request failure that has an empty text.
        self.sit_down_refusals = sit_down_refusals
        # The texts ("" none) of the request failures that answer the next table-information requests
        # (the table chooser's), in order; from (count, text) pairs.
        self.table_info_refusals = [text for count, text in table_info_refusals for _ in range(count)]
        # How a room takes the next player at its table chooser out of the room, once
        # (room.CHOOSER_TAKE_OUTS), or None.
        self.chooser_take_out = chooser_take_out

    def take_chooser_take_out(self, when):
        """True (and none left) when the next chooser's player is to be taken out of the room `when`
        (room.CHOOSER_TAKE_OUTS)."""
        if self.chooser_take_out != when:
            return False
        self.chooser_take_out = None
        return True

    def take_table_info_refusal(self):
        """The text ("" none) of the request failure that answers the next table-information request,
        or None when it is answered."""
        return self.table_info_refusals.pop(0) if self.table_info_refusals else None

    def take_sit_down_refusal(self):
        """True (and one refusal fewer) when the next sit-down is to be refused with no text."""
        if self.sit_down_refusals <= 0:
            return False
        self.sit_down_refusals -= 1
        return True

    def silenced(self, kind):
        """True (and one silence fewer) when the next request of this kind is to get no answer."""
        entry = self.silences.get(kind, 0)
        answered_first, left = entry if isinstance(entry, tuple) else (0, entry)
        if left <= 0:
            return False
        if answered_first > 0:
            self.silences[kind] = (answered_first - 1, left)
            return False
        self.silences[kind] = left - 1
        return True


def build_world(port, accounts=(), room_ports=(), table=None, silences=None, bank_answers=None,
                relogon=room.NO_SEAT, sit_down_refusals=0, table_info_refusals=(), chooser_take_out=None,
                **options):
    """The login server on `port` with its rooms; `accounts` are NAME:PASSWORD[:BANK[:SCORE]] texts;
    `table` the fish tables' settings (fish_table.TableSettings), shared by the rooms; `silences` the
    requests left unanswered, `bank_answers` the bank answers lost or late, `relogon` the answer
    to a player whose link went down at a table, `sit_down_refusals` the first sit-downs refused
    with an empty text and `table_info_refusals` (count, text) pairs of the first table-information
    requests refused and `chooser_take_out` how the next player at a table chooser is taken out of
    the room (see Realm)."""
    realm = Realm(silences, bank_answers, relogon, sit_down_refusals, table_info_refusals, chooser_take_out)
    for text in accounts:
        name, password, bank_password, score = parse_account(text)
        realm.accounts.add(name, password, bank_password, score=score)
    world = World(lambda: login.LoginService(realm), port=port, **options)
    for index, (name, sort_key) in enumerate(ROOMS):
        place = room.Room(realm, name, sort_key, fish_table.FishTableRelay(table))
        for resident in RESIDENTS:
            place.add_resident(*resident)
        room_port = room_ports[index] if index < len(room_ports) else 0
        place.listener = world.add_listener(_room_factory(place), room_port)
        realm.rooms.append(place)
    world.realm = realm
    world.on_stop = lambda: log_accounts(realm)
    return world


def log_accounts(realm):
    """The records a run leaves: every account's gold and bank, for a test to compare with the screens."""
    for account in realm.accounts:
        log.info("account %r (game id %d): gold %d, bank %d", account.account, account.game_id, account.score,
                 account.insure)


def _room_factory(place):
    return lambda: room.RoomService(place)
