// The recharge amounts in yuan: the fixed default list and the list the amount picker shows, which
// the Alipay and phone-card screens fill before they open it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Slots of the picker's list; a channel may offer more card values than fit.
constexpr int kPayAmountSlots = 12;

struct PayAmountList {
    int32_t count = 0;
    int32_t amounts[kPayAmountSlots] = {};

    // Copies up to kPayAmountSlots values (yuan); the count is what fitted.
    void assign(const int32_t* values, int32_t valueCount);
};

// 1, 10, 20, 30, 50, 100, 300 yuan. Never written.
extern const PayAmountList DefaultPayAmounts;
// The picker's list: count 7 of 1, 10, 20, 30, 50, 100, 300, 500, 1000, 2000, 5000, 10000 at start.
extern PayAmountList PayAmountChoices;

// Gold bought by an amount in yuan at an exchange ratio: yuan x ratio x 100 x 100 in 32-bit float,
// cut toward zero; held to the int32 range, since the ratio comes from the pay service.
int32_t goldOfAmount(int32_t yuan, float ratio);
// Gold an order of total fee in fen bought: fen x ratio x 100 in 32-bit float, cut toward zero,
// held to the int32 range.
int32_t goldOfFen(int32_t fen, float ratio);
// "%d金币" of the gold of an amount.
std::string goldText(int32_t yuan, float ratio);
