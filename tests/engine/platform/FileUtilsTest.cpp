/*
 * Runs the FileUtils singleton against real files under the test's temporary root. It covers
 * search path and resolution lists, lookup order, the lookup cache, the list of missing names,
 * alias dictionaries, whole-file reads, the relative-path check, changes kept inside the writable
 * folder, opening files for writing and reading zip members. SetUp and TearDown both destroy the
 * singleton, so search paths, cached answers and missing names never carry over between tests.
 * TearDown also restores the process-wide zip output cap and leaves an empty resource folder and
 * no writable folder behind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"

using reef::Data;
using reef::FileUtils;
using reef::Value;
using reef::ValueMap;
using namespace reef::test;

namespace {

using Paths = std::vector<std::string>;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroyed before getInstance so that no search path, cached answer or missing name from
        // another test is seen.
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        ASSERT_NE(fu, nullptr);
        writable = fu->getWritablePath();
    }
    void TearDown() override
    {
        FileUtils::destroyInstance();
        // The cap is process-wide, and one test lowers it to 1000 bytes.
        reef::ZipUtils::setMaxOutputSize(reef::ZipUtils::kDefaultMaxOutputBytes);
        removeTree(resourceDir());
        // Recreated empty because the tests write into the resource folder directly.
        mkdir(resourceDir().c_str(), 0755);
        removeTree(writable);
    }

    FileUtils* fu = nullptr;
    std::string writable;
};

}  // namespace

TEST_F(FileUtilsTest, FreshInstanceSearchesOnlyTheResourceRoot)
{
    // A fresh instance searches only "", the resource root itself, and has no resolution folders.
    EXPECT_EQ(fu->getSearchPaths(), Paths{""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), Paths{""});
    writeFile(resourceDir() + "a.png", "png");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), resourceDir() + "a.png");
    EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
    // An empty name gives an empty path, not the resource folder.
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    EXPECT_EQ(writable, tempRoot() + "data/reef2d/Documents/");
}

TEST_F(FileUtilsTest, SearchPathAndResolutionListsAreNormalised)
{
    struct Case {
        Paths given;
        Paths searchPaths;
        Paths resolutions;
    };
    // Each entry gets a trailing "/". A "" is appended at the end unless the list already has one,
    // which then stays where it was given, so {"", "res"} becomes {"", "res/"}. An empty list
    // becomes {""}.
    const Case cases[] = {
        {{"/var/x/upd", "res"}, {"/var/x/upd/", "res/", ""}, {"/var/x/upd/", "res/", ""}},
        {{"", "res"}, {"", "res/"}, {"", "res/"}},
        {{"hd"}, {"hd/", ""}, {"hd/", ""}},
        {{}, {""}, {""}},
    };
    for (const auto& c : cases) {
        fu->setSearchPaths(c.given);
        EXPECT_EQ(fu->getSearchPaths(), c.searchPaths);
        fu->setSearchResolutionsOrder(c.given);
        EXPECT_EQ(fu->getSearchResolutionsOrder(), c.resolutions);
    }
    // The true flag puts "sd/" first; without it, "ld/" goes last, after the "" left by the
    // empty-list case.
    fu->addSearchResolutionsOrder("sd", true);
    fu->addSearchResolutionsOrder("ld/");
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (Paths{"sd/", "", "ld/"}));
}

TEST_F(FileUtilsTest, TrialOrderIsSearchPathOuterResolutionInner)
{
    const std::string a = tempRoot() + "A/";
    const std::string b = tempRoot() + "B/";
    fu->setSearchPaths({a, b});
    fu->setSearchResolutionsOrder({"r1", "r2"});
    // Resolution folders sit below the name's own folder.
    const Paths candidates = {a + "ui/r1/x.png", a + "ui/r2/x.png", b + "ui/r1/x.png", b + "ui/r2/x.png",
                              b + "ui/x.png", resourceDir() + "ui/r1/x.png"};
    for (const auto& path : candidates) {
        writeFile(path, "x");
    }
    // Each round purges the cache and deletes the winner, so the next candidate must win. Search
    // paths are tried in order, and within each one the resolutions are tried in order. The
    // appended "" makes the bare name the last try in each search path and makes the resource root
    // the last search path. A's bare name was never written, so it does not appear.
    for (const auto& expected : candidates) {
        fu->purgeCachedEntries();
        EXPECT_EQ(fu->fullPathForFilename("ui/x.png"), expected);
        unlink(expected.c_str());
    }
    removeTree(a);
    removeTree(b);
}

TEST_F(FileUtilsTest, AnswersComeFromTheCacheUntilPurged)
{
    writeFile(resourceDir() + "hd/c.png", "hd");
    writeFile(resourceDir() + "c.png", "sd");
    // This first answer goes into the cache.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), resourceDir() + "c.png");

    fu->addSearchResolutionsOrder("hd", true);
    // Adding a resolution does not purge the cache, so hd/c.png is not seen yet.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), resourceDir() + "c.png");
    unlink((resourceDir() + "c.png").c_str());
    // The cached path comes back even after its file is deleted; the answer is not checked against
    // the disk again.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), resourceDir() + "c.png");

    fu->purgeCachedEntries();
    // After the purge, the hd resolution is tried before the bare name.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), resourceDir() + "hd/c.png");
    unlink((resourceDir() + "hd/c.png").c_str());
    // setSearchPaths also drops the cached hd answer, so with both files gone the lookup finds
    // nothing.
    fu->setSearchPaths({});
    EXPECT_EQ(fu->fullPathForFilename("c.png"), "");
}

TEST_F(FileUtilsTest, NamesFoundUnderNoSearchPathAreListedOnceInOrder)
{
    writeFile(resourceDir() + "game/vesk/here.png", "png");
    // Relative names are looked up under ui/ and game/; only game/vesk/here.png exists.
    fu->setSearchPaths({"ui", "game"});
    const std::string ghost = tempRoot() + "absolute/ghost.png";
    struct Ask {
        std::string name;
        bool found;
    } asks[] = {
        {"vesk/gone (1).start", false}, {"vesk/here.png", true}, {"", false},
        {ghost, true},  // an absolute name is answered as it stands, never searched
        {"vesk/also gone.mp3", false},  {"vesk/gone (1).start", false},
    };
    // Each miss is recorded once, in first-miss order. The repeated "gone (1).start" adds nothing,
    // and neither the empty name nor the absolute name is recorded. A failed isFileExist records
    // its name as well.
    for (const Ask& ask : asks) {
        EXPECT_EQ(fu->fullPathForFilename(ask.name).empty(), !ask.found) << ask.name;
    }
    EXPECT_FALSE(fu->isFileExist("vesk/probe.plist"));
    EXPECT_EQ(fu->getMissingFilenames(), (Paths{"vesk/gone (1).start", "vesk/also gone.mp3", "vesk/probe.plist"}));

    fu->clearMissingFilenames();
    EXPECT_TRUE(fu->getMissingFilenames().empty());
    EXPECT_EQ(fu->fullPathForFilename("vesk/gone (1).start"), "");
    EXPECT_EQ(fu->getMissingFilenames(), Paths{"vesk/gone (1).start"});

    // The list keeps the first 4096 names and then stops growing.
    for (int i = 0; i < 5000; ++i) {
        // After clearing, one name is already listed. The next 4095 misses, many/0 to many/4094,
        // fill the 4096 places, and the rest are dropped.
        fu->fullPathForFilename("many/" + std::to_string(i));
    }
    const Paths kept = fu->getMissingFilenames();
    ASSERT_EQ(kept.size(), 4096u);
    EXPECT_EQ(kept.back(), "many/4094");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndRelativeFiles)
{
    const std::string ghost = tempRoot() + "no/such/file.png";
    // An absolute name comes back unchanged whether or not the file exists; isFileExist then
    // checks the disk.
    EXPECT_EQ(fu->fullPathForFilename(ghost), ghost);
    EXPECT_FALSE(fu->isFileExist(ghost));
    writeFile(ghost, "now");
    EXPECT_TRUE(fu->isFileExist(ghost));
    // A relative name is searched in the search paths, not next to the absolute file written
    // above.
    EXPECT_FALSE(fu->isFileExist("file.png"));

    // The folder of the relative file is put in front of the name.
    EXPECT_EQ(fu->fullPathFromRelativeFile("b.png", "dir/a.plist"), "dir/b.png");
    fu->setFilenameLookupDictionary(ValueMap{{"b.png", Value("c.png")}});
    // The lookup dictionary maps b.png to c.png, and a.plist has no folder to add.
    EXPECT_EQ(fu->fullPathFromRelativeFile("b.png", "a.plist"), "c.png");
    // Only a leading "/" makes a path absolute.
    EXPECT_TRUE(fu->isAbsolutePath("/x"));
    EXPECT_FALSE(fu->isAbsolutePath(""));
    EXPECT_FALSE(fu->isAbsolutePath("x/"));
}

TEST_F(FileUtilsTest, AliasDictionaryFromAPlistMadeByPlistlib)
{
    writeFile(resourceDir() + "real.png", "r");
    writeFile(resourceDir() + "lookup_v1.plist", readFile(fixturesDir() + "lookup_v1.plist"));
    writeFile(resourceDir() + "lookup_v2.plist", readFile(fixturesDir() + "lookup_v2.plist"));
    // alias.png has no file of its own and there is no dictionary yet, so this is a miss.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), "");

    fu->loadFilenameLookupDictionaryFromFile("lookup_v1.plist");
    // The dictionary empties the cache, so the earlier miss does not stick.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), resourceDir() + "real.png");

    // Version 2 is not understood: the version 1 dictionary stays.
    fu->loadFilenameLookupDictionaryFromFile("lookup_v2.plist");
    fu->purgeCachedEntries();
    // Purging first shows the answer comes from the kept version 1 dictionary, not from a cached
    // entry.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), resourceDir() + "real.png");
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    // A missing dictionary file also leaves the loaded dictionary in place.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), resourceDir() + "real.png");
}

TEST_F(FileUtilsTest, WholeFileReads)
{
    writeFile(resourceDir() + "zero.txt", std::string("ab\0cd", 5));
    writeFile(resourceDir() + "empty.txt", "");
    mkdir((resourceDir() + "folder").c_str(), 0755);

    // The string read stops at the first NUL byte, while Data keeps all 5 bytes.
    EXPECT_EQ(fu->getStringFromFile("zero.txt"), "ab");
    Data data = fu->getDataFromFile("zero.txt");
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 5), std::string("ab\0cd", 5));

    // An empty file, a missing name, a folder and the empty name all read as an empty string and
    // as null Data.
    for (const char* name : {"empty.txt", "missing.txt", "folder", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fu->getStringFromFile(name), "");
        EXPECT_TRUE(fu->getDataFromFile(name).isNull());
    }
    // A directory opens as a stream but is not a file to read.
    EXPECT_TRUE(fu->getDataFromFile(resourceDir() + "folder").isNull());
    // /proc/self, a link to a directory, gives null Data the same way.
    EXPECT_TRUE(fu->getDataFromFile("/proc/self").isNull());

    ssize_t size = -1;
    // The buffer comes back for the caller to free with free(), and its size comes through the out
    // parameter.
    unsigned char* raw = fu->getFileData("zero.txt", "rb", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 5);
    free(raw);
    size = -1;
    EXPECT_EQ(fu->getFileData(resourceDir() + "folder", "rb", &size), nullptr);
    // A failed read sets the size to 0 rather than leaving the -1 set above.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu->getFileData("missing.txt", "rb", &size), nullptr);

    EXPECT_EQ(fu->getFileSize("zero.txt"), 5);
    // A relative name that is not found gives 0, but a missing absolute path gives -1.
    EXPECT_EQ(fu->getFileSize("missing.txt"), 0);
    EXPECT_EQ(fu->getFileSize(tempRoot() + "missing.txt"), -1);
}

TEST_F(FileUtilsTest, SafeRelativePathCheck)
{
    struct Case {
        std::string path;
        bool safe;
    };
    // An accepted path is non-empty and relative, has no backslash or NUL byte, and has no ".."
    // component. ".." inside a name, as in a..b, is allowed, and so is "./".
    const Case cases[] = {
        {"a.png", true},          {"ui/hd/a.png", true},  {"a..b/c", true},     {"./a", true},
        {"", false},              {"/etc/passwd", false}, {"..", false},        {"../a", false},
        {"a/../../b", false},     {"a/..", false},        {"a\\b", false},      {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::isSafeRelativePath(c.path), c.safe) << c.path;
    }
}

TEST_F(FileUtilsTest, DirectoryOperationsInsideTheWritableFolder)
{
    ASSERT_TRUE(fu->isDirectoryExist(writable));
    mkdir((writable + "a").c_str(), 0755);
    // Intermediate folders are created, a trailing "/" is accepted, and an existing folder counts
    // as success.
    EXPECT_TRUE(fu->createDirectory(writable + "a/b/c/"));
    EXPECT_TRUE(fu->isDirectoryExist(writable + "a/b/c"));
    EXPECT_TRUE(fu->createDirectory(writable + "a/b/c"));  // already there

    // A bare name is created relative to the working folder.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The working folder is changed only for this call and then restored, so later relative paths
    // are unaffected.
    ASSERT_EQ(chdir(writable.c_str()), 0);
    EXPECT_TRUE(fu->createDirectory("bare"));
    EXPECT_TRUE(fu->isDirectoryExist(writable + "bare"));
    ASSERT_EQ(chdir(previous), 0);

    writeFile(writable + "a/b/c/f.txt", "f");
    // Without the trailing "/", the removal is refused and the tree is left intact.
    EXPECT_FALSE(fu->removeDirectory(writable + "a"));  // no trailing "/"
    EXPECT_TRUE(fu->isFileExist(writable + "a/b/c/f.txt"));
    EXPECT_TRUE(fu->removeDirectory(writable + "a/"));
    EXPECT_FALSE(fu->isDirectoryExist(writable + "a"));

    mkdir((writable + "d").c_str(), 0755);
    writeFile(writable + "d/a", "1");
    writeFile(writable + "da", "2");
    // renameFile joins folder and name by plain concatenation, so with the folder "d/" it renames
    // d/a to d/b.
    EXPECT_TRUE(fu->renameFile(writable + "d/", "a", "b"));
    EXPECT_EQ(readFile(writable + "d/b"), "1");
    EXPECT_TRUE(fu->renameFile(writable + "d", "a", "b"));  // plain concatenation
    EXPECT_EQ(readFile(writable + "db"), "2");
    EXPECT_TRUE(fu->removeFile(writable + "db"));
    EXPECT_FALSE(fu->isFileExist(writable + "db"));
    // Removing a file that is already gone fails.
    EXPECT_FALSE(fu->removeFile(writable + "db"));
}

TEST_F(FileUtilsTest, ChangingOperationsRefuseTargetsOutsideTheWritableFolder)
{
    const std::string outside = tempRoot() + "outside/";
    writeFile(outside + "keep.txt", "keep");
    // A link inside the writable folder that points outside it.
    ASSERT_EQ(symlink(outside.c_str(), (writable + "link").c_str()), 0);

    // Each target lies outside the writable folder once resolved: empty, root, plain outside
    // paths, ".." escapes, a path through the link and a relative path. All three operations must
    // refuse each one.
    for (const std::string& dir : {std::string(), std::string("/"), outside, outside + "new/",
                                   writable + "../escape/", writable + "link/new/", writable + "x/../../y/",
                                   std::string("relative/")}) {
        SCOPED_TRACE(dir);
        EXPECT_FALSE(fu->createDirectory(dir));
        EXPECT_FALSE(fu->removeDirectory(dir));
        EXPECT_FALSE(fu->removeFile(dir));
    }
    EXPECT_FALSE(fu->isDirectoryExist(outside + "new"));
    EXPECT_FALSE(fu->isDirectoryExist(tempRoot() + "data/reef2d/escape"));
    EXPECT_FALSE(fu->removeDirectory(writable + "link/"));  // the walk would go through the link
    EXPECT_FALSE(fu->removeFile(outside + "keep.txt"));
    EXPECT_FALSE(fu->removeFile(writable + "link/keep.txt"));
    EXPECT_FALSE(fu->removeFile(writable + ".."));
    EXPECT_FALSE(fu->renameFile(outside, "keep.txt", "moved.txt"));
    // A rename is refused when either name leads outside, whether through the link or with "..".
    EXPECT_FALSE(fu->renameFile(writable, "link/keep.txt", "stolen.txt"));
    writeFile(writable + "mine.txt", "m");
    EXPECT_FALSE(fu->renameFile(writable, "mine.txt", "../mine.txt"));
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");

    // The link itself lies inside: removing it leaves its target alone.
    EXPECT_TRUE(fu->removeFile(writable + "link"));
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");
    removeTree(outside);
}

TEST_F(FileUtilsTest, FilesOpenedForWritingNeverGoThroughALinkOrASecondName)
{
    const std::string outside = tempRoot() + "outside/";
    writeFile(outside + "target.txt", "outside, untouched");
    writeFile(writable + "plain.temp", "kept");
    // Inside the writable folder: a link to an outside file, a second hard-link name of an inside
    // file, a FIFO and a folder, each with a .temp name.
    ASSERT_EQ(symlink((outside + "target.txt").c_str(), (writable + "link.temp").c_str()), 0);
    writeFile(writable + "other.txt", "other");
    ASSERT_EQ(link((writable + "other.txt").c_str(), (writable + "second.temp").c_str()), 0);
    ASSERT_EQ(mkfifo((writable + "fifo.temp").c_str(), 0600), 0);
    // A reader on the FIFO: without one, opening it for writing would fail by itself.
    const int reader = open((writable + "fifo.temp").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    mkdir((writable + "dir.temp").c_str(), 0755);

    struct Case {
        const char* name;
        bool append;
        bool opens;
        int64_t kept;  // what an append finds in the file
    };
    // In append mode, only an existing regular file with a single name opens, and kept reports its
    // current size (4 for "kept"). Links, second names, FIFOs, folders and missing files are
    // refused. Writing anew replaces a link, a second name or a FIFO with a fresh regular file,
    // but a folder is still refused.
    const Case cases[] = {
        {"plain.temp", true, true, 4},  {"missing.temp", true, false, 0}, {"link.temp", true, false, 0},
        {"second.temp", true, false, 0}, {"fifo.temp", true, false, 0},   {"dir.temp", true, false, 0},
        {"link.temp", false, true, 0},  {"fifo.temp", false, true, 0},    {"second.temp", false, true, 0},
        {"dir.temp", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.append ? " appended" : " new"));
        const std::string path = writable + c.name;
        // Preset to -1 so the expected value must come from the call.
        int64_t kept = -1;
        FILE* fp = fu->openFileForWriting(path, c.append, &kept);
        EXPECT_EQ(fp != nullptr, c.opens);
        if (fp) {
            EXPECT_EQ(kept, c.kept);
            fputs("+", fp);
            fclose(fp);
            struct stat st;
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            // The path now holds a regular file with one name, not the link, FIFO or second name
            // it held before.
            EXPECT_EQ(st.st_nlink, 1u);
        }
        EXPECT_EQ(readFile(outside + "target.txt"), "outside, untouched");
    }
    char piped[8];
    // A non-blocking read finds no data, returning 0 or -1.
    EXPECT_LE(read(reader, piped, sizeof(piped)), 0);  // nothing went into the FIFO
    close(reader);
    EXPECT_EQ(readFile(writable + "plain.temp"), "kept+");
    EXPECT_EQ(readFile(writable + "other.txt"), "other");  // its second name became a file of its own
    EXPECT_EQ(readFile(writable + "second.temp"), "+");
    // Paths outside the writable folder are refused for writing, whether the file exists or not.
    EXPECT_EQ(fu->openFileForWriting(outside + "target.txt", false), nullptr);
    EXPECT_EQ(fu->openFileForWriting(outside + "new.txt", false), nullptr);
    EXPECT_EQ(readFile(outside + "target.txt"), "outside, untouched");

    // Only an empty folder goes, and never through a link.
    ASSERT_EQ(symlink(outside.c_str(), (writable + "folder-link").c_str()), 0);
    mkdir((writable + "e").c_str(), 0755);
    mkdir((writable + "e/f").c_str(), 0755);
    // A folder with contents is refused, and the trailing "/" is optional.
    EXPECT_FALSE(fu->removeEmptyDirectory(writable + "e/"));
    EXPECT_TRUE(fu->removeEmptyDirectory(writable + "e/f/"));
    EXPECT_TRUE(fu->removeEmptyDirectory(writable + "e"));
    EXPECT_FALSE(fu->isDirectoryExist(writable + "e"));
    // Refused through a link, and refused outside the writable folder even when the folder there
    // is empty.
    EXPECT_FALSE(fu->removeEmptyDirectory(writable + "folder-link/"));
    mkdir((outside + "empty").c_str(), 0755);
    EXPECT_FALSE(fu->removeEmptyDirectory(outside + "empty"));
    EXPECT_TRUE(fu->isDirectoryExist(outside + "empty"));
    removeTree(outside);
}

TEST_F(FileUtilsTest, ZipMembersFromAnArchiveMadeByZipfile)
{
    const std::string zip = fixturesDir() + "pack.zip";
    ssize_t size = -1;
    // Members are found by exact name, and the caller frees the returned buffer.
    unsigned char* bytes = fu->getFileDataFromZip(zip, "a.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), "hello zip");
    free(bytes);

    bytes = fu->getFileDataFromZip(zip, "dir/b.bin", &size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 1024);
    // Byte 300 of b.bin is expected to be 300 mod 256 = 44.
    EXPECT_EQ(bytes[300], 300 % 256);
    free(bytes);

    bytes = fu->getFileDataFromZip(zip, "big.bin", &size);
    ASSERT_NE(bytes, nullptr);
    // 1 << 20 = 1048576 bytes, the declared size the cap check below relies on.
    EXPECT_EQ(size, 1 << 20);
    free(bytes);

    for (const auto& [archive, member] : std::vector<std::pair<std::string, std::string>>{
             {zip, "A.TXT"}, {zip, "missing"}, {"", "a.txt"}, {tempRoot() + "none.zip", "a.txt"}}) {
        size = -1;
        EXPECT_EQ(fu->getFileDataFromZip(archive, member, &size), nullptr) << archive << " " << member;
        EXPECT_EQ(size, 0);
    }

    // The declared size is capped before anything is allocated.
    reef::ZipUtils::setMaxOutputSize(1000);
    // 1048576 bytes is over the 1000-byte cap, so the read is refused.
    EXPECT_EQ(fu->getFileDataFromZip(zip, "big.bin", &size), nullptr);
}

TEST_F(FileUtilsTest, TruncatedAndCorruptedZipsGiveNull)
{
    const std::string original = readFile(fixturesDir() + "pack.zip");
    // b.bin's contents begin with bytes 0 to 8, so this finds where its stored data sits in the
    // archive.
    const size_t storedAt = original.find(std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    ASSERT_NE(storedAt, std::string::npos);

    std::string corrupt = original;
    corrupt[storedAt + 500] ^= 0x20;  // stored member: same size, wrong checksum
    std::string cut = original.substr(0, original.size() / 2);  // central directory gone

    const struct {
        const char* name;
        std::string bytes;
        const char* member;
    } cases[] = {
        {"corrupt.zip", corrupt, "dir/b.bin"},
        {"cut.zip", cut, "a.txt"},
        {"garbage.zip", std::string(100, 'P'), "a.txt"},
        {"empty.zip", std::string(), "a.txt"},
    };
    for (const auto& c : cases) {
        const std::string path = tempRoot() + c.name;
        writeFile(path, c.bytes);
        ssize_t size = -1;
        // Each damaged archive gives null and sets the size to 0, whether the damage is to the
        // data or to the structure.
        EXPECT_EQ(fu->getFileDataFromZip(path, c.member, &size), nullptr) << c.name;
        EXPECT_EQ(size, 0);
    }
}
