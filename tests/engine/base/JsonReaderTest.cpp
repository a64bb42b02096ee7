/*
 * Checks JsonReader::parse, which reads a string into a rapidjson document under a nesting-depth
 * cap held as a global setting. Input at or below the cap parses, while input that is deeper or
 * malformed fails and leaves the document null. The last test changes the cap, so it has to
 * restore the default for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/JsonReader.h"

namespace {

using reef::JsonReader;

// Builds levels copies of open followed by levels copies of close; for example, nested(2, "[",
// "]") is "[[]]".
std::string nested(int levels, const char* open, const char* close)
{
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonReaderTest, ParsesUpToTheDepthCapAndRefusesDeeper)
{
    const int cap = JsonReader::kDefaultMaxDepth;
    ASSERT_EQ(JsonReader::getMaxDepth(), cap);
    struct Case {
        std::string text;
        bool parses;
    };
    // Each "{\"k\":[" unit opens two levels, an object and an array, so cap/2 units reach the cap
    // when it is even; in the third and fourth cases the outer object adds one level to the arrays
    // inside it.
    const Case cases[] = {
        {nested(cap, "[", "]"), true},
        {nested(cap + 1, "[", "]"), false},
        {"{\"a\":" + nested(cap - 1, "[", "]") + "}", true},
        {"{\"a\":" + nested(cap, "[", "]") + "}", false},
        {nested(cap / 2, "{\"k\":[", "]}"), true},
        {nested(cap / 2 + 1, "{\"k\":[", "]}"), false},
        // Brackets inside strings are text, not levels.
        {"[\"" + std::string(1000, '[') + "\"]", true},
        // Siblings do not add up: depth, not count, is capped.
        {"[" + nested(cap - 1, "[", "]") + "," + nested(cap - 1, "[", "]") + "]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        rapidjson::Document document;
        // The document starts as an object so that the test shows a failed parse resetting it to
        // null rather than leaving it untouched.
        document.SetObject();
        EXPECT_EQ(JsonReader::parse(c.text, &document), c.parses);
        EXPECT_EQ(document.IsNull(), !c.parses);
    }
}

TEST(JsonReaderTest, RefusesWhatIsNotOneJsonValue)
{
    // The last body is a megabyte of open brackets, far past the cap and never closed.
    const std::string bodies[] = {"", "   ", "[1,2", "{\"a\":1} x", "{\"a\":}",
                                  std::string(1 << 20, '[')};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 40));
        rapidjson::Document document;
        document.SetArray();
        EXPECT_FALSE(JsonReader::parse(body, &document));
        EXPECT_TRUE(document.IsNull());
    }
    rapidjson::Document document;
    ASSERT_TRUE(JsonReader::parse(std::string("{\"a\":[1,2.5,\"x\",true,null],\"b\":{}}"), &document));
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["a"].Size(), 5u);
    EXPECT_EQ(document["a"][1].GetDouble(), 2.5);
}

TEST(JsonReaderTest, TheCapIsASetting)
{
    JsonReader::setMaxDepth(2);
    rapidjson::Document document;
    EXPECT_TRUE(JsonReader::parse(std::string("[[1]]"), &document));
    EXPECT_FALSE(JsonReader::parse(std::string("[[[1]]]"), &document));
    JsonReader::setMaxDepth(200);
    EXPECT_TRUE(JsonReader::parse(nested(200, "[", "]"), &document));
    // The checks above use EXPECT rather than ASSERT, so this reset still runs when one of them
    // fails.
    JsonReader::setMaxDepth(JsonReader::kDefaultMaxDepth);
}

}  // namespace
