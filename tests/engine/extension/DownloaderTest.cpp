#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "HotUpdateTestSupport.h"
#include "base/Scheduler.h"
#include "engine/network/WorldHttpHost.h"
#include "extension/Downloader.h"

using reef::extension::Downloader;
using namespace hotupdate_test;

namespace {

struct Record {
    std::string kind;  // "progress", "success" or "error"
    std::string id;
    std::string path;  // success: the storage path
    Downloader::ErrorCode code = Downloader::ErrorCode::TRANSFER_FAILED;
    int curle = 0;
    std::string message;
    double total = 0;
    double downloaded = 0;
};

std::string bytes(size_t count, char seed)
{
    std::string text(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        text[i] = static_cast<char>(seed + i * 7 % 251);
    }
    return text;
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _folder = freshFolder("downloader");
        _scheduler = new reef::Scheduler();
    }

    void TearDown() override
    {
        // Transfer threads hold the downloader until they end; the scheduler must outlive them.
        std::weak_ptr<Downloader> weak = _downloader;
        _downloader.reset();
        EXPECT_TRUE(pumpUntil(_scheduler, [&] { return weak.expired(); }));
        _scheduler->release();
    }

    bool startHost()
    {
        if (!_host.start()) {
            return false;
        }
        makeDownloader();
        return true;
    }

    // A downloader whose results are recorded.
    void makeDownloader()
    {
        _downloader = Downloader::create(_scheduler);
        _downloader->_onProgress = [this](double total, double downloaded, const std::string&, const std::string& id) {
            Record r;
            r.kind = "progress";
            r.id = id;
            r.total = total;
            r.downloaded = downloaded;
            _records.push_back(r);
        };
        _downloader->_onSuccess = [this](const std::string&, const std::string& path, const std::string& id) {
            Record r;
            r.kind = "success";
            r.id = id;
            r.path = path;
            _records.push_back(r);
        };
        _downloader->_onError = [this](const Downloader::Error& error) {
            Record r;
            r.kind = "error";
            r.id = error.customId;
            r.code = error.code;
            r.curle = error.curle_code;
            r.message = error.message;
            _records.push_back(r);
        };
    }

    bool waitFor(const std::string& kind, const std::string& id)
    {
        return pumpUntil(_scheduler, [&] { return find(kind, id) != nullptr; });
    }

    const Record* find(const std::string& kind, const std::string& id) const
    {
        for (const Record& r : _records) {
            if (r.kind == kind && r.id == id) {
                return &r;
            }
        }
        return nullptr;
    }

    std::vector<const Record*> results() const
    {
        std::vector<const Record*> out;
        for (const Record& r : _records) {
            if (r.kind != "progress") {
                out.push_back(&r);
            }
        }
        return out;
    }

    // The host's listing of the requests it has seen (method, path, Range header), fetched through
    // the downloader; once per test.
    std::string seenRequests()
    {
        _downloader->downloadAsync(_host.url("/_world/requests"), _folder + "seen.json", "@seen");
        EXPECT_TRUE(waitFor("success", "@seen"));
        return readFile(_folder + "seen.json");
    }

    Downloader::DownloadUnit unit(const std::string& id, const std::string& urlPath, const std::string& target)
    {
        Downloader::DownloadUnit u;
        u.customId = id;
        u.srcUrl = _host.url(urlPath);
        u.storagePath = target;
        return u;
    }

    std::string _folder;
    reef::Scheduler* _scheduler = nullptr;
    WorldHttpHost _host;
    std::shared_ptr<Downloader> _downloader;
    std::vector<Record> _records;
};

