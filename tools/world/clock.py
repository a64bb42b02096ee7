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
delays cost wall time only and change no frame. A lockstep clock can share its time with them in a
small file (LockstepClock's `share_path`); SharedClock reads it there, so that what such a process
stamps with a time (the payment service's orders) is the same in every run of a script.
"""

import asyncio
import heapq
import itertools
import os
import time

# The client's frame rate under --fixed-step: one frame is this fraction of a second of game time.
FRAMES_PER_SECOND = 30
# The width of the shared time's text: seconds with six decimals, right-aligned.
SHARED_WIDTH = 20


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

    def __init__(self, start=0.0, share_path=None):
        """`share_path`: a file that holds the clock's time for the world's other processes
        (SharedClock), rewritten in place whenever the time moves on."""
        self.now = start
        self._timers = []
        self._order = itertools.count()
        self._shared = None
        if share_path:
            self._shared = os.open(share_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o600)
            self._share()

    def _share(self):
        # Always the same width, so that the file never holds the tail of a longer time.
        os.pwrite(self._shared, b"%*.6f\n" % (SHARED_WIDTH, self.now), 0)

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
        if self._shared is not None:
            self._share()


class SharedClock:
    """The time of a LockstepClock in another process, read from the file it shares (0 until that
    file is there). It only tells the time: it runs no timers. In a lockstep run the time stands
    still while the client waits for an HTTP exchange, so a reply sees one time throughout."""

    def __init__(self, path):
        self.path = path

    def __call__(self):
        try:
            with open(self.path, "rb") as f:
                text = f.read()
        except FileNotFoundError:
            return 0.0
        return float(text) if text.strip() else 0.0


REAL = RealClock()
