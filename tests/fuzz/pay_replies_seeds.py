#!/usr/bin/python3
"""Seeds for fuzz_pay_replies: one well-formed input per reader (the payment replies, the SDK's reply
and the server list), behind its selector byte."""
import json
import os
import sys

folder = sys.argv[1]
channel = {"id": 3, "name": "card", "provider": "OFPAY", "exchangeRatio": 0.1, "exchangeMinFee": 100,
           "needTotalFee": True, "notice": "n", "customFeeEnable": True,
           "customFee": [{"id": 1, "name": "f", "options": [10, 20]}], "customInputEnable": True,
           "customInput": [{"name": "card_no", "display": "d", "type": "text", "required": True}]}
order = {"order_no": "O1", "trade_no": "T1", "app_id": 7251, "total_fee": 100, "rch_exchange_ratio": 0.1,
         "rch_method_provider": "ALIPAYMOBILE", "status": 39, "generate_time": "20260101120000",
         "rch_auto_convert": True}
seeds = {
    "config": (0, json.dumps([channel, 5, {}])),
    "orders": (1, json.dumps({"orders": [order, order], "total_count": 2})),
    "created": (2, json.dumps({"order_no": "O1", "trade_no": "T1", "total_fee": 1999, "spurl": "sms:1"})),
    "cashier": (3, json.dumps({"result": "SUCCESS", "message": "", "pay_way": "OFPAY", "total_fee": 100})),
    "url": (4, "reedPay://pay-result?resultStatus=9000&memo=ok%20done"),
    "base64": (5, "QUJD%2BZGVm%3D"),
    "server-list": (7, json.dumps({"APK_2015": "http://h/a.apk", "IPA_2015": "http://h/a.ipa",
                                   "APK_VERSION_2015": 3, "IPA_VERSION_2015": 4})),
    "sdk-reply": (8, json.dumps({"resultStatus": "9000", "memo": "ok", "result": "success=true"})),
}
for name, (selector, text) in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes([selector]) + text.encode("utf-8"))