TEST_F(DownloaderTest, SingleFileArrivesUnderItsNameWithProgress)
{
    const std::string body = bytes(100000, 'a');
    _host.addFile("files/one.bin", body);
    ASSERT_TRUE(startHost());
    EXPECT_EQ(_downloader->getConnectionTimeout(), Downloader::kDefaultConnectionTimeoutSeconds);
    _downloader->setConnectionTimeout(-1);
    EXPECT_EQ(_downloader->getConnectionTimeout(), Downloader::kDefaultConnectionTimeoutSeconds);

    _downloader->downloadAsync(_host.url("/files/one.bin"), _folder + "one.bin", "@one");
    ASSERT_TRUE(waitFor("success", "@one"));
    EXPECT_EQ(find("success", "@one")->path, _folder + "one.bin");
    EXPECT_EQ(readFile(_folder + "one.bin"), body);
    EXPECT_FALSE(fileExists(_folder + "one.bin.temp"));
    const Record* last = nullptr;
    for (const Record& r : _records) {
        if (r.kind == "progress") {
            last = &r;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->downloaded, static_cast<double>(body.size()));
    EXPECT_EQ(last->total, static_cast<double>(body.size()));
    EXPECT_EQ(results().size(), 1u);
}

TEST_F(DownloaderTest, SingleFileErrorsLeaveNoTemporaryFile)
{
    ASSERT_TRUE(startHost());
    _downloader->downloadAsync(_host.url("/files/missing.bin"), _folder + "missing.bin", "@missing");
    _downloader->downloadAsync(_host.url("/files/x.bin"), "no-separator", "@nowhere");
    _downloader->downloadAsync("file:///etc/hostname", _folder + "local.bin", "@local");
    ASSERT_TRUE(waitFor("error", "@missing"));
    ASSERT_TRUE(waitFor("error", "@local"));

    const Record* missing = find("error", "@missing");
    EXPECT_EQ(missing->code, Downloader::ErrorCode::EASY_HANDLE_ERROR);
    EXPECT_EQ(missing->curle, CURLE_HTTP_RETURNED_ERROR);
    EXPECT_EQ(missing->message.rfind("Unable to download file: [curl error]", 0), 0u) << missing->message;
    EXPECT_FALSE(fileExists(_folder + "missing.bin.temp"));
    EXPECT_FALSE(fileExists(_folder + "missing.bin"));

    const Record* nowhere = find("error", "@nowhere");
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(nowhere->code, Downloader::ErrorCode::INVALID_TARGET);
    EXPECT_EQ(nowhere->message, "Invalid url or filename not exist error: " + _host.url("/files/x.bin"));

    // Only web transfers: a local file is not copied into the storage folder.
    EXPECT_EQ(find("error", "@local")->curle, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(fileExists(_folder + "local.bin"));
}

TEST_F(DownloaderTest, TargetsOutsideTheWritableFolderAreRefused)
{
    ASSERT_TRUE(startHost());
    char pattern[] = "/tmp/reef_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = std::string(pattern) + "/x.bin";
    _downloader->downloadAsync(_host.url("/files/x.bin"), outside, "@outside");
    ASSERT_TRUE(waitFor("error", "@outside"));
    EXPECT_EQ(find("error", "@outside")->code, Downloader::ErrorCode::CANNOT_CREATE_FILE);
    EXPECT_FALSE(fileExists(outside + ".temp"));
    rmdir(pattern);
}

TEST_F(DownloaderTest, BatchSettlesEachUnitThenReportsItsEnd)
{
    const std::string good = bytes(30000, 'g');
    const std::string checked = bytes(5000, 'c');
    _host.addFile("p/good.bin", good);
    _host.addFile("p/empty.bin", "");
    _host.addFile("p/unsized.bin", "no length given");
    _host.addFile("p/checked.bin", checked);
    _host.addFile("p/corrupt.bin", bytes(5000, 'x'));
    _host.setRules(R"([{"path": "/p/unsized.bin", "method": "GET", "fault": "unsized"}])");
    ASSERT_TRUE(startHost());
    writeFile(_folder + "corrupt.bin", "the old good copy");

    Downloader::DownloadUnits units;
    units["good"] = unit("good", "/p/good.bin", _folder + "good.bin");
    units["empty"] = unit("empty", "/p/empty.bin", _folder + "empty.bin");
    units["unsized"] = unit("unsized", "/p/unsized.bin", _folder + "unsized.bin");
    units["missing"] = unit("missing", "/p/missing.bin", _folder + "missing.bin");
    units["checked"] = unit("checked", "/p/checked.bin", _folder + "checked.bin");
    units["checked"].md5 = md5Hex(checked);
    units["corrupt"] = unit("corrupt", "/p/corrupt.bin", _folder + "corrupt.bin");
    units["corrupt"].md5 = md5Hex("what the manifest promised");
    units["nowhere"] = unit("nowhere", "/p/good.bin", "nowhere");
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));

    const auto all = results();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all.back()->id, "@batch");  // the end comes after every unit's result
    EXPECT_EQ(all.back()->path, "");

    // Zero bytes and no announced size both complete when the transfer succeeded.
    for (const char* id : {"good", "empty", "unsized", "checked"}) {
        SCOPED_TRACE(id);
        ASSERT_NE(find("success", id), nullptr);
        EXPECT_EQ(find("success", id)->path, _folder + id + ".bin");
        EXPECT_FALSE(fileExists(_folder + id + ".bin.temp"));
    }
    EXPECT_EQ(readFile(_folder + "good.bin"), good);
    EXPECT_EQ(readFile(_folder + "empty.bin"), "");
    EXPECT_EQ(readFile(_folder + "unsized.bin"), "no length given");
    EXPECT_EQ(readFile(_folder + "checked.bin"), checked);

    const Record* missing = find("error", "missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->code, Downloader::ErrorCode::TRANSFER_FAILED);
    EXPECT_EQ(missing->message, "Unable to download file");
    EXPECT_TRUE(fileExists(_folder + "missing.bin.temp"));  // kept for a later resume
    EXPECT_EQ(find("success", "missing"), nullptr);

    // A file that does not match its MD5 never replaces the old one.
    const Record* corrupt = find("error", "corrupt");
    ASSERT_NE(corrupt, nullptr);
    EXPECT_EQ(corrupt->code, Downloader::ErrorCode::TRANSFER_FAILED);
    EXPECT_EQ(find("success", "corrupt"), nullptr);
    EXPECT_EQ(readFile(_folder + "corrupt.bin"), "the old good copy");
    EXPECT_FALSE(fileExists(_folder + "corrupt.bin.temp"));

    EXPECT_EQ(find("error", "nowhere")->code, Downloader::ErrorCode::INVALID_TARGET);
}

