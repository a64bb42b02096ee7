"""The bank that both kinds of server keep for the logged-on player: query, deposit, withdraw, change
of the bank password, look-up of a transfer target and transfer. The login server and a room answer
with messages of their own; this module decides, they phrase the answer."""


WITHDRAW_TAX = 0    # per mille
TRANSFER_TAX = 10   # per mille
MINIMUM_TRANSFER = 100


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
