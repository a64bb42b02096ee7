"""The fish table: the server's side of the game's messages of main 200 for the players seated at a
room's tables.

Each table keeps its own record of the fish it has sent (by id) and of the bullets its players fired,
and treats every catch a client sends as a claim: a catch of a fish it does not know, by a bullet it
never saw (neither fired nor of a sunflower ring it ordered), or of a fish the bullet cannot have
reached yet is refused and logged. Fish, the shots of
the residents (the seats without a client) and the catch rolls come from seeded random sources, so
that the same seed gives the same game. A player's own shots are never sent back to him.

Test hooks: every table runs the commands of a script file (SECONDS COMMAND per line, from the
moment its first player was seated) and the lines appended to a control file, at once. Commands:
traces [N] | fish KIND near|far CHAIR | school [SHAPE] | formation TYPE | group TYPE | background |
bonus CHAIR TYPE | match COUNT KIND | match-result | special CHAIR MULTIPLE | split FISHID |
burst CHAIR FISHID COUNT | idle | drop (the room links of the table's players are closed) |
drop-at-shot [SECONDS] (each player's room link is closed SECONDS, default 0.24, after the next shot the
table takes from him: just before his next shot falls due) |
request-failure [TEXT] (the room sends the table's players a request failure, with TEXT or none) |
stand-up (the room takes the table's players off the table: each one's own status becomes 1, at no table,
and a heartbeat follows it on his link; a game record of his that arrives before his client echoed that
heartbeat crossed the status on the wire and is ignored, one after it is a check failure)
"""

import asyncio
import logging
import math
import os
import random

from world import clock as world_clock
from world import fish_layouts as fl
from world import layouts
from world.room import EXCHANGE_AMOUNT, EXCHANGE_DIVISOR, FAILURE_TABLE, MAIN_USER, STATUS_SIT, GameRelay

log = logging.getLogger("world")

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 720
OFF_SCREEN = 150  # paths start and end this far beyond the screen's edge
# Cannon positions by chair in the scene's coordinates (chairs 0 and 1 on the far side).
CANNONS = ((318, 686), (927, 686), (927, 108), (318, 108))
BULLET_SPEED = 300.0  # points per second
REACH_SLACK = 150.0  # points: hit circles, the bullet's head start and the link's delay
BULLETS_IN_FLIGHT = 20  # per chair, as the client paces them
BULLET_MEMORY_SECONDS = 300.0  # a bullet nobody claimed is forgotten after this
MULTIPLE_MAX = 10000
SCENE_COUNT = 5

# The table's own score multiple of each fish kind it sends.
KIND_MULTIPLES = {k: m for k, m in enumerate((2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 18, 20, 25, 30, 40))}
KIND_MULTIPLES.update({17: 50, 18: 60, 19: 70, 20: 80, 21: 100, 22: 120, 32: 10})
KIND_MULTIPLES.update({k: 8 for k in range(23, 32)})
KIND_MULTIPLES.update({33: 10, 34: 12, 35: 15, 36: 20})
TRACE_KINDS = tuple(range(17))
BONUS_ITEM_KINDS = {1: 33, 2: 34, 3: 35, 4: 36}
BONUS_ITEMS = 5
FREE_GAME_SHOTS = 10
SPLIT_FISH = 3
RING_FIRE_KIND = 10  # the bullets of a sunflower ring the table orders
RING_BULLETS_MAX = 60  # the client keeps 60 bullet slots of a chair for rings
SPECIAL_FIRE_KIND = 11
TRIPLE_FIRE_KIND = 9
RESIDENT_MULTIPLE = 10
RESIDENT_START_SCORE = 10000
# Seconds after a player's shot at which "drop-at-shot" closes his link: just under the client's
# quickest pace between shots (0.25 s), so that the close comes as his next shot falls due.
DROP_BEFORE_NEXT_SHOT = 0.24


class TableSettings:
    """What a fish table is made of; tests and the command line change these."""

    def __init__(self, seed=2015, catch_factor=3.0, trace_interval=2.0, traces_per_batch=3,
                 resident_interval=1.5, tick=0.1, fish_lifetime=45.0, control=None, script=None,
                 clock=world_clock.REAL):
        self.seed = seed
        self.catch_factor = catch_factor  # chance of a catch: factor / the fish's multiple, at most 1
        self.trace_interval = trace_interval  # seconds between trace batches; 0 sends none by itself
        self.traces_per_batch = traces_per_batch
        self.resident_interval = resident_interval  # seconds between the residents' shots; 0 none
        self.tick = tick
        self.fish_lifetime = fish_lifetime
        self.control = control
        self.script = script
        self.clock = clock  # called for the time; the table's tick is scheduled on it (clock.py)