TEST_F(DownloaderTest, LargeBatchRunsInGroupsAndEndsOnce)
{
    constexpr int kUnits = 45;
    Downloader::DownloadUnits units;
    for (int i = 0; i < kUnits; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        _host.addFile("many/" + name, "file " + std::to_string(i));
    }
    ASSERT_TRUE(startHost());
    for (int i = 0; i < kUnits; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        units[name] = unit(name, "/many/" + name, _folder + name);
    }
    _downloader->batchDownloadAsync(units, "@many");
    ASSERT_TRUE(waitFor("success", "@many"));
    const auto all = results();
    ASSERT_EQ(all.size(), static_cast<size_t>(kUnits + 1));
    EXPECT_EQ(all.back()->id, "@many");
    for (int i = 0; i < kUnits; ++i) {
        EXPECT_EQ(readFile(_folder + "f" + std::to_string(i) + ".txt"), "file " + std::to_string(i));
    }

    _records.clear();
    _downloader->batchDownloadAsync({}, "@empty");
    ASSERT_TRUE(waitFor("success", "@empty"));
    EXPECT_EQ(results().size(), 1u);
}

TEST_F(DownloaderTest, ResumesFromTheTemporaryFileWhenTheServerAllowsRanges)
{
    const std::string body = bytes(20000, 'r');
    const std::string plain = "served without ranges";
    _host.addFile("r/big.bin", body);
    _host.setRules(R"([{"path": "/r/plain.bin", "body": "served without ranges"}])");
    ASSERT_TRUE(startHost());
    constexpr size_t kAlreadyThere = 5000;
    writeFile(_folder + "big.bin.temp", body.substr(0, kAlreadyThere));

    Downloader::DownloadUnits units;
    units["big"] = unit("big", "/r/big.bin", _folder + "big.bin");
    units["big"].resumeDownload = true;
    _downloader->batchDownloadAsync(units, "@resume");
    ASSERT_TRUE(waitFor("success", "@resume"));
    ASSERT_NE(find("success", "big"), nullptr);
    EXPECT_EQ(readFile(_folder + "big.bin"), body);

    // A server that answers the probe without 206: the temporary file is rewritten from the start.
    writeFile(_folder + "plain.bin.temp", "junk from before");
    units.clear();
    units["plain"] = unit("plain", "/r/plain.bin", _folder + "plain.bin");
    units["plain"].resumeDownload = true;
    _downloader->batchDownloadAsync(units, "@plain");
    ASSERT_TRUE(waitFor("success", "@plain"));
    EXPECT_EQ(readFile(_folder + "plain.bin"), plain);

    // The probe asks for "0-" so that a server with ranges answers 206; the transfer continues.
    const std::string seen = seenRequests();
    EXPECT_NE(seen.find(R"({"method": "HEAD", "path": "/r/big.bin", "range": "bytes=0-"})"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find(R"({"method": "GET", "path": "/r/big.bin", "range": "bytes=5000-"})"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find(R"({"method": "GET", "path": "/r/plain.bin", "range": null})"), std::string::npos) << seen;
}

TEST_F(DownloaderTest, ResultsAreDroppedWhenCallbacksAreClearedOrTheDownloaderIsGone)
{
    _host.addFile("d/x.bin", bytes(50000, 'd'));
    ASSERT_TRUE(startHost());

    // Cleared callbacks: the results queued on the main thread find nothing to call.
    _downloader->downloadAsync(_host.url("/d/x.bin"), _folder + "x.bin", "@cleared");
    _downloader->_onProgress = nullptr;
    _downloader->_onSuccess = nullptr;
    _downloader->_onError = nullptr;
    ASSERT_TRUE(pumpUntil(_scheduler, [&] { return fileExists(_folder + "x.bin"); }));
    for (int i = 0; i < 10; ++i) {
        _scheduler->update(0.0f);
    }
    EXPECT_TRUE(_records.empty());
    std::weak_ptr<Downloader> first = _downloader;

    // Gone: the transfer thread keeps the downloader until it ends; what it queued is then dropped.
    makeDownloader();
    _downloader->downloadAsync(_host.url("/d/x.bin"), _folder + "y.bin", "@gone");
    std::weak_ptr<Downloader> weak = _downloader;
    _downloader.reset();
    for (int i = 0; i < 2000 && !(weak.expired() && first.expired()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(weak.expired() && first.expired());
    for (int i = 0; i < 10; ++i) {
        _scheduler->update(0.0f);
    }
    EXPECT_TRUE(_records.empty());
    EXPECT_EQ(readFile(_folder + "y.bin").size(), 50000u);  // the transfer itself completed
}

TEST_F(DownloaderTest, StoppingAllTransfersAbortsAndJoinsThemWithTheirLastResultsPosted)
{
    // A megabyte at a kilobyte per second: without the stop these transfers run for many minutes.
    _host.setRules(R"([{"path": "/slow/a.bin", "fault": "throttle", "rate": 1024},
                       {"path": "/slow/b.bin", "method": "GET", "fault": "throttle", "rate": 1024}])");
    _host.addFile("slow/a.bin", bytes(1 << 20, 's'));
    _host.addFile("slow/b.bin", bytes(1 << 20, 't'));
    _host.addFile("fast/c.bin", bytes(1000, 'c'));
    ASSERT_TRUE(startHost());
    _downloader->downloadAsync(_host.url("/slow/a.bin"), _folder + "a.bin", "@single");
    Downloader::DownloadUnits units;
    units["b"] = unit("b", "/slow/b.bin", _folder + "b.bin");
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(pumpUntil(_scheduler, [&] { return find("progress", "@single") && find("progress", "b"); }));

    Downloader::stopAllTransfers();
    // Both threads have ended: their failures and the batch's end wait in the main-thread queue.
    _scheduler->update(0.0f);
    EXPECT_NE(find("error", "@single"), nullptr);
    EXPECT_NE(find("error", "b"), nullptr);
    EXPECT_NE(find("success", "@batch"), nullptr);
    EXPECT_FALSE(fileExists(_folder + "a.bin"));
    EXPECT_FALSE(fileExists(_folder + "a.bin.temp"));

    // The stop covers the transfers running then; later ones run normally.
    _downloader->downloadAsync(_host.url("/fast/c.bin"), _folder + "c.bin", "@after");
    ASSERT_TRUE(waitFor("success", "@after"));
    EXPECT_EQ(readFile(_folder + "c.bin").size(), 1000u);
}

TEST_F(DownloaderTest, ASingleFileEndsAtItsTotalTimeWhileABatchUnitKeepsOnlyTheLowSpeedRule)
{
    // The version file trickles (a byte every 0.3 s passes the low-speed rule for ever); the asset
    // is merely slow: 3 KiB at a KiB per second outlasts the shortened bound and still arrives.
    _host.setRules(R"([{"path": "/hot/version.manifest", "fault": "trickle", "every": 0.3},
                       {"path": "/hot/asset.bin", "method": "GET", "fault": "throttle", "rate": 1024}])");
    const std::string asset = bytes(3072, 'q');
    _host.addFile("hot/asset.bin", asset);
    ASSERT_TRUE(startHost());
    EXPECT_EQ(_downloader->getFileTimeout(), Downloader::kDefaultFileTimeoutSeconds);
    EXPECT_EQ(Downloader::kDefaultFileTimeoutSeconds, 60);
    constexpr int kBoundSeconds = 1;
    _downloader->setFileTimeout(kBoundSeconds);

    const auto started = std::chrono::steady_clock::now();
    _downloader->downloadAsync(_host.url("/hot/version.manifest"), _folder + "version.manifest", "@version");
    ASSERT_TRUE(waitFor("error", "@version"));
    // Far below the days the trickle would take; the slack is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kBoundSeconds + 8));
    const Record* error = find("error", "@version");
    EXPECT_EQ(error->code, Downloader::ErrorCode::EASY_HANDLE_ERROR);
    EXPECT_EQ(error->curle, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(error->message.rfind("Unable to download file: [curl error]", 0), 0u) << error->message;
    EXPECT_FALSE(fileExists(_folder + "version.manifest.temp"));
    EXPECT_FALSE(fileExists(_folder + "version.manifest"));

    Downloader::DownloadUnits units;
    units["asset"] = unit("asset", "/hot/asset.bin", _folder + "asset.bin");
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));
    EXPECT_NE(find("success", "asset"), nullptr);
    EXPECT_EQ(find("error", "asset"), nullptr);
    EXPECT_EQ(readFile(_folder + "asset.bin"), asset);
}

TEST_F(DownloaderTest, EveryDownloadStopsAtItsBoundAndLeavesNoPartialFile)
{
    // Each file's bound is 4 KiB. The host floods one file without end, announces a gigabyte for
    // another, and sends the third and fourth without a size: one byte more than the bound, and
    // exactly the bound.
    constexpr uint64_t kBound = 4096;
    struct Case {
        const char* name;
        bool arrives;
        bool bodyRefusedUnseen;  // the announced size alone stops it: no byte of the body is taken
    };
    const Case cases[] = {
        {"endless", false, false},
        {"announced", false, true},
        {"over", false, false},
        {"exact", true, false},
    };
    _host.addFile("b/endless.bin", "");
    _host.addFile("b/announced.bin", "");
    _host.addFile("b/over.bin", bytes(kBound + 1, 'o'));
    _host.addFile("b/exact.bin", bytes(kBound, 'e'));
    _host.setRules(R"([{"path": "/b/endless.bin", "method": "GET", "fault": "flood"},
                       {"path": "/b/announced.bin", "method": "GET", "fault": "flood", "length": 1073741824},
                       {"path": "/b/over.bin", "method": "GET", "fault": "unsized"},
                       {"path": "/b/exact.bin", "method": "GET", "fault": "unsized"}])");
    ASSERT_TRUE(startHost());

    Downloader::DownloadUnits units;
    for (const Case& c : cases) {
        const std::string name = c.name;
        _downloader->downloadAsync(_host.url("/b/" + name + ".bin"), _folder + "single-" + name + ".bin",
                                   "@" + name, kBound);
        units[name] = unit(name, "/b/" + name + ".bin", _folder + "batch-" + name + ".bin");
        units[name].maxBytes = kBound;
    }
    ASSERT_TRUE(pumpUntil(_scheduler, [&] { return results().size() == std::size(cases); }));
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));

    for (const Case& c : cases) {
        for (const bool single : {true, false}) {
            const std::string id = single ? std::string("@") + c.name : std::string(c.name);
            const std::string target = _folder + (single ? "single-" : "batch-") + c.name + ".bin";
            SCOPED_TRACE(id);
            EXPECT_FALSE(fileExists(target + ".temp"));
            if (c.arrives) {
                EXPECT_NE(find("success", id), nullptr);
                EXPECT_EQ(readFile(target).size(), kBound);
                continue;
            }
            EXPECT_EQ(find("success", id), nullptr);
            EXPECT_FALSE(fileExists(target));
            const Record* error = find("error", id);
            ASSERT_NE(error, nullptr);
            if (single) {
                EXPECT_EQ(error->code, Downloader::ErrorCode::EASY_HANDLE_ERROR);
                EXPECT_EQ(error->curle, CURLE_FILESIZE_EXCEEDED);
            } else {
                EXPECT_EQ(error->code, Downloader::ErrorCode::TRANSFER_FAILED);
            }
            if (c.bodyRefusedUnseen) {
                for (const Record& r : _records) {
                    EXPECT_FALSE(r.kind == "progress" && r.id == id && r.downloaded > 0) << r.downloaded;
                }
            }
        }
    }
}

