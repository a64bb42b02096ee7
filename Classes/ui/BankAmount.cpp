/*
 * Parses a text of digits only into an int64, checking for overflow before each digit is added.
 */
#include "ui/BankAmount.h"

#include <limits>

bool readBankAmount(const std::string& text, int64_t& amount)
{
    amount = 0;
    if (text.empty()) {
        return false;
    }
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const int digit = c - '0';
        // Example: 922337203685477580 followed by the digit 8 fails, while the digit 7 gives the
        // largest value.
        if (value > (kLargest - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    amount = value;
    return true;
}
