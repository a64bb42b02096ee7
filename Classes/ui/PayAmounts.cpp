#include "ui/PayAmounts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kDefaultAmountCount = 7;
constexpr float kCentsPerYuan = 100.0f;
constexpr float kGoldPerCent = 100.0f;
// The largest float below 2^31 and the int32 minimum, both exact in float.
constexpr float kLargestGold = 2147483520.0f;
constexpr float kSmallestGold = -2147483648.0f;

}  // namespace

const PayAmountList DefaultPayAmounts = {kDefaultAmountCount, {1, 10, 20, 30, 50, 100, 300}};
PayAmountList PayAmountChoices = {kDefaultAmountCount, {1, 10, 20, 30, 50, 100, 300, 500, 1000, 2000, 5000, 10000}};

void PayAmountList::assign(const int32_t* values, int32_t valueCount)
{
    count = std::clamp(valueCount, 0, kPayAmountSlots);
    std::copy(values, values + count, amounts);
}

namespace {

// A float result as an int32, cut toward zero and held to the range (NaN: 0).
int32_t heldToInt(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(value, kSmallestGold, kLargestGold));
}

}  // namespace

int32_t goldOfAmount(int32_t yuan, float ratio)
{
    float gold = static_cast<float>(yuan);
    gold *= ratio;
    gold *= kCentsPerYuan;
    gold *= kGoldPerCent;
    return heldToInt(gold);
}

int32_t goldOfFen(int32_t fen, float ratio)
{
    float gold = static_cast<float>(fen);
    gold *= ratio;
    gold *= kGoldPerCent;
    return heldToInt(gold);
}

std::string goldText(int32_t yuan, float ratio)
{
    return std::to_string(goldOfAmount(yuan, ratio)) + "金币";
}