TEST_F(DownloaderTest, ATemporaryFileThatHoldsItsWholeBoundIsNotResumed)
{
    const std::string body = bytes(20000, 'w');
    struct Case {
        const char* name;
        size_t kept;  // bytes of the temporary file; the bound is the body's size
        const char* range;  // what the transfer asks for
    };
    const Case cases[] = {
        {"short", body.size() - 1, R"("bytes=19999-")"},
        {"whole", body.size(), "null"},
        {"larger", body.size() + 1, "null"},
    };
    Downloader::DownloadUnits units;
    for (const Case& c : cases) {
        _host.addFile(std::string("w/") + c.name + ".bin", body);
    }
    ASSERT_TRUE(startHost());
    for (const Case& c : cases) {
        const std::string target = _folder + c.name + ".bin";
        // What an earlier run left: the body's start, or a host's junk past the file's size.
        writeFile(target + ".temp", c.kept <= body.size() ? body.substr(0, c.kept) : std::string(c.kept, 'j'));
        units[c.name] = unit(c.name, std::string("/w/") + c.name + ".bin", target);
        units[c.name].resumeDownload = true;
        units[c.name].maxBytes = body.size();
    }
    _downloader->batchDownloadAsync(units, "@resume");
    ASSERT_TRUE(waitFor("success", "@resume"));

    _downloader->downloadAsync(_host.url("/_world/requests"), _folder + "seen.json", "@seen");
    ASSERT_TRUE(waitFor("success", "@seen"));
    const std::string seen = readFile(_folder + "seen.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(find("success", c.name), nullptr);
        EXPECT_EQ(readFile(_folder + c.name + ".bin"), body);
        const std::string request =
            std::string(R"({"method": "GET", "path": "/w/)") + c.name + R"(.bin", "range": )" + c.range + "}";
        EXPECT_NE(seen.find(request), std::string::npos) << seen;
    }
}

TEST_F(DownloaderTest, AnAssetBelowTheLowSpeedFloorForItsWindowFailsWhileOneAboveItArrives)
{
    // The floor here is 1000 B/s over 2 s. A byte every 0.05 s (20 B/s) passes the single files' 1 B/s
    // rule for ever but not the floor; 5500 bytes every 6 s (917 B/s) keep the transfer library's
    // momentary speed (bytes of the last 5 s) above the floor until less than a window before the
    // next burst, but bring nothing in the window between two bursts; 4 KiB/s passes.
    _host.setRules(R"([{"path": "/f/trickled.bin", "method": "GET", "fault": "trickle", "every": 0.05},
                       {"path": "/f/bursts.bin", "method": "GET", "fault": "burst", "burst": 5500, "every": 6},
                       {"path": "/f/slow.bin", "method": "GET", "fault": "throttle", "rate": 4096}])");
    const std::string slow = bytes(8192, 's');
    _host.addFile("f/trickled.bin", bytes(100, 't'));
    _host.addFile("f/bursts.bin", bytes(60000, 'b'));
    _host.addFile("f/slow.bin", slow);
    ASSERT_TRUE(startHost());
    EXPECT_EQ(_downloader->getAssetFloorBytesPerSecond(), 256);
    EXPECT_EQ(_downloader->getAssetFloorWindowSeconds(), 30);
    _downloader->setAssetLowSpeedFloor(0, 1);
    _downloader->setAssetLowSpeedFloor(256, 0);
    EXPECT_EQ(_downloader->getAssetFloorBytesPerSecond(), 256);
    EXPECT_EQ(_downloader->getAssetFloorWindowSeconds(), 30);
    _downloader->setAssetLowSpeedFloor(1000, 2);

    Downloader::DownloadUnits units;
    for (const char* name : {"trickled", "bursts", "slow"}) {
        units[name] = unit(name, std::string("/f/") + name + ".bin", _folder + name + ".bin");
    }
    const auto started = std::chrono::steady_clock::now();
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));
    // The bursts fail at the end of their second window, long before their file's end (65 s).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    for (const char* name : {"trickled", "bursts"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(find("error", name), nullptr);
        EXPECT_EQ(find("error", name)->code, Downloader::ErrorCode::TRANSFER_FAILED);
        EXPECT_EQ(find("success", name), nullptr);
        EXPECT_FALSE(fileExists(_folder + name + ".bin"));
    }
    EXPECT_NE(find("success", "slow"), nullptr);
    EXPECT_EQ(readFile(_folder + "slow.bin"), slow);
}

