/*
 * Checks two helpers from base/Utils.h: reading text as a double that keeps seven fractional
 * digits by cutting, not rounding (3.14159265 gives 3.1415926, where rounding would give
 * 3.1415927), and rounding an int up to the next power of two.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Utils.h"

TEST(UtilsTest, TruncatedAtofKeepsSevenDigitsAfterThePoint)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1.12345678", 1.1234567}, {"3.14159265", 3.1415926}, {"12", 12.0},       {"abc", 0.0},
        {"  -2.5e3", -2500.0},     {"", 0.0},                 {"7.", 7.0},        {".5", 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(reef::truncatedAtof(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(reef::truncatedAtof(nullptr), 0.0);
}

TEST(UtilsTest, TruncatedAtofReadsOnlyTheFirst255Characters)
{
    std::string longText(300, '1');
    // Of 300 ones only the first 255 are read, so the result must equal std::stod of 255 ones.
    EXPECT_DOUBLE_EQ(reef::truncatedAtof(longText.c_str()), std::stod(std::string(255, '1')));
}

TEST(UtilsTest, NextPowerOfTwo)
{
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {1000, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(reef::nextPowerOfTwo(c[0]), c[1]) << c[0];
    }
}
