"""The bank that both kinds of server keep for the logged-on player: query, deposit, withdraw, change
of the bank password, look-up of a transfer target and transfer. The login server and a room answer
with messages of their own; this module decides, they phrase the answer. A request may be carried out
and its answer lost or sent late (AnswerFaults), as the client meets it when a link stalls."""

import logging
import math

log = logging.getLogger("world")

WITHDRAW_TAX = 0    # per mille
TRANSFER_TAX = 10   # per mille
# The least a transfer may move: the client's transfer dialog sends nothing below it, and the bank's
# figures (the rate line "最低转账:N") tell the player so.
MINIMUM_TRANSFER = 100000


class Outcome:
    """What a bank request came to: kind is "info", "success", "changed", "target" or "failure"."""

    def __init__(self, kind, text="", target=None):
        self.kind = kind
        self.text = text
        self.target = target


def handle(store, account, sub, fields):
    """Applies one bank request (already checked against its layout) for `account`."""
    if sub == 404:
        return Outcome("info")
    if sub == 400:
        amount = fields["amount"]
        if amount <= 0 or amount > account.score:
            return Outcome("failure", "存入金额无效")
        account.score -= amount
        account.insure += amount
        return Outcome("success", "存入成功")
    if sub == 401:
        amount = fields["amount"]
        if fields["password"] != account.bank_password:
            return Outcome("failure", "银行密码错误")
        if amount <= 0 or amount > account.insure:
            return Outcome("failure", "取出金额无效")
        tax = amount * WITHDRAW_TAX // 1000
        account.insure -= amount
        account.score += amount - tax
        return Outcome("success", "取出成功")
    if sub == 102:
        if fields["old password"] != account.bank_password:
            return Outcome("failure", "原银行密码错误")
        account.bank_password = fields["new password"]
        return Outcome("changed", "银行密码已修改")
    if sub == 407:
        target = _target(store, fields["game id"])
        if target is None:
            return Outcome("failure", "用户不存在")
        return Outcome("target", target=target)
    if sub == 402:
        amount = fields["amount"]
        target = _target(store, fields["game id"])
        if fields["password"] != account.bank_password:
            return Outcome("failure", "银行密码错误")
        if target is None or target is account:
            return Outcome("failure", "用户不存在")
        if amount < MINIMUM_TRANSFER or amount > account.insure:
            return Outcome("failure", "转账金额无效")
        tax = amount * TRANSFER_TAX // 1000
        account.insure -= amount
        target.insure += amount - tax
        return Outcome("success", "转账成功", target=target)
    return Outcome("failure", "未知请求")


def _target(store, text):
    text = text.strip()
    if not text.isdigit():
        return None
    return store.by_game_id(int(text))


def balances(account, outcome):
    """The figures a bank log line ends with: the player's carried and banked gold, and a transfer's
    receiver's bank after it."""
    text = "carried %d, bank %d" % (account.score, account.insure)
    if outcome.kind == "success" and outcome.target is not None:
        text += "; game id %d bank %d" % (outcome.target.game_id, outcome.target.insure)
    return text


def info_fields(account):
    return (WITHDRAW_TAX, TRANSFER_TAX, account.score, account.insure, MINIMUM_TRANSFER)


class AnswerFaults:
    """Bank requests that are carried out as any other but answered otherwise: "lost" (the answer is never
    sent) or "late" (it is sent so many seconds after the request). Each fault holds for the next N
    requests of its sub command, in the order the faults were added."""

    KINDS = ("lost", "late")

    def __init__(self):
        self._faults = {}  # sub -> [[kind, seconds, requests left], ...]

    def add(self, sub, kind, count=1, seconds=0.0):
        if kind not in self.KINDS:
            raise ValueError("bank answer fault: unknown kind %r" % kind)
        if isinstance(seconds, bool) or not isinstance(seconds, (int, float)) or not math.isfinite(seconds) \
                or seconds < 0:
            raise ValueError("bank answer fault %s: %r is not a finite number of seconds" % (kind, seconds))
        if count > 0:
            self._faults.setdefault(int(sub), []).append([kind, float(seconds), int(count)])

    def take(self, sub):
        """The fault for the next request of `sub` (one request fewer for it): None, ("lost", 0.0) or
        ("late", seconds)."""
        faults = self._faults.get(sub, [])
        while faults and faults[0][2] <= 0:
            faults.pop(0)
        if not faults:
            return None
        faults[0][2] -= 1
        return faults[0][0], faults[0][1]


def answer(session, clock, faults, sub, send):
    """Sends the answer to a bank request of `sub` (the callable `send`) at once, or as `faults` say:
    never, or on `clock` so many seconds later, on the same link if it is still open."""
    fault = faults.take(sub) if faults is not None else None
    if fault is None:
        send()
        return
    kind, seconds = fault
    if kind == "lost":
        log.info("%s bank %d: carried out, answer lost", session.tag(), sub)
        return
    log.info("%s bank %d: answer held back for %g s", session.tag(), sub, seconds)

    def late():
        if session.closed:
            log.info("%s bank %d: the late answer finds the link closed", session.tag(), sub)
            return
        log.info("%s bank %d: late answer sent", session.tag(), sub)
        send()

    clock.call_later(seconds, late)