TEST_F(DownloaderTest, AnAnswerThatIsNotTheFileFailsEveryDownload)
{
    // A single file follows no redirect: the redirect's empty body is no file. A batch follows up to
    // two, so the file a redirect leads to arrives; a 3xx it cannot follow (no "Location") fails.
    // An empty 204 is no file either way.
    _host.addFile("n/file.bin", "the file itself");
    _host.setRules(R"([{"path": "/n/moved", "fault": "redirect", "location": "/n/file.bin"},
                       {"path": "/n/choices", "status": 300, "body": "pick one"},
                       {"path": "/n/empty", "status": 204, "body": ""}])");
    ASSERT_TRUE(startHost());
    struct Case {
        const char* path;
        bool batchArrives;
    };
    const Case cases[] = {{"moved", true}, {"choices", false}, {"empty", false}};
    Downloader::DownloadUnits units;
    for (const Case& c : cases) {
        _downloader->downloadAsync(_host.url(std::string("/n/") + c.path), _folder + "single-" + c.path,
                                   std::string("@") + c.path);
        units[c.path] = unit(c.path, std::string("/n/") + c.path, _folder + "batch-" + c.path);
    }
    ASSERT_TRUE(pumpUntil(_scheduler, [&] { return results().size() == std::size(cases); }));
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Record* single = find("error", std::string("@") + c.path);
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->code, Downloader::ErrorCode::EASY_HANDLE_ERROR);
        EXPECT_EQ(single->curle, CURLE_HTTP_RETURNED_ERROR);
        EXPECT_FALSE(fileExists(_folder + "single-" + c.path));
        EXPECT_FALSE(fileExists(_folder + "single-" + c.path + ".temp"));
        EXPECT_FALSE(fileExists(_folder + "batch-" + c.path + ".temp"));
        if (c.batchArrives) {
            EXPECT_NE(find("success", c.path), nullptr);
            EXPECT_EQ(readFile(_folder + "batch-" + c.path), "the file itself");
        } else {
            ASSERT_NE(find("error", c.path), nullptr);
            EXPECT_EQ(find("error", c.path)->code, Downloader::ErrorCode::TRANSFER_FAILED);
            EXPECT_FALSE(fileExists(_folder + "batch-" + c.path));
        }
    }
}

