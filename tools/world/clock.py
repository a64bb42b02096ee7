"""The world's clock: every timer of the local world asks it for the time and schedules on it.

Two kinds, one interface:
  - RealClock (the default): the monotonic clock of the machine, timers on the running event loop;
  - LockstepClock: game time, which stands still until the client's frames move it on (see
    lockstep.py): frame N is at N / FRAMES_PER_SECOND seconds, and advance_to() runs the timers that
    come due in time order, at their own time, before it returns.

A clock is called for the time, in seconds: `clock()`. `clock.call_later(delay, callback)` runs the
callback `delay` seconds from now, once; it returns a handle with cancel(). Callbacks run on the
world's event loop thread and must not block. Anything that waits in the world (a table's tick, a
heartbeat, a scripted delay or silence of a server) schedules a callback here instead of sleeping,
so that a lockstep run sees it at the same frame however loaded the machine is. The HTTP hosts
(download host, payment service) are other processes: the client counts each of their exchanges as
taking no game time in a lockstep run (it finishes them before its next frame), so their scripted
delays cost wall time only and change no frame.
"""

import asyncio
import heapq
import itertools
import time

# The client's frame rate under --fixed-step: one frame is this fraction of a second of game time.
FRAMES_PER_SECOND = 30


class RealClock:
    """The machine's monotonic clock; timers on the running asyncio loop."""

    def __call__(self):
        return time.monotonic()

    def call_later(self, delay, callback):
        return asyncio.get_running_loop().call_later(max(0.0, delay), callback)


class _Timer:
    __slots__ = ("callback", "cancelled")

    def __init__(self, callback):
        self.callback = callback
        self.cancelled = False

    def cancel(self):
        self.cancelled = True


class LockstepClock:
    """Game time moved on by advance_to() only; timers fire in (due time, order of scheduling)."""

    def __init__(self, start=0.0):
        self.now = start
        self._timers = []
        self._order = itertools.count()

    def __call__(self):
        return self.now

    def call_later(self, delay, callback):
        timer = _Timer(callback)
        heapq.heappush(self._timers, (self.now + max(0.0, delay), next(self._order), timer))
        return timer

    def advance_to(self, when):
        """Runs every timer due by `when` (also those that the callbacks schedule), then stands at
        `when`. Time never goes back."""
        while self._timers and self._timers[0][0] <= when:
            due, _, timer = heapq.heappop(self._timers)
            if not timer.cancelled:
                self.now = max(self.now, due)
                timer.callback()
        self.now = max(self.now, when)


REAL = RealClock()
