// Reading an amount of gold typed into a bank dialog: the whole text must be decimal digits and the
// value must fit the 64-bit signed amount the bank messages carry.
#pragma once

#include <cstdint>
#include <string>

// The typed text as an amount into `amount`. False (and `amount` left at 0) for an empty text, any
// character other than '0'..'9', or a value above the largest 64-bit signed number.
bool readBankAmount(const std::string& text, int64_t& amount);
