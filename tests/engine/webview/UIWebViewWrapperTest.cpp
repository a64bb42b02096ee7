// The web-view wrapper over the Linux page view, against the local world's HTTP host: the start,
// finish and failure callbacks, the owner refusing a load, the back list, script-scheme calls taken
// from the owner's site only, refused schemes, files from the resource folder only (not through
// "..", a link or the writable folder), the base-URL rule, and the panel drawn where the page would be.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "director/Director.h"
#include "engine/network/WorldHttpHost.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"
#include "platform/ios/UIWebViewWrapper.h"
#include "platform/linux/WebPageView.h"
#include "support/HeadlessDirector.h"

namespace reef {
namespace {

namespace fs = std::filesystem;

// Guards the waits for the HTTP worker and the host; answers normally arrive within milliseconds.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScriptScheme = "reefcall";

const std::string kIndexPage = "<html><body>index</body></html>";
const std::string kNextPage = "<html><body>next</body></html>";
const std::string kForeignPage = "<html><body>elsewhere</body></html>";
const std::string kFilePage = "<html><body>from the resource folder</body></html>";

void writeFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

class UIWebViewWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        site = new WorldHttpHost();
        site->addFile("pages/index.html", kIndexPage);
        site->addFile("pages/next.html", kNextPage);
        site->setRules(R"([{"path": "/cut", "fault": "close", "body": ")" + std::string(4096, 'c') + R"("}])");
        other = new WorldHttpHost();
        other->addFile("pages/foreign.html", kForeignPage);
        hostsStarted = site->start() && other->start();

        // A resource folder of our own, with the writable folder inside it so that only the writable
        // rule keeps its pages out, and a file outside it reached through a link.
        char pattern[] = "/tmp/reef_webview_XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "";
        resources = fs::path(folder) / "res";
        writeFile(resources / "html" / "page one.html", kFilePage);
        writeFile(resources / "html" / "sub" / "inner.html", kFilePage);
        writeFile(fs::path(folder) / "outside.html", kFilePage);
        fs::create_symlink(fs::path(folder) / "outside.html", resources / "html" / "escape.html");
        setenv("REEF_RESOURCE_DIR", resources.c_str(), 1);
        setenv("XDG_DATA_HOME", (resources / "data").c_str(), 1);
        writable = resources / "data" / "reef2d" / "Documents";
        writeFile(writable / "cached.html", kFilePage);
    }