class LiveFish:
    __slots__ = ("fish_id", "kind", "multiple", "path", "expires")

    def __init__(self, fish_id, kind, path, expires):
        self.fish_id = fish_id
        self.kind = kind
        self.multiple = KIND_MULTIPLES.get(kind, 1)
        self.path = path  # six points, or None where the client lays the fish out itself
        self.expires = expires


class Bullet:
    __slots__ = ("chair", "bullet_id", "fire_kind", "multiple", "shot_mode", "fired", "report_chair", "origin")

    def __init__(self, chair, bullet_id, fire_kind, multiple, shot_mode, fired, report_chair=fl.NO_CHAIR,
                 origin=None):
        self.chair = chair
        self.bullet_id = bullet_id
        self.fire_kind = fire_kind
        self.multiple = multiple
        self.shot_mode = shot_mode
        self.fired = fired
        self.report_chair = report_chair
        # Where it started: a line it left from somewhere along (a cannon's single point, the path
        # of the fish a ring burst from), or None where the table cannot know.
        self.origin = origin


def path_distance(point, path):
    """The shortest distance from `point` to the polyline through `path`."""
    px, py = point
    best = math.inf
    for (ax, ay), (bx, by) in zip(path, path[1:]):
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
        best = min(best, math.hypot(px - (ax + t * dx), py - (ay + t * dy)))
    return best


def _segments_cross(a, b, c, d):
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    return side(a, b, c) * side(a, b, d) < 0 and side(c, d, a) * side(c, d, b) < 0


def paths_distance(first, second):
    """The shortest distance between two polylines, either of them maybe a single point: none
    where they cross, else that of the corner of one nearest to the other."""
    if len(first) == 1 and len(second) == 1:
        return math.dist(first[0], second[0])
    for a, b in zip(first, first[1:]):
        for c, d in zip(second, second[1:]):
            if _segments_cross(a, b, c, d):
                return 0.0
    return min(min(path_distance(p, second) for p in first), min(path_distance(q, first) for q in second))


class Refused(Exception):
    """A claim or a shot the table does not accept; the text says why."""