TEST_F(DownloaderTest, PartOfTheFileAnsweredToARequestFromItsStartFails)
{
    // The host answers every request for the asset, the resume probe too, with 206 and its first
    // half. A transfer that asked from the start (no Range) and got part of the file must not keep it
    // as the whole asset: without an MD5 in the manifest nothing else would notice. (The body is the
    // first 14 of 28 bytes.)
    _host.setRules(R"([{"path": "/h/asset.bin", "status": 206, "body": "the first half",
                        "headers": {"Content-Range": "bytes 0-13/28"}}])");
    ASSERT_TRUE(startHost());
    Downloader::DownloadUnits units;
    // Never resumed; resumable, with nothing to resume from; resumable, but its temporary file
    // already holds the whole bound, so it starts again.
    units["fresh"] = unit("fresh", "/h/asset.bin", _folder + "fresh.bin");
    units["probed"] = unit("probed", "/h/asset.bin", _folder + "probed.bin");
    units["probed"].resumeDownload = true;
    units["full"] = unit("full", "/h/asset.bin", _folder + "full.bin");
    units["full"].resumeDownload = true;
    units["full"].maxBytes = 28;
    writeFile(_folder + "full.bin.temp", std::string(28, 'x'));
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));
    _downloader->downloadAsync(_host.url("/h/asset.bin"), _folder + "single.bin", "@single");
    ASSERT_TRUE(waitFor("error", "@single"));
    for (const char* id : {"fresh", "probed", "full"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(find("success", id), nullptr);
        const Record* error = find("error", id);
        EXPECT_NE(error, nullptr);
        if (error != nullptr) {
            EXPECT_EQ(error->code, Downloader::ErrorCode::TRANSFER_FAILED);
        }
        EXPECT_FALSE(fileExists(_folder + id + ".bin"));
        EXPECT_FALSE(fileExists(_folder + id + ".bin.temp")) << "part of a file is no base to resume from";
    }
    EXPECT_EQ(find("error", "@single")->curle, CURLE_HTTP_RETURNED_ERROR);
    EXPECT_FALSE(fileExists(_folder + "single.bin"));
    // Every transfer went out from the start: none asked for a range.
    const std::string seen = seenRequests();
    EXPECT_EQ(seen.find(R"("method": "GET", "path": "/h/asset.bin", "range": "bytes)"), std::string::npos) << seen;
    EXPECT_NE(seen.find(R"({"method": "HEAD", "path": "/h/asset.bin", "range": "bytes=0-"})"), std::string::npos)
        << seen;
}

TEST_F(DownloaderTest, ALinkInPlaceOfATemporaryFileIsNeverWrittenThrough)
{
    // Each ".temp" is a link to a file outside the storage folder (or a second name of one inside
    // it). A new download, a resumed one and a refused one replace the link with a file of their
    // own; the file it names keeps its bytes.
    const std::string body = bytes(20000, 'l');
    _host.addFile("l/file.bin", body);
    _host.addFile("l/big.bin", "0123456789");  // its HEAD answers the resume probe with 206
    _host.setRules(R"([{"path": "/l/big.bin", "method": "GET", "fault": "flood", "length": 1073741824}])");
    ASSERT_TRUE(startHost());
    char pattern[] = "/tmp/reef_link_target_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = std::string(pattern) + "/target.bin";
    const std::string kept = "outside the storage folder: never to be changed";
    writeFile(outside, kept);
    writeFile(_folder + "inside.bin", kept);

    struct Case {
        const char* id;
        bool single;
        bool resume;
        const char* path;
        bool arrives;
    };
    const Case cases[] = {
        {"@new", true, false, "/l/file.bin", true},    {"@refused", true, false, "/l/big.bin", false},
        {"new", false, false, "/l/file.bin", true},    {"resumed", false, true, "/l/file.bin", true},
        {"refused", false, true, "/l/big.bin", false}, {"second", false, true, "/l/file.bin", true},
    };
    Downloader::DownloadUnits units;
    for (const Case& c : cases) {
        const std::string target = _folder + (c.id[0] == '@' ? c.id + 1 : c.id) + (c.single ? ".single" : ".batch");
        const std::string temp = Downloader::temporaryPathOf(target);
        if (std::string(c.id) == "second") {
            ASSERT_EQ(link((_folder + "inside.bin").c_str(), temp.c_str()), 0);
        } else {
            ASSERT_EQ(symlink(outside.c_str(), temp.c_str()), 0);
        }
        if (c.single) {
            _downloader->downloadAsync(_host.url(c.path), target, c.id, body.size());
        } else {
            units[c.id] = unit(c.id, c.path, target);
            units[c.id].resumeDownload = c.resume;
            units[c.id].maxBytes = body.size();
        }
    }
    ASSERT_TRUE(pumpUntil(_scheduler, [&] { return results().size() == 2; }));
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));

    // Compared as truth values: a file written through would print kilobytes of bytes.
    EXPECT_TRUE(readFile(outside) == kept);
    EXPECT_TRUE(readFile(_folder + "inside.bin") == kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string target = _folder + (c.id[0] == '@' ? c.id + 1 : c.id) + (c.single ? ".single" : ".batch");
        struct stat st;
        EXPECT_EQ(find("success", c.id) != nullptr, c.arrives);
        if (c.arrives) {
            ASSERT_EQ(lstat(target.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_TRUE(readFile(target) == body);
        } else {
            EXPECT_NE(lstat(target.c_str(), &st), 0);
        }
        EXPECT_NE(lstat(Downloader::temporaryPathOf(target).c_str(), &st), 0);
    }
    unlink(outside.c_str());
    rmdir(pattern);
}

TEST_F(DownloaderTest, ABatchsResumeProbeEndsAtItsTotalTimeWhenItsHeadersTrickle)
{
    // The probe's reply never ends its headers; the probe's total time gives up on it, and the unit
    // is then fetched from its start. The transfer library counts no header bytes toward a
    // transfer's speed, so without its total time the probe would end only when the low-speed
    // rule's window ran out.
    _host.setRules(R"([{"path": "/probe/asset.bin", "method": "HEAD", "fault": "trickle-headers", "every": 0.1}])");
    const std::string asset = bytes(3072, 'h');
    _host.addFile("probe/asset.bin", asset);
    ASSERT_TRUE(startHost());
    constexpr int kBoundSeconds = 1;
    _downloader->setFileTimeout(kBoundSeconds);
    writeFile(_folder + "asset.bin.temp", asset.substr(0, 1000));

    Downloader::DownloadUnits units;
    units["asset"] = unit("asset", "/probe/asset.bin", _folder + "asset.bin");
    units["asset"].resumeDownload = true;
    const auto started = std::chrono::steady_clock::now();
    _downloader->batchDownloadAsync(units, "@batch");
    ASSERT_TRUE(waitFor("success", "@batch"));
    static_assert(Downloader::kLowSpeedTimeSeconds >= kBoundSeconds + 4, "room for a loaded machine");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_LT(took.count(), Downloader::kLowSpeedTimeSeconds * 1000);
    EXPECT_NE(find("success", "asset"), nullptr);
    EXPECT_EQ(readFile(_folder + "asset.bin"), asset);

    const std::string seen = seenRequests();
    EXPECT_NE(seen.find(R"({"method": "HEAD", "path": "/probe/asset.bin", "range": "bytes=0-"})"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find(R"({"method": "GET", "path": "/probe/asset.bin", "range": null})"), std::string::npos)
        << seen;
}

}  // namespace
