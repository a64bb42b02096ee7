// Amounts typed into the bank dialogs: only a whole string of digits that fits the 64-bit wire value
// is an amount.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/BankAmount.h"

namespace {

TEST(BankAmount, OnlyAWholeDigitStringWithinSixtyFourBitsIsAnAmount)
{
    struct Case {
        std::string text;
        bool accepted;
        int64_t amount;
    };
    const Case cases[] = {
        {"100000", true, 100000},
        {"0", true, 0},
        {"000120", true, 120},
        {"4294977296", true, 4294977296LL},  // past 32 bits
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},  // one past the wire's largest value
        {"18446744073709551616", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"12ab", false, 0},
        {"abc", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"1e5", false, 0},
        {"１２", false, 0},  // full-width digits are not digits here
    };
    for (const Case& c : cases) {
        int64_t amount = -1;
        EXPECT_EQ(readBankAmount(c.text, amount), c.accepted) << c.text;
        EXPECT_EQ(amount, c.amount) << c.text;
    }
}

}  // namespace