class FishTable:
    """One table of a room: its players, fish, bullets and scores."""

    def __init__(self, room, index, settings):
        self.room = room
        self.index = index
        self.settings = settings
        self.clock = settings.clock
        base = settings.seed * 7919 + index
        self.fish_random = random.Random(base)
        self.resident_random = random.Random(base + 1)
        self.catch_random = random.Random(base + 2)
        self.players = {}  # chair -> RoomUser with a session
        self.fish = {}
        self.bullets = {}  # (chair, bullet id) -> Bullet
        self.scores = [0] * fl.CHAIRS
        self.energies = [0.0] * fl.CHAIRS
        self.specials = [0] * fl.CHAIRS  # multiple of a granted special mode, 0 none
        self.free_shots = [0] * fl.CHAIRS  # shots left of a free bonus game
        self.free_triple = [False] * fl.CHAIRS  # the last triple shot was a free one: its extras are too
        self.multiples = [1] * fl.CHAIRS  # each cannon's multiple, as its last shot showed it
        self.rings = {}  # chair -> the bullets of the sunflower rings ordered for it, oldest first
        self.next_fish_id = 1
        self.resident_bullet_id = 1
        self.scene_index = 0
        self.slide = 0
        self.started = None
        self.next_traces = None
        self.next_resident_shot = None
        self.script = []
        self.refusals = 0
        self.drop_after_shot = {}  # chair -> seconds after its next shot at which its link is closed

    # --- players --------------------------------------------------------------------------------

    def residents(self):
        return {u.chair: u for u in self.room.users.values()
                if u.session is None and u.table == self.index and u.chair < fl.CHAIRS}

    def seat(self, user):
        """The prelude for a player whose client answered the game configuration."""
        chair = user.chair
        self.players[chair] = user
        now = self.clock()
        if self.started is None:
            self.started = now
            self.next_traces = now
            self.next_resident_shot = now + self.settings.resident_interval
            self.script = _read_script(self.settings.script)
            for resident_chair in self.residents():
                self.scores[resident_chair] = RESIDENT_START_SCORE
        log.info("table %d: chair %d seated (user %d)", self.index, chair, user.user_id)
        self.welcome(user)

    def welcome(self, user):
        """Names the player's seat to his client, and the table's players to all."""
        user.session.send(fl.MAIN_GAME, fl.SUB_OWN_SEAT, fl.own_seat(self.index, user.chair))
        self.broadcast(fl.SUB_SHOW_INFO, self.show_info())
        user.session.send(fl.MAIN_GAME, fl.SUB_IDLE_NOTICE)

    def leave(self, user):
        if self.players.get(user.chair) is user:
            del self.players[user.chair]
            # The score goes back into the player's gold at the exchange's rate, never lost.
            gold = self.scores[user.chair] * (EXCHANGE_AMOUNT // EXCHANGE_DIVISOR) // EXCHANGE_AMOUNT
            user.score += gold
            if user.account is not None:
                user.account.score = user.score
            log.info("table %d: chair %d leaves with score %d: gold %d", self.index, user.chair,
                     self.scores[user.chair], user.score)
            self.scores[user.chair] = 0
            self.specials[user.chair] = 0
            self.free_shots[user.chair] = 0
            self.free_triple[user.chair] = False
            self.multiples[user.chair] = 1
            self.rings.pop(user.chair, None)
            self.drop_after_shot.pop(user.chair, None)
            for key in [k for k in self.bullets if k[0] == user.chair]:
                del self.bullets[key]
            log.info("table %d: chair %d left", self.index, user.chair)
            if self.players:
                self.broadcast(fl.SUB_SHOW_INFO, self.show_info())

    def show_info(self):
        seated = dict(self.residents())
        seated.update(self.players)
        seats = [1 if c in seated else 0 for c in range(fl.CHAIRS)]
        names = [seated[c].nickname if c in seated else "" for c in range(fl.CHAIRS)]
        return fl.show_info(seats, names, self.scores, self.energies, self.scene_index)

    def broadcast(self, sub, payload=b"", skip_chair=None):
        for chair, user in sorted(self.players.items()):
            if chair != skip_chair:
                user.session.send(fl.MAIN_GAME, sub, payload)

    # --- time -----------------------------------------------------------------------------------

    def tick(self):
        """One step of the table's clock: expiries, fish, residents' shots, script lines."""
        if self.started is None or not self.players:
            return
        now = self.clock()
        for fish_id in [i for i, f in self.fish.items() if f.expires <= now]:
            del self.fish[fish_id]
        for key in [k for k, b in self.bullets.items() if now - b.fired > BULLET_MEMORY_SECONDS]:
            del self.bullets[key]
        for ring in self.rings.values():
            ring[:] = [b for b in ring if now - b.fired <= BULLET_MEMORY_SECONDS]
        if self.settings.trace_interval > 0 and now >= self.next_traces:
            self.next_traces = now + self.settings.trace_interval
            self.send_traces(self.settings.traces_per_batch)
        if self.settings.resident_interval > 0 and now >= self.next_resident_shot:
            self.next_resident_shot = now + self.settings.resident_interval
            self.resident_shots()
        while self.script and self.started + self.script[0][0] <= now:
            self.command(self.script.pop(0)[1])

    # --- fish -----------------------------------------------------------------------------------

    def new_fish(self, kind, path, lifetime=None):
        fish = LiveFish(self.next_fish_id, kind, path,
                        self.clock() + (self.settings.fish_lifetime if lifetime is None else lifetime))
        self.next_fish_id += 1
        self.fish[fish.fish_id] = fish
        return fish

    def random_path(self):
        r = self.fish_random
        leftwards = r.random() < 0.5
        xs = [-OFF_SCREEN + i * (SCREEN_WIDTH + 2 * OFF_SCREEN) / (fl.PATH_POINTS - 1) for i in range(fl.PATH_POINTS)]
        if leftwards:
            xs.reverse()
        return [(round(x, 1), round(r.uniform(60, SCREEN_HEIGHT - 60), 1)) for x in xs]

    def send_traces(self, count, kind=None, path=None):
        records = b""
        for _ in range(count):
            fish_kind = self.fish_random.choice(TRACE_KINDS) if kind is None else kind
            fish = self.new_fish(fish_kind, path or self.random_path())
            records += fl.fish_trace(fish.path, fish.kind, fish.fish_id)
        self.broadcast(fl.SUB_FISH_TRACE, records)

    def fish_by_chair(self, kind, where, chair):
        """A fish that swims right past a chair's cannon (near) or along the far edge (far)."""
        cx, cy = CANNONS[chair]
        if where == "near":
            y = cy
        else:
            y = SCREEN_HEIGHT - 20 if cy < SCREEN_HEIGHT / 2 else 20
        xs = [-OFF_SCREEN + i * (SCREEN_WIDTH + 2 * OFF_SCREEN) / (fl.PATH_POINTS - 1) for i in range(fl.PATH_POINTS)]
        self.send_traces(1, kind, [(x, y) for x in xs])

    def send_school(self, shape=None):
        r = self.fish_random
        count = r.randint(3, fl.SCHOOL_MAX)
        kind = r.choice(TRACE_KINDS[:8])
        path = self.random_path()
        members = [self.new_fish(kind, path) for _ in range(count)]
        shape = r.randrange(10) if shape is None else shape
        self.broadcast(fl.SUB_FISH_SCHOOL, fl.fish_school(path, [kind] * count, [f.fish_id for f in members], shape,
                                                          round(r.uniform(0.002, 0.01), 4)))

    def start_scene(self, status_type, scene_type, new_background=False):
        counts = fl.FORMATION_COUNTS if status_type == 0 else fl.GROUP_COUNTS
        if not 0 <= scene_type < len(counts):
            raise Refused("%s type %d does not exist" % ("formation" if status_type == 0 else "group", scene_type))
        if new_background:
            self.scene_index = (self.scene_index + 1) % SCENE_COUNT
            self.slide = 1 - self.slide
        count = counts[scene_type]
        if status_type == 0:
            # The client draws a formation's second side, the second half of its ids, with the first
            # side's kinds: the table's fish of that half are of those kinds too, so that what a
            # catch pays is what the player sees.
            half = [self.fish_random.choice(TRACE_KINDS[:12]) for _ in range(count // 2)]
            kinds = half + half + [self.fish_random.choice(TRACE_KINDS[:12]) for _ in range(count % 2)]
        else:
            kinds = [self.fish_random.choice(TRACE_KINDS[:12]) for _ in range(count)]
        fish = [self.new_fish(kind, None, lifetime=self.settings.fish_lifetime * 2) for kind in kinds]
        ids = [f.fish_id for f in fish]
        log.info("table %d: %s %d starts: scene %d slide %d, %d fish, kinds %s, ids %s", self.index,
                 "formation" if status_type == 0 else "group", scene_type, self.scene_index, self.slide, count,
                 ",".join(map(str, kinds)), ",".join(map(str, ids)))
        self.broadcast(fl.SUB_SCENE_STATUS, fl.scene_status(
            status_type, formation_type=scene_type if status_type == 0 else 0,
            group_type=scene_type if status_type == 1 else 0, slide=self.slide, scene=self.scene_index,
            kinds=kinds, ids=ids, count=count))

    # --- shots ----------------------------------------------------------------------------------

    def resident_shots(self):
        r = self.resident_random
        for chair in sorted(self.residents()):
            bullet_id = self.resident_bullet_id
            self.resident_bullet_id += 1
            angle = round(r.uniform(-80, 80) + (180 if chair < 2 else 0), 1)
            self.broadcast(fl.SUB_USER_FIRE_RELAY, fl.user_fire(r.randrange(8), bullet_id, chair, fl.NO_CHAIR, angle,
                                                                RESIDENT_MULTIPLE, 0))
            trace_fish = [f for f in self.fish.values() if f.path is not None]
            if trace_fish and r.random() < 0.25:
                fish = r.choice(trace_fish)
                del self.fish[fish.fish_id]
                win = fish.multiple * RESIDENT_MULTIPLE
                self.scores[chair] += win
                self.broadcast(fl.SUB_CATCH, fl.catch_fish(self.energies[chair], chair, [fish.fish_id], [win],
                                                           RESIDENT_MULTIPLE))

    def on_fire(self, user, payload, fields):
        chair = user.chair
        try:
            if fl.fire_check(payload) != fields["check"]:
                raise Refused("check byte %02X, expected %02X" % (fields["check"], fl.fire_check(payload)))
            angle, multiple = fields["angle"], fields["multiple"]
            kind, mode, bullet_id = fields["fire kind"], fields["shot mode"], fields["bullet id"]
            if not math.isfinite(angle):
                raise Refused("angle is not a number")
            if not 0 < multiple <= MULTIPLE_MAX:
                raise Refused("multiple %d" % multiple)
            if (kind == SPECIAL_FIRE_KIND) != (mode == 1):
                raise Refused("fire kind %d with shot mode %d" % (kind, mode))
            if mode == 1 and self.specials[chair] == 0:
                raise Refused("special shot without a special cannon")
            if mode == 2 and kind != TRIPLE_FIRE_KIND:
                raise Refused("triple-shot bullet of fire kind %d" % kind)
            if (chair, bullet_id) in self.bullets:
                raise Refused("bullet %d is already flying" % bullet_id)
            if sum(1 for c, _ in self.bullets if c == chair) >= BULLETS_IN_FLIGHT:
                raise Refused("%d bullets already in flight" % BULLETS_IN_FLIGHT)
            # In a free bonus game every shot costs nothing (the extras of a triple shot with it)
            # and its bullet flies as a special-mode one: the client sends the shot as it would
            # any other and reports the bullet's hits with shot mode 1.
            free = mode != 2 and self.free_shots[chair] > 0
            cost = 0 if mode == 1 or free or (mode == 2 and self.free_triple[chair]) else multiple
            if self.scores[chair] < cost:
                raise Refused("score %d is below the shot's %d" % (self.scores[chair], cost))
        except Refused as why:
            self.refuse(user, "shot", why)
            return
        self.scores[chair] -= cost
        if mode != 2:
            self.free_triple[chair] = free and kind == TRIPLE_FIRE_KIND
            self.free_shots[chair] -= 1 if free else 0
        if mode != 1:
            self.multiples[chair] = multiple
        self.bullets[(chair, bullet_id)] = Bullet(chair, bullet_id, kind, multiple, 1 if free else mode, self.clock(),
                                                  origin=[CANNONS[chair]])
        log.info("table %d: shot accepted: chair %d bullet %d kind %d multiple %d%s", self.index, chair, bullet_id,
                 kind, multiple, ", free (%d left)" % self.free_shots[chair] if free else "")
        # The other players draw it; its own client drew it when it fired.
        self.broadcast(fl.SUB_USER_FIRE_RELAY, fl.user_fire(kind, bullet_id, chair, fl.NO_CHAIR, angle, multiple, mode),
                       skip_chair=chair)
        delay = self.drop_after_shot.pop(chair, None)
        if delay is not None:
            log.info("table %d: the room link of chair %d closes in %g s, as its next shot falls due", self.index,
                     chair, delay)
            session = user.session
            self.clock.call_later(delay, lambda: self._drop_link(chair, session))

    def _drop_link(self, chair, session):
        if not session.closed:
            log.info("table %d: dropping the room link of chair %d as its next shot falls due", self.index, chair)
            session.close("dropped by the table as a shot falls due")

    def refuse(self, user, what, why):
        self.refusals += 1
        log.warning("table %d: %s refused from chair %d: %s", self.index, what, user.chair, why)

    # --- catches --------------------------------------------------------------------------------

    def claimed_bullet(self, user, fields, fish_ids):
        chair = fields["chair"]
        bullet = self.bullets.get((chair, fields["bullet id"]))
        if bullet is None and fields["bullet id"] == 0 and self.rings.get(chair):
            # A ring's bullets carry no id of their own: the claim is of the oldest one that can
            # have reached its fish (rings from two fish may fly at once).
            known = [self.fish[i] for i in fish_ids if i in self.fish]
            ring = self.rings[chair]
            bullet = next((b for b in ring if not any(self.beyond_reach(b, f) for f in known)), ring[0])
        if bullet is None:
            raise Refused("bullet %d of chair %d was never seen" % (fields["bullet id"], chair))
        if chair != user.chair and bullet.report_chair != user.chair:
            raise Refused("bullet %d of chair %d is not this player's to report" % (bullet.bullet_id, chair))
        if (fields["fire kind"], fields["shot mode"]) != (bullet.fire_kind, bullet.shot_mode):
            raise Refused("bullet %d was fired as kind %d mode %d" % (bullet.bullet_id, bullet.fire_kind,
                                                                      bullet.shot_mode))
        return bullet

    def claimed_fish(self, fish_ids, bullet):
        """The live fish of a claim. A fish this table sent that is gone by now (caught by an
        earlier claim whose result was still on its way to the client, or swum off) is left out:
        no client can avoid that. A fish never sent, or out of the bullet's reach, refuses the claim."""
        found = []
        if len(set(fish_ids)) != len(fish_ids):
            raise Refused("fish ids repeat")
        for fish_id in fish_ids:
            fish = self.fish.get(fish_id)
            if fish is None:
                if not 0 < fish_id < self.next_fish_id:
                    raise Refused("unknown fish %d" % fish_id)
                continue
            why = self.beyond_reach(bullet, fish)
            if why:
                raise Refused(why)
            found.append(fish)
        return found

    def beyond_reach(self, bullet, fish):
        """Why the bullet cannot have reached the fish yet, or None."""
        if fish.path is None or bullet.origin is None:
            return None
        reach = BULLET_SPEED * max(0.0, self.clock() - bullet.fired) + REACH_SLACK
        distance = paths_distance(bullet.origin, fish.path)
        if distance <= reach:
            return None
        return "fish %d beyond reach: %.0f points away, the bullet can have flown %.0f" % (fish.fish_id, distance,
                                                                                         reach)

    def spend(self, bullet):
        if self.bullets.get((bullet.chair, bullet.bullet_id)) is bullet:
            del self.bullets[(bullet.chair, bullet.bullet_id)]
        else:
            self.rings[bullet.chair].remove(bullet)

    def on_catch(self, user, fields):
        try:
            wanted = [i for i in fl.ids_of(fields["fish ids"]) if i != -1]
            bullet = self.claimed_bullet(user, fields, wanted)
            if fields["multiple"] != bullet.multiple:
                raise Refused("multiple %d, the shot had %d" % (fields["multiple"], bullet.multiple))
            if not wanted:
                raise Refused("no fish")
            fish = self.claimed_fish(wanted, bullet)
        except Refused as why:
            self.refuse(user, "catch", why)
            return
        self.spend(bullet)
        if not fish:
            log.info("table %d: catch missed: chair %d bullet %d: fish %s gone already", self.index, bullet.chair,
                     bullet.bullet_id, wanted)
            return
        caught_ids, wins = [], []
        for f in fish:
            if self.roll(f):
                del self.fish[f.fish_id]
                caught_ids.append(f.fish_id)
                wins.append(f.multiple * bullet.multiple)
        if not caught_ids:
            log.info("table %d: catch missed: chair %d bullet %d", self.index, bullet.chair, bullet.bullet_id)
            return
        self.scores[bullet.chair] += sum(wins)
        self.energies[bullet.chair] = min(1.0, self.energies[bullet.chair] + 0.05)
        log.info("table %d: catch paid: chair %d fish %s win %d", self.index, bullet.chair, caught_ids, sum(wins))
        self.broadcast(fl.SUB_CATCH, fl.catch_fish(self.energies[bullet.chair], bullet.chair, caught_ids, wins,
                                                   bullet.multiple))

    def on_sweep(self, user, fields):
        try:
            bullet = self.claimed_bullet(user, fields, [fields["fish id"]])
            multiple = self.specials[bullet.chair] if bullet.fire_kind == SPECIAL_FIRE_KIND else bullet.multiple
            if fields["multiple"] != multiple:
                raise Refused("multiple %d, the shot had %d" % (fields["multiple"], multiple))
            count = fields["count"]
            if not 0 <= count <= fl.SWEEP_MAX:
                raise Refused("count %d" % count)
            further = fl.ids_of(fields["further ids"])[:count]
            hits = self.claimed_fish([fields["fish id"]], bullet)
            if hits and hits[0].kind != fields["fish kind"]:
                raise Refused("fish %d is of kind %d" % (hits[0].fish_id, hits[0].kind))
            others = self.claimed_fish(further, bullet) if further else []
            if fields["fish id"] in further:
                raise Refused("the hit fish is among the further fish")
        except Refused as why:
            self.refuse(user, "sweep", why)
            return
        self.spend(bullet)
        if not hits:
            log.info("table %d: sweep missed: chair %d bullet %d: fish %d gone already", self.index, bullet.chair,
                     bullet.bullet_id, fields["fish id"])
            return
        hit = hits[0]
        if not self.roll(hit):
            log.info("table %d: sweep missed: chair %d bullet %d", self.index, bullet.chair, bullet.bullet_id)
            return
        for f in [hit] + others:
            del self.fish[f.fish_id]
        total = sum(f.multiple for f in [hit] + others) * multiple
        self.scores[bullet.chair] += total
        log.info("table %d: sweep paid: chair %d fish %d and %d more, win %d", self.index, bullet.chair, hit.fish_id,
                 len(others), total)
        self.broadcast(fl.SUB_SWEEP_RESULT, fl.sweep_result(self.energies[bullet.chair], bullet.chair, hit.fish_id,
                                                            total, [f.fish_id for f in others], multiple))

    def roll(self, fish):
        return self.catch_random.random() < min(1.0, self.settings.catch_factor / max(1, fish.multiple))

    def on_exchange(self, user):
        cost = EXCHANGE_AMOUNT // EXCHANGE_DIVISOR
        if user.score < cost:
            self.refuse(user, "exchange", "gold %d is below %d" % (user.score, cost))
            return
        user.score -= cost
        if user.account is not None:
            user.account.score = user.score
        self.scores[user.chair] += EXCHANGE_AMOUNT
        log.info("table %d: exchange: chair %d score %d gold %d", self.index, user.chair, self.scores[user.chair],
                 user.score)
        self.broadcast(fl.SUB_EXCHANGE_RESULT, fl.exchange_result(user.chair, EXCHANGE_AMOUNT, user.score))

    # --- test hooks -----------------------------------------------------------------------------

    def command(self, line):
        words = line.split()
        if not words:
            return
        log.info("table %d: command: %s", self.index, line)
        try:
            self._command(words[0], [int(w) if w.lstrip("-").isdigit() else w for w in words[1:]])
        except (Refused, ValueError, TypeError, IndexError, KeyError) as why:
            log.warning("table %d: command not carried out: %s (%s)", self.index, line, why)

    def _command(self, name, args):
        if name == "traces":
            self.send_traces(args[0] if args else self.settings.traces_per_batch)
        elif name == "fish":
            kind, where, chair = args
            if where not in ("near", "far") or not 0 <= chair < fl.CHAIRS:
                raise ValueError("fish KIND near|far CHAIR")
            self.fish_by_chair(kind, where, chair)
        elif name == "school":
            self.send_school(args[0] if args else None)
        elif name == "formation":
            self.start_scene(0, args[0])
        elif name == "group":
            self.start_scene(1, args[0])
        elif name == "background":
            self.start_scene(0, self.fish_random.randrange(len(fl.FORMATION_COUNTS)), new_background=True)
        elif name == "bonus":
            self.start_bonus(*args)
        elif name == "match":
            count, kind = args
            first = self.next_fish_id
            for _ in range(count):
                self.new_fish(kind, None, lifetime=self.settings.fish_lifetime * 2)
            self.broadcast(fl.SUB_MATCH_START, fl.match_start(count, first, kind))
        elif name == "match-result":
            order = sorted(range(fl.CHAIRS), key=lambda c: -self.scores[c])
            ranks = [order.index(c) for c in range(fl.CHAIRS)]
            rewards = [(3 - rank) * 100 if rank < 3 else 0 for rank in ranks]
            self.broadcast(fl.SUB_MATCH_RESULT, fl.match_result(ranks, rewards))
        elif name == "special":
            chair, multiple = args
            self.specials[chair] = multiple
            self.broadcast(fl.SUB_SPECIAL_CANNON, fl.special_cannon(chair, multiple))
        elif name == "split":
            parent = args[0]
            kinds = [self.fish_random.choice(TRACE_KINDS[:6]) for _ in range(SPLIT_FISH)]
            fish = [self.new_fish(kind, None) for kind in kinds]
            self.broadcast(fl.SUB_FISH_SPLIT, fl.fish_split(kinds, [f.fish_id for f in fish], parent))
        elif name == "burst":
            chair, fish_id, count = args
            self.order_ring(chair, fish_id, count)
            self.broadcast(fl.SUB_BULLET_BURST, fl.bullet_burst(count, fish_id, chair))
        elif name == "idle":
            self.broadcast(fl.SUB_IDLE_NOTICE)
        elif name == "drop-at-shot":
            delay = float(args[0]) if args else DROP_BEFORE_NEXT_SHOT
            for chair in self.players:
                self.drop_after_shot[chair] = delay
        elif name == "request-failure":
            # The room turns the table's players away with a request failure; their clients answer
            # with their leave, after which the room takes no game record from them.
            text = " ".join(str(a) for a in args)
            for chair, user in sorted(self.players.items()):
                log.info("table %d: a request failure to chair %d (%s)", self.index, chair,
                         "text %r" % text if text else "no text")
                user.session.send(MAIN_USER, 103, layouts.coded_text(FAILURE_TABLE, text))
        elif name == "stand-up":
            # The room stands the table's players up, as if they had left it; their clients go back to
            # the login server. A game record that still comes on the room link is not taken: ignored
            # when it crossed the status, a check failure when it was sent after the status was read.
            for chair, user in sorted(self.players.items()):
                log.info("table %d: the room stands chair %d up (user %d)", self.index, chair, user.user_id)
                self.room.take_off_table(user)
        elif name == "drop":
            # The room links of the table's players break, as a lost network would break them.
            for chair, user in sorted(self.players.items()):
                log.info("table %d: dropping the room link of chair %d", self.index, chair)
                user.session.close("dropped by the table")
        else:
            raise ValueError("unknown command")

    def order_ring(self, chair, fish_id, count):
        """Remembers the bullets of a sunflower ring: the chair's client fires them from the fish
        with its cannon's multiple, and reports their hits with bullet id 0."""
        fish = self.fish.get(fish_id)
        if fish is None or not 0 <= chair < fl.CHAIRS or count <= 0:
            # Sent all the same: the client is to ignore such an order too.
            log.info("table %d: no ring bullets for chair %d from fish %d, count %d", self.index, chair, fish_id,
                     count)
            return
        ring = self.rings.setdefault(chair, [])
        now = self.clock()
        ring.extend(Bullet(chair, 0, RING_FIRE_KIND, self.multiples[chair], 0, now, origin=fish.path)
                    for _ in range(min(count, RING_BULLETS_MAX)))
        del ring[:-RING_BULLETS_MAX]

    def start_bonus(self, chair, game_type):
        if not 0 <= chair < fl.CHAIRS or not 0 <= game_type <= 4:
            raise ValueError("bonus CHAIR TYPE")
        if game_type == 0:
            self.free_shots[chair] = FREE_GAME_SHOTS
            payload = fl.small_game(chair, 0, 0, [0] * FREE_GAME_SHOTS, [0] * FREE_GAME_SHOTS)
        else:
            kind = BONUS_ITEM_KINDS[game_type]
            items = [self.new_fish(kind, None) for _ in range(BONUS_ITEMS)]
            payload = fl.small_game(chair, game_type, kind, [f.fish_id for f in items], [f.multiple for f in items])
        self.broadcast(fl.SUB_SMALL_GAME, payload)


def _read_script(path):
    """The lines of a table script: (seconds after the first seat, command), in time order."""
    if not path:
        return []
    lines = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            at, _, command = line.partition(" ")
            try:
                lines.append((float(at), command.strip()))
            except ValueError:
                log.warning("table script %s line %d: no time: %s", path, number, line)
    return sorted(lines, key=lambda entry: entry[0])


class FishTableRelay(GameRelay):
    """The room's game relay with a fish table on every table that has players."""

    requests = dict(GameRelay.requests)
    requests.update(fl.REQUESTS)

    def __init__(self, settings=None):
        self.settings = settings or TableSettings()
        self.tables = {}
        self._control_offset = 0
        self._ticking = False

    def table_of(self, room, user):
        if user.table not in self.tables:
            self.tables[user.table] = FishTable(room, user.table, self.settings)
        return self.tables[user.table]

    def on_message(self, room, user, packet, fields):
        if user.status < STATUS_SIT or user.chair >= fl.CHAIRS:
            if user.stand_up_unread():
                # Sent before his client could read the status that took him off the table: it crossed
                # the status on the wire. A room takes no record from a player without a seat, and
                # holds this one against nobody.
                log.info("%s game message sub=%d crossed the status that took the player off his table: "
                         "ignored", user.session.tag(), packet.sub)
                return
            user.session.check_failure("game message sub=%d from a player without a seat" % packet.sub)
            return
        table = self.table_of(room, user)
        if packet.sub == fl.SUB_CONFIG_ACK:
            super().on_message(room, user, packet, fields)
            table.seat(user)
            self._start_ticking()
        elif user.chair not in table.players:
            log.warning("%s game message sub=%d before the configuration was answered", user.session.tag(),
                        packet.sub)
        elif packet.sub == fl.SUB_USER_FIRE:
            table.on_fire(user, packet.payload, fields)
        elif packet.sub == fl.SUB_CATCH_FISH:
            table.on_catch(user, fields)
        elif packet.sub == fl.SUB_CATCH_SWEEP:
            table.on_sweep(user, fields)
        elif packet.sub == fl.SUB_EXCHANGE:
            table.on_exchange(user)

    def on_return(self, room, user):
        table = self.tables.get(user.table)
        if table is not None and table.players.get(user.chair) is user:
            log.info("table %d: chair %d is back (user %d)", table.index, user.chair, user.user_id)
            table.welcome(user)

    def on_stand_up(self, room, user):
        super().on_stand_up(room, user)
        table = self.tables.get(user.table)
        if table is not None:
            table.leave(user)

    def tick(self):
        for line in self._control_lines():
            for table in self.tables.values():
                if table.players:
                    table.command(line)
        for table in list(self.tables.values()):
            table.tick()

    def _control_lines(self):
        path = self.settings.control
        if not path or not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            f.seek(self._control_offset)
            data = f.read()
        complete = data[:data.rfind(b"\n") + 1]
        self._control_offset += len(complete)
        return [line.strip() for line in complete.decode("utf-8", "replace").splitlines() if line.strip()]

    def _start_ticking(self):
        if self._ticking:
            return
        try:
            asyncio.get_running_loop()
        except RuntimeError:
            return  # driven by hand (tests)
        self._ticking = True
        clock = self.settings.clock

        def step():
            self.tick()
            clock.call_later(self.settings.tick, step)

        clock.call_later(self.settings.tick, step)
