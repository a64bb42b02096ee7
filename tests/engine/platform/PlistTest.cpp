/*
 * Checks FileUtils' property-list reading and writing against files made by Python's plistlib. XML
 * and binary samples must read into the expected values, and broken, truncated or mismatched input
 * must read as empty. Keys holding NUL must be refused with a log line. A written map must read
 * back, load in plistlib, and leave no stray files. Each test takes the FileUtils singleton in
 * SetUp and destroys it in TearDown, so no state carries over.
 */
#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "base/Base64.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

using reef::FileUtils;
using reef::Value;
using reef::ValueMap;
using reef::ValueVector;
using Type = reef::Value::Type;
using namespace reef::test;

namespace {

class PlistTest : public ::testing::Test {
protected:
    void SetUp() override { fu = FileUtils::getInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Checks the map read from the sample that plistlib wrote.
    static void expectSample(const ValueMap& map)
    {
        // ASSERT returns only from this helper, not from the calling test; an empty map means the
        // read failed entirely.
        ASSERT_FALSE(map.empty());
        EXPECT_EQ(map.at("real"), Value(1.25));
        EXPECT_EQ(map.at("int"), Value(42));
        EXPECT_EQ(map.at("neg"), Value(-7));
        EXPECT_EQ(map.at("big"), Value(5));  // 2^33 + 5 keeps its low 32 bits
        EXPECT_EQ(map.at("yes"), Value(true));
        EXPECT_EQ(map.at("no"), Value(false));
        EXPECT_EQ(map.at("text"), Value("h\xc3\xa9llo \xe9\xb1\xbc"));
        // Data and dates have no value kind: they vanish.
        EXPECT_EQ(map.count("blob"), 0u);
        EXPECT_EQ(map.count("when"), 0u);
        const ValueMap& nested = map.at("nested").asValueMap();
        EXPECT_EQ(nested.at("empty"), Value(ValueMap()));
        const ValueVector expectedList = {Value(1), Value("two"),
                                          Value(ValueVector{Value(3.5), Value(ValueMap{{"deep", Value(true)}})})};
        EXPECT_EQ(nested.at("list"), Value(expectedList));
        // The eight keys are real, int, neg, big, yes, no, text and nested; blob and when do not
        // count.
        EXPECT_EQ(map.size(), 8u);
    }

    FileUtils* fu = nullptr;
};

}  // namespace

TEST_F(PlistTest, ReadsXmlAndBinaryPlistsWrittenByPlistlib)
{
    for (const char* name : {"sample.xml.plist", "sample.bin.plist"}) {
        SCOPED_TRACE(name);
        expectSample(fu->getValueMapFromFile(fixturesDir() + name));
        const std::string bytes = readFile(fixturesDir() + name);
        expectSample(fu->getValueMapFromData(bytes.data(), static_cast<int>(bytes.size())));
    }
    EXPECT_EQ(fu->getValueVectorFromFile(fixturesDir() + "array.plist"),
              (ValueVector{Value(1), Value("a"), Value(ValueMap{{"k", Value(2.5)}})}));
}

TEST_F(PlistTest, UnreadableOrMismatchedInputGivesEmptyResults)
{
    EXPECT_TRUE(fu->getValueMapFromFile(fixturesDir() + "data_only.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile(fixturesDir() + "missing.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    // The top-level object must match the call: an array file read as a map, or a dictionary file
    // read as a vector, gives an empty result.
    EXPECT_TRUE(fu->getValueMapFromFile(fixturesDir() + "array.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile(fixturesDir() + "sample.xml.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile(fixturesDir()).empty());

    std::string bytes = readFile(fixturesDir() + "sample.bin.plist");
    const std::string junk = "not a property list";
    EXPECT_TRUE(fu->getValueMapFromData(junk.data(), static_cast<int>(junk.size())).empty());
    // Neither a zero size nor a null pointer with a nonzero size may be read.
    EXPECT_TRUE(fu->getValueMapFromData(bytes.data(), 0).empty());
    EXPECT_TRUE(fu->getValueMapFromData(nullptr, 10).empty());
    // Binary input cut to half its length or to nine bytes, and XML cut in half below, must give
    // an empty map rather than a partial one.
    for (size_t cut : {bytes.size() / 2, size_t(9)}) {
        EXPECT_TRUE(fu->getValueMapFromData(bytes.data(), static_cast<int>(cut)).empty()) << cut;
    }
    const std::string xml = readFile(fixturesDir() + "sample.xml.plist");
    EXPECT_TRUE(fu->getValueMapFromData(xml.data(), static_cast<int>(xml.size() / 2)).empty());
}

// The property-list library stops the process when it reads such a key: the file reads as empty instead.
TEST_F(PlistTest, BinaryKeysHoldingNulReadAsAnEmptyMapWithALogLine)
{
    // Static so the capture-free lambda below can append to it; cleared because a static keeps its
    // contents if the test runs again in the same process.
    static std::vector<std::string> lines;
    lines.clear();
    reef::setLogSink([](const char* line) { lines.push_back(line); });
    // The 55-byte file of the report: one UTF-16 key "\u00e9\0x" with the value 1.
    const std::string encoded = "YnBsaXN0MDDRAQJjAOkAAAB4EAEICxIAAAAAAAABAQAAAAAAAAADAAAAAAAAAAAAAAAAAAAAFA==";
    unsigned char* decoded = nullptr;
    const unsigned int length = reef::base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                                   static_cast<unsigned int>(encoded.size()), &decoded);
    const std::string reported(reinterpret_cast<const char*>(decoded), length);
    free(decoded);
    ASSERT_EQ(reported.size(), 55u);
    writeFile(tempRoot() + "reported.plist", reported);
    for (const char* name : {"nul_key_ascii.plist", "nul_key_utf16.plist", "nul_key_nested.plist"}) {
        EXPECT_TRUE(fu->getValueMapFromFile(fixturesDir() + name).empty()) << name;
    }
    EXPECT_TRUE(fu->getValueMapFromFile(tempRoot() + "reported.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromData(reported.data(), static_cast<int>(reported.size())).empty());
    reef::setLogSink(nullptr);
    // Five reads are refused above: three fixtures, plus the reported file and its bytes. Each one
    // is expected to log exactly one line.
    EXPECT_EQ(lines.size(), 5u);
    // Keys without one still read.
    expectSample(fu->getValueMapFromFile(fixturesDir() + "sample.bin.plist"));
}

TEST_F(PlistTest, WrittenMapsRoundTripAndPlistlibReadsThem)
{
    ValueMap map;
    // Some of these entries must not come back: a byte, an int-keyed map, a null value, and a key
    // or string that is not valid UTF-8.
    map["f"] = Value(0.1f);
    map["d"] = Value(2.5);
    map["i"] = Value(-12);
    map["b"] = Value(true);
    map["s"] = Value("\xe9\xb1\xbc & <tag>");
    map["byte"] = Value(static_cast<unsigned char>(7));
    map["intkeys"] = Value(reef::ValueMapIntKey{{1, Value(1)}});
    map["none"] = Value();
    map["bad\xff"] = Value(1);
    map["badtext"] = Value("\xc3");
    ValueMap deep{{"leaf", Value(1)}};
    for (int level = 0; level < 20; ++level) {
        // Each pass wraps the previous map in a one-element vector under "in", giving 20 levels of
        // map and vector around {"leaf": 1}.
        deep = ValueMap{{"in", Value(ValueVector{Value(std::move(deep))})}};
    }
    map["deep"] = Value(deep);

    const std::string dir = tempRoot() + "written/";
    // Creates the folder (writeFile makes it) and gives it one known entry for the count below.
    writeFile(dir + "keep", "");
    const std::string path = dir + "out.plist";
    ASSERT_TRUE(fu->writeToFile(map, path));

    ValueMap back = fu->getValueMapFromFile(path);
    // A float comes back as the double the file stores.
    ASSERT_EQ(back.at("f").getType(), Type::DOUBLE);
    // Compared as float: 0.1f widened to a double is not the double 0.1, but it narrows back to
    // exactly 0.1f.
    EXPECT_EQ(back.at("f").asFloat(), 0.1f);
    EXPECT_EQ(back.at("d"), Value(2.5));
    EXPECT_EQ(back.at("i"), Value(-12));
    EXPECT_EQ(back.at("b"), Value(true));
    EXPECT_EQ(back.at("s"), map.at("s"));
    EXPECT_EQ(back.at("deep"), map.at("deep"));
    EXPECT_EQ(back.count("byte") + back.count("intkeys") + back.count("none"), 0u);
    EXPECT_EQ(back.count("bad\xff") + back.count("badtext"), 0u);  // not UTF-8: left out
    // Six of the eleven keys remain: f, d, i, b, s and deep.
    EXPECT_EQ(back.size(), 6u);

    const std::string check = "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                              "assert d['i']==-12 and d['b'] is True and d['s']=='\\u9c7c & <tag>', d; "
                              "assert 'byte' not in d";
    // A failed assert makes python3 exit nonzero, which run turns into false; the script is
    // double-quoted for the shell and the path single-quoted.
    EXPECT_TRUE(run("/usr/bin/python3 -c \"" + check + "\" '" + path + "'"));

    // Written through a temporary file and a rename: nothing else is left beside it.
    int entries = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
        // Names starting with '.' are skipped, which drops "." and "..", so the two counted are
        // "keep" and out.plist.
        entries += e->d_name[0] != '.';
    }
    closedir(d);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(fileMode(path), 0644);

    // A missing parent folder makes the write fail instead of being created.
    EXPECT_FALSE(fu->writeToFile(map, tempRoot() + "no/such/dir/out.plist"));
}
