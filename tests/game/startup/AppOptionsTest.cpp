// The client's command line: every option off by default, values checked, one URL at most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppOptions.h"

namespace {

// Puts the program name in front as argv[0]; args is a copy owned by this call, so the char
// pointers into its strings stay valid while AppOptions::parse runs.
bool parse(std::vector<std::string> args, AppOptions& options, std::string& error)
{
    args.insert(args.begin(), "fishclient");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    return AppOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(AppOptions, OptionsParseOrSayWhatIsWrong)
{
    // error holds the exact message expected, or "" when the arguments must parse; frames,
    // screenshotFrame and url are compared only then.
    struct Case {
        std::vector<std::string> args;
        const char* error;  // "" = parses
        unsigned frames;
        unsigned screenshotFrame;
        const char* url;
    };
    // With --screenshot, --frames alone also sets the screenshot frame (300, 300), an explicit
    // --screenshot-frame wins (20), and one past the last frame is refused (31 of 30); a bare
    // argument is taken as the URL.
    const Case cases[] = {
        {{}, "", 0, 0, ""},
        {{"--headless", "--frames", "300", "--screenshot", "f.png"}, "", 300, 300, ""},
        {{"--screenshot", "f.png", "--screenshot-frame", "20"}, "", 0, 20, ""},
        {{"--frames", "30", "--screenshot", "f.png", "--screenshot-frame", "20"}, "", 30, 20, ""},
        {{"reedPay://safepay/?resultStatus=9000"}, "", 0, 0, "reedPay://safepay/?resultStatus=9000"},
        {{"--screenshot", "f.png"}, "--screenshot needs --frames or --screenshot-frame", 0, 0, ""},
        {{"--frames", "30", "--screenshot", "f", "--screenshot-frame", "31"}, "--screenshot-frame is after the last frame",
         0, 0, ""},
        {{"--frames", "0"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", "-5"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", "12x"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", "99999999999"}, "--frames needs a positive whole number", 0, 0, ""},
        // A minus sign after blanks is refused too: read as unsigned, these would wrap to 1, 30 and
        // 65535 and be taken.
        {{"--frames", " -18446744073709551615"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", "\t-18446744073709551586"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", " -1"}, "--frames needs a positive whole number", 0, 0, ""},
        {{"--frames", " +30"}, "", 30, 0, ""},
        {{"--screenshot-frame", " -18446744073709551615"}, "--screenshot-frame needs a positive whole number", 0, 0,
         ""},
        {{"--fixed-step", "--script", "s", "--lockstep", " -18446744073709486081"}, "--lockstep needs a port number", 0,
         0, ""},
        {{"--frames"}, "--frames needs a value", 0, 0, ""},
        {{"--script"}, "--script needs a value", 0, 0, ""},
        {{"--fast"}, "unknown option --fast", 0, 0, ""},
        {{"reedPay://a", "reedPay://b"}, "only one URL may be given", 0, 0, ""},
        {{"--fixed-step", "--script", "s", "--lockstep", "4100"}, "", 0, 0, ""},
        {{"--script", "s", "--lockstep", "4100"}, "--lockstep needs --fixed-step and --script", 0, 0, ""},
        {{"--fixed-step", "--lockstep", "4100"}, "--lockstep needs --fixed-step and --script", 0, 0, ""},
        {{"--fixed-step", "--script", "s", "--lockstep", "65536"}, "--lockstep needs a port number", 0, 0, ""},
        {{"--fixed-step", "--script", "s", "--lockstep", "0"}, "--lockstep needs a port number", 0, 0, ""},
        {{"--headless", "--headless-scale", "0.5"}, "", 0, 0, ""},
        {{"--headless-scale", "0.5"}, "--headless-scale needs --headless", 0, 0, ""},
        {{"--headless", "--headless-scale", "0.0"}, "--headless-scale needs a number from 0.25 to 1", 0, 0, ""},
        {{"--headless", "--headless-scale", "0.1"}, "--headless-scale needs a number from 0.25 to 1", 0, 0, ""},
        {{"--headless", "--headless-scale", "1.5"}, "--headless-scale needs a number from 0.25 to 1", 0, 0, ""},
        {{"--headless", "--headless-scale", "nan"}, "--headless-scale needs a number from 0.25 to 1", 0, 0, ""},
        {{"--headless", "--headless-scale", "half"}, "--headless-scale needs a number from 0.25 to 1", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // On a failure the arguments of that case are printed.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        AppOptions options;
        std::string error;
        // parse succeeds exactly when no error is expected, and the error text must match, staying
        // empty on success.
        EXPECT_EQ(parse(c.args, options, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        if (*c.error == '\0') {
            EXPECT_EQ(options.frames, c.frames);
            EXPECT_EQ(options.screenshotFrame, c.screenshotFrame);
            EXPECT_EQ(options.url, c.url);
        }
    }
    // The fields the table does not compare, checked on a default-constructed AppOptions.
    AppOptions defaults;
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.fixedStep);
    EXPECT_TRUE(defaults.scriptPath.empty());
    EXPECT_EQ(defaults.lockstepPort, 0);
    // The default scale is 1, the top of the 0.25 to 1 range --headless-scale accepts.
    EXPECT_EQ(defaults.headlessScale, 1.0f);
}

TEST(AppOptions, HttpTimeoutIsWholeSecondsFromOneToADay)
{
    struct Case {
        const char* text;
        bool parses;
        int seconds;
    };
    // Whole seconds from 1 to 86400: fractions, units, an empty text, zero and values past a day
    // are refused; leading blanks are accepted but trailing ones are not.
    const Case cases[] = {
        {"3", true, 3},      {"60", true, 60},  {"86400", true, 86400}, {"86401", false, 0}, {"0", false, 0},
        {"-5", false, 0},    {"2.5", false, 0}, {"5s", false, 0},       {"", false, 0},
        {"99999999999999999999", false, 0},
        // Read as the login port and the frame count are: leading blanks and a plus sign are taken.
        {" 5", true, 5},     {"+5", true, 5},   {" -5", false, 0},      {"5 ", false, 0},
        // A minus sign after blanks, whose number unsigned arithmetic would wrap into the range (to
        // 30, 1 and 86400 s).
        {" -18446744073709551586", false, 0}, {"  -18446744073709551615", false, 0},
        {"\n-18446744073709465216", false, 0}, {" -0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 0, and each refused text must leave 0 behind.
        int seconds = 0;
        EXPECT_EQ(AppOptions::parseHttpTimeout(c.text, seconds), c.parses);
        EXPECT_EQ(seconds, c.seconds);
    }
}

}  // namespace