    static void TearDownTestSuite()
    {
        network::HttpClient::destroyInstance();
        delete site;
        delete other;
        site = other = nullptr;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(hostsStarted) << "the local world's HTTP hosts did not start";
        if (test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        test::drawFrame(scene);
        network::HttpClient::getInstance()->setScheduler(Director::getInstance()->getScheduler());
        wrapper = UIWebViewWrapper::webViewWrapper();
        wrapper->retain();
        wrapper->setJavascriptInterfaceScheme(kScriptScheme);
        wrapper->shouldStartLoading = [this](const std::string& url) {
            log.push_back("start " + url);
            return allowLoads;
        };
        wrapper->didFinishLoading = [this](const std::string& url) { log.push_back("finish " + url); };
        wrapper->didFailLoading = [this](const std::string& url) { log.push_back("fail " + url); };
        wrapper->onJsCallback = [this](const std::string& url) { log.push_back("js " + url); };
    }

    void TearDown() override
    {
        if (wrapper != nullptr) {
            wrapper->release();
        }
    }

    // Runs main-thread steps until a finish or failure has been reported (or the deadline passes).
    bool waitForOutcome()
    {
        auto deadline = std::chrono::steady_clock::now() + kDeadline;
        auto done = [this] {
            for (const std::string& entry : log) {
                if (entry.rfind("finish ", 0) == 0 || entry.rfind("fail ", 0) == 0) {
                    return true;
                }
            }
            return false;
        };
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Director::getInstance()->getScheduler()->update(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The log of one load: what was asked and what came of it.
    std::vector<std::string> load(const std::function<void()>& start)
    {
        log.clear();
        start();
        EXPECT_TRUE(waitForOutcome());
        return log;
    }

    static std::string fileURL(const fs::path& path) { return WebPageView::fileURLFromPath(path.string()); }

    static WorldHttpHost* site;
    static WorldHttpHost* other;
    static bool hostsStarted;
    static std::string folder;
    static fs::path resources;
    static fs::path writable;

    Scene* scene = nullptr;
    UIWebViewWrapper* wrapper = nullptr;
    bool allowLoads = true;
    std::vector<std::string> log;
};

WorldHttpHost* UIWebViewWrapperTest::site = nullptr;
WorldHttpHost* UIWebViewWrapperTest::other = nullptr;
bool UIWebViewWrapperTest::hostsStarted = false;
std::string UIWebViewWrapperTest::folder;
fs::path UIWebViewWrapperTest::resources;
fs::path UIWebViewWrapperTest::writable;

using Log = std::vector<std::string>;

TEST_F(UIWebViewWrapperTest, APageLoadsOverHttpWithStartAndFinishAndKeepsTheBackList)
{
    const std::string index = site->url("/pages/index.html");
    const std::string next = site->url("/pages/next.html");
    EXPECT_EQ(load([&] { wrapper->loadUrl(index); }), (Log{"start " + index, "finish " + index}));
    EXPECT_EQ(wrapper->uiWebView()->pageData(), kIndexPage);
    EXPECT_FALSE(wrapper->canGoBack());

    EXPECT_EQ(load([&] { wrapper->uiWebView()->followLink(next); }), (Log{"start " + next, "finish " + next}));
    EXPECT_EQ(wrapper->uiWebView()->pageData(), kNextPage);
    ASSERT_TRUE(wrapper->canGoBack());
    EXPECT_EQ(load([&] { wrapper->goBack(); }), (Log{"start " + index, "finish " + index}));
    EXPECT_TRUE(wrapper->canGoForward());
    EXPECT_EQ(wrapper->uiWebView()->pageData(), kIndexPage);
}

TEST_F(UIWebViewWrapperTest, AFailedLoadReportsTheFailingUrl)
{
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(WorldHttpHost::closedPort()) + "/pages/index.html",  // nothing listens
        site->url("/cut"),                                                           // cut off mid-body
    };
    for (const std::string& url : urls) {
        EXPECT_EQ(load([&] { wrapper->loadUrl(url); }), (Log{"start " + url, "fail " + url}));
    }
}

TEST_F(UIWebViewWrapperTest, TheOwnerMayRefuseALoad)
{
    const std::string index = site->url("/pages/index.html");
    const std::string next = site->url("/pages/next.html");
    allowLoads = false;
    log.clear();
    wrapper->loadUrl(index);
    EXPECT_EQ(log, (Log{"start " + index}));
    // Requests run in order: had the refused page been fetched, its answer would come first.
    allowLoads = true;
    EXPECT_EQ(load([&] { wrapper->loadUrl(next); }), (Log{"start " + next, "finish " + next}));
}

TEST_F(UIWebViewWrapperTest, ScriptCallsAreTakenFromTheOwnersSiteOnly)
{
    const std::string index = site->url("/pages/index.html");
    const std::string foreign = other->url("/pages/foreign.html");
    load([&] { wrapper->loadUrl(index); });

    struct Case {
        std::string url;
        Log expected;
    };
    // From the owner's page, and from the owner itself: the whole URL reaches the callback, nothing loads.
    const std::vector<Case> fromOwner = {
        {"reefcall://buy?id=1&n=2", {"js reefcall://buy?id=1&n=2"}},
        {"REEFCALL://close", {"js REEFCALL://close"}},
    };
    for (const Case& c : fromOwner) {
        log.clear();
        wrapper->uiWebView()->followLink(c.url);
        EXPECT_EQ(log, c.expected);
    }
    log.clear();
    wrapper->loadUrl("reefcall://owner");
    EXPECT_EQ(log, (Log{"js reefcall://owner"}));
    EXPECT_EQ(wrapper->uiWebView()->currentURL(), index);

    // A page of another site is shown, but may not call the program.
    EXPECT_EQ(load([&] { wrapper->uiWebView()->followLink(foreign); }), (Log{"start " + foreign, "finish " + foreign}));
    for (const std::string url : {"reefcall://buy?id=1", "ReefCall://steal"}) {
        log.clear();
        wrapper->uiWebView()->followLink(url);
        EXPECT_TRUE(log.empty()) << url;
    }
}

TEST_F(UIWebViewWrapperTest, OtherSchemesAreRefusedUnlessTheOwnerAllowsThem)
{
    load([&] { wrapper->loadUrl(site->url("/pages/index.html")); });
    const std::vector<std::string> refused = {"ftp://127.0.0.1/file", "javascript:alert(1)",
                                              "data:text/html,<b>hi</b>", "tel:123", "no scheme at all"};
    for (const std::string& url : refused) {
        log.clear();
        wrapper->uiWebView()->followLink(url);
        wrapper->loadUrl(url);
        EXPECT_TRUE(log.empty()) << url;
    }
    // Allowed by the owner, the scheme reaches the owner's question; this view cannot show it.
    wrapper->setAllowedSchemes({"TEL"});
    EXPECT_EQ(load([&] { wrapper->uiWebView()->followLink("tel:123"); }), (Log{"start tel:123", "fail tel:123"}));
}

TEST_F(UIWebViewWrapperTest, FilesLoadFromTheResourceFolderOnly)
{
    const std::string page = fileURL(resources / "html" / "page one.html");
    EXPECT_EQ(page.find(' '), std::string::npos);
    struct Case {
        std::string path;
        Log expected;  // empty: refused before anything starts
    };
    const std::vector<Case> cases = {
        {"html/page one.html", {"start " + page, "finish " + page}},
        {"html/sub/../page one.html", {"start " + page, "finish " + page}},
        {(resources / "html" / "page one.html").string(), {"start " + page, "finish " + page}},
        {"html/missing.html",
         {"start " + fileURL(resources / "html" / "missing.html"), "fail " + fileURL(resources / "html" / "missing.html")}},
        {"../outside.html", {}},
        {"html/../../outside.html", {}},
        {(fs::path(folder) / "outside.html").string(), {}},
        {"html/escape.html", {}},              // a link out of the folder
        {(writable / "cached.html").string(), {}},  // the writable folder
        {"data/reef2d/Documents/cached.html", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.expected.empty()) {
            log.clear();
            wrapper->loadFile(c.path);
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(load([&] { wrapper->loadFile(c.path); }), c.expected);
        }
    }
    load([&] { wrapper->loadFile("html/page one.html"); });
    EXPECT_EQ(wrapper->uiWebView()->pageData(), kFilePage);

    // A page over http may not send the view to a local file either.
    load([&] { wrapper->loadUrl(site->url("/pages/index.html")); });
    log.clear();
    wrapper->uiWebView()->followLink("file:///etc/hostname");
    wrapper->uiWebView()->followLink(fileURL(writable / "cached.html"));
    EXPECT_TRUE(log.empty());
}

TEST_F(UIWebViewWrapperTest, TextLoadsUnderABaseUrlMadeByTheBaseUrlRule)
{
    const std::string root = resources.string();
    const std::vector<std::pair<std::string, std::string>> rule = {
        {"html/my page", "file://" + root + "/html/my%20page/"},
        {"html/sub/", "file://" + root + "/html/sub/"},
        {"/abs/dir", "file:///abs/dir/"},
        {"html/../../up", ""},
    };
    for (const auto& r : rule) {
        EXPECT_EQ(UIWebViewWrapper::baseURLForPath(r.first), r.second) << r.first;
    }

    // Before anything made the page view, text loads do nothing.
    wrapper->loadHTMLString("<p>early</p>", "html/sub");
    wrapper->loadData("early", "text/plain", "utf-8", "html/sub");
    EXPECT_EQ(wrapper->uiWebView(), nullptr);
    EXPECT_TRUE(log.empty());

    wrapper->setFrameWithX(0, 0, 10, 10);
    const std::string base = "file://" + root + "/html/sub/";
    EXPECT_EQ(load([&] { wrapper->loadHTMLString("<p>hi</p>", "html/sub"); }), (Log{"start " + base, "finish " + base}));
    EXPECT_EQ(wrapper->uiWebView()->pageData(), "<p>hi</p>");
    EXPECT_EQ(load([&] { wrapper->loadData("plain", "text/plain", "utf-8", "html/sub"); }),
              (Log{"start " + base, "finish " + base}));
    EXPECT_EQ(wrapper->uiWebView()->pageData(), "plain");
    // A base outside the resource folder is refused, as a page there would be.
    log.clear();
    wrapper->loadHTMLString("<p>x</p>", "/abs/dir");
    wrapper->loadHTMLString("<p>x</p>", "../up");
    EXPECT_TRUE(log.empty());
}

TEST_F(UIWebViewWrapperTest, APlainPanelIsDrawnWhereThePageWouldBe)
{
    // Frame in view points from the top left: x 10..40, y 8..28, which is GL rows 36..56.
    wrapper->setFrameWithX(10, 8, 30, 20);
    load([&] { wrapper->loadUrl(site->url("/pages/index.html")); });
    test::drawFrame();
    EXPECT_EQ(test::pixel(20, 46), WebPageView::kPanelColor);
    EXPECT_EQ(test::pixel(39, 36), WebPageView::kPanelColor);
    EXPECT_NE(test::pixel(50, 46), WebPageView::kPanelColor);
    EXPECT_NE(test::pixel(20, 30), WebPageView::kPanelColor);

    wrapper->setVisible(false);
    test::drawFrame();
    EXPECT_NE(test::pixel(20, 46), WebPageView::kPanelColor);
}

}  // namespace
}  // namespace reef
