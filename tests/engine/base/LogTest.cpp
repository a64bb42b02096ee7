/*
 * Checks that reef::log ends each message with a newline and cuts a 20000-character message to
 * 16381 characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"

TEST(LogTest, WritesOneLineCutAtTheLimit)
{
    const std::string longText(20000, 'x');
    testing::internal::CaptureStdout();
    reef::log("%s", longText.c_str());
    reef::log("short %d", 7);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(16381, 'x') + "\n" + "short 7\n");
}
