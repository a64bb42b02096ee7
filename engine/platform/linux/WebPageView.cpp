/*
 * A page view that loads http and https pages through HttpClient, local files through FileUtils
 * and inline HTML. It keeps a back/forward history and reports each load to its delegate. navigate
 * asks the delegate, starts the load and always delivers the outcome later, on the main thread, to
 * finishLoad or failLoad. A generation counter, raised by each load and by stopLoading, makes
 * older outcomes be ignored. Callbacks hold only weak pointers to _self, which the destructor
 * resets. While attached to a GLView, the view fills its frame with kPanelColor after each drawn
 * frame.
 */
#include "platform/linux/WebPageView.h"

#include <GLES2/gl2.h>

#include <cctype>
#include <new>

#include "2d/EventDispatcher.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/String.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/linux/DisplayInfo.h"

namespace reef {

namespace {

constexpr const char* kFileURLPrefix = "file://";

}  // namespace

// Opaque light grey with which drawPanel fills the frame.
const Color4B WebPageView::kPanelColor(236, 236, 236, 255);

// _self holds this view's address. Callbacks copy weak pointers to it rather than the raw pointer.
WebPageView::WebPageView() : _self(std::make_shared<WebPageView*>(this)) {}

WebPageView::~WebPageView()
{
    // Resetting first expires every weak pointer, so callbacks still queued for this view are
    // skipped.
    _self.reset();
    removeFromSuperview();
}

WebPageView* WebPageView::create()
{
    // nothrow new gives null instead of throwing; a created view is autoreleased.
    auto* view = new (std::nothrow) WebPageView();
    if (view != nullptr) {
        view->autorelease();
    }
    return view;
}

// ---- placement and the panel ----

void WebPageView::addToView(GLView* view)
{
    // Removes the listener of a previous attachment, so each view has at most one after-draw
    // listener.
    removeFromSuperview();
    _superview = view;
    if (_superview == nullptr) {
        return;
    }
    std::weak_ptr<WebPageView*> self = _self;
    _afterDrawListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [self](EventCustom*) {
            if (auto alive = self.lock()) {
                (*alive)->drawPanel();
            }
        });
    // The view holds its own reference to the listener until removeFromSuperview releases it.
    REEF_SAFE_RETAIN(_afterDrawListener);
}

void WebPageView::removeFromSuperview()
{
    if (_afterDrawListener != nullptr) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_afterDrawListener);
        REEF_SAFE_RELEASE_NULL(_afterDrawListener);
    }
    _superview = nullptr;
}

// The frame is in platform points with the origin at the top left; GL counts pixels from the bottom.
void WebPageView::drawPanel()
{
    if (_hidden || _superview == nullptr || _frame.size.width <= 0.0f || _frame.size.height <= 0.0f) {
        return;
    }
    const float scale = DisplayInfo::getScreenScale();
    const float surfaceHeight = _superview->getFrameSize().height;
    // For example, scale 2, surface height 1000 and a frame at (10, 100) sized 300×200 give x 20,
    // y = 1000 − 300 × 2 = 400, w 600 and h 400.
    const GLint x = static_cast<GLint>(_frame.origin.x * scale);
    const GLint y = static_cast<GLint>(surfaceHeight - (_frame.origin.y + _frame.size.height) * scale);
    const GLsizei w = static_cast<GLsizei>(_frame.size.width * scale);
    const GLsizei h = static_cast<GLsizei>(_frame.size.height * scale);

    // The scissor state and clear colour are saved and restored, leaving the engine's GL state as
    // it was.
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint oldBox[4] = {0, 0, 0, 0};
    GLfloat oldClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetIntegerv(GL_SCISSOR_BOX, oldBox);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClear);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(kPanelColor.r / 255.0f, kPanelColor.g / 255.0f, kPanelColor.b / 255.0f, kPanelColor.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(oldClear[0], oldClear[1], oldClear[2], oldClear[3]);
    glScissor(oldBox[0], oldBox[1], oldBox[2], oldBox[3]);
    if (scissorWasOn == GL_FALSE) {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- navigation ----

void WebPageView::loadRequest(const std::string& url)
{
    // A direct load passes an empty "from" to the delegate.
    navigate(Entry{url, false, {}}, std::string(), WebPageViewDelegate::NavigationType::OTHER, HistoryMove::PUSH);
}

void WebPageView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    // With no base URL the entry takes kBlankURL. The HTML is stored in the entry, so back,
    // forward and reload replay it.
    navigate(Entry{baseURL.empty() ? kBlankURL : baseURL, true, html}, std::string(),
             WebPageViewDelegate::NavigationType::OTHER, HistoryMove::PUSH);
}

void WebPageView::loadData(const std::string& data, const std::string& /*mimeType*/,
                           const std::string& /*textEncodingName*/, const std::string& baseURL)
{
    // The MIME type and encoding are ignored, and the data is loaded as HTML.
    loadHTMLString(data, baseURL);
}

void WebPageView::followLink(const std::string& url)
{
    navigate(Entry{url, false, {}}, _currentURL, WebPageViewDelegate::NavigationType::LINK_CLICKED,
             HistoryMove::PUSH);
}

void WebPageView::stopLoading()
{
    // Raising the generation makes the pending finishLoad or failLoad of the stopped load return
    // without effect.
    if (_loading) {
        ++_generation;
        _loading = false;
    }
}

void WebPageView::reload()
{
    if (_historyIndex >= 0) {
        // Reuses the current entry with STAY, so the history index does not move.
        navigate(_history[static_cast<size_t>(_historyIndex)], _currentURL, WebPageViewDelegate::NavigationType::RELOAD,
                 HistoryMove::STAY);
    }
}

void WebPageView::goBack()
{
    // The index changes only in finishLoad, so a back navigation that fails or is vetoed leaves
    // the history as it was.
    if (canGoBack()) {
        navigate(_history[static_cast<size_t>(_historyIndex - 1)], _currentURL,
                 WebPageViewDelegate::NavigationType::BACK_FORWARD, HistoryMove::BACK);
    }
}

void WebPageView::goForward()
{
    if (canGoForward()) {
        navigate(_history[static_cast<size_t>(_historyIndex + 1)], _currentURL,
                 WebPageViewDelegate::NavigationType::BACK_FORWARD, HistoryMove::FORWARD);
    }
}

// No script is run, and the result is always empty.
std::string WebPageView::stringByEvaluatingJavaScriptFromString(const std::string& /*script*/) { return std::string(); }

void WebPageView::navigate(const Entry& target, const std::string& from, WebPageViewDelegate::NavigationType type,
                           HistoryMove move)
{
    // The delegate's answers run the owner's code, which may let go of this view.
    retain();
    // A veto leaves the loading state, generation and history untouched. The release balances the
    // retain above.
    if (_delegate != nullptr &&
        !_delegate->shouldStartLoadWithRequest(this, WebPageViewDelegate::Request{target.url, from}, type)) {
        release();
        return;
    }
    // A load in progress is cancelled before the new generation is taken.
    stopLoading();
    // Each completion captures this value and compares it with _generation when it runs.
    const unsigned generation = ++_generation;
    _loading = true;
    if (_delegate != nullptr) {
        // Always called before the outcome, because every outcome path below is deferred.
        _delegate->webViewDidStartLoad(this);
    }

    const std::string scheme = schemeOf(target.url);
    if (target.hasInlineData) {
        // Inline data goes through later too, so finishLoad never runs inside navigate.
        later([generation, target, move](WebPageView* view) {
            view->finishLoad(generation, target, target.inlineData, move);
        });
    } else if (scheme == "http" || scheme == "https") {
        auto* request = new (std::nothrow) network::HttpRequest();
        if (request == nullptr) {
            later([generation, target](WebPageView* view) {
                view->failLoad(generation, target.url, kErrorCannotConnect, "no memory for the request");
            });
        } else {
            std::weak_ptr<WebPageView*> self = _self;
            request->setRequestType(network::HttpRequest::Type::GET);
            request->setUrl(target.url);
            request->setTag("web page");
            // Captures a weak pointer only, so a view destroyed while the request runs is not
            // touched.
            request->setResponseCallback([self, generation, target, move](network::HttpClient*,
                                                                          network::HttpResponse* response) {
                auto alive = self.lock();
                if (!alive) {
                    return;
                }
                if (!response->isSucceeded()) {
                    (*alive)->failLoad(generation, target.url, kErrorCannotConnect, response->getErrorBuffer());
                    return;
                }
                // The body bytes become the page data as they are, with no charset handling.
                const std::vector<char>& body = *response->getResponseData();
                (*alive)->finishLoad(generation, target, std::string(body.begin(), body.end()), move);
            });
            network::HttpClient::getInstance()->send(request);
            // Drops this function's reference once the request is handed to the client.
            request->release();
        }
    } else if (scheme == "file") {
        const std::string path = pathFromFileURL(target.url);
        FileUtils* files = FileUtils::getInstance();
        if (path.empty() || files == nullptr || !files->isFileExist(path)) {
            later([generation, target](WebPageView* view) {
                view->failLoad(generation, target.url, kErrorFileDoesNotExist, "no such file");
            });
        } else {
            // The file is read synchronously here; only the delivery of its bytes is deferred.
            const Data data = files->getDataFromFile(path);
            std::string bytes(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
            later([generation, target, bytes, move](WebPageView* view) {
                view->finishLoad(generation, target, bytes, move);
            });
        }
    } else {
        later([generation, target](WebPageView* view) {
            view->failLoad(generation, target.url, kErrorUnsupportedURL, "this view loads http, https and files only");
        });
    }
    // Balances the retain at the top once the delegate calls are over.
    release();
}

void WebPageView::finishLoad(unsigned generation, const Entry& loaded, const std::string& data, HistoryMove move)
{
    // Ignores the outcome of a load that was stopped or replaced by a later one.
    if (generation != _generation || !_loading) {
        return;
    }
    _loading = false;
    _currentURL = loaded.url;
    _pageData = data;
    switch (move) {
    case HistoryMove::PUSH:
        // For example, a history of 5 at index 1 is cut to 2, dropping the forward entries. The
        // push makes 3 entries and the index becomes 2. From an empty history, index −1, the cut
        // is to 0 and the index becomes 0.
        _history.resize(static_cast<size_t>(_historyIndex + 1));
        _history.push_back(loaded);
        ++_historyIndex;
        break;
    case HistoryMove::BACK:
        // BACK and FORWARD only move the index; the loaded entry is the one already stored there.
        --_historyIndex;
        break;
    case HistoryMove::FORWARD:
        ++_historyIndex;
        break;
    case HistoryMove::STAY:
        break;
    }
    if (_delegate != nullptr) {
        // Retained around the call because the delegate may let go of the view.
        retain();
        _delegate->webViewDidFinishLoad(this);
        release();
    }
}

void WebPageView::failLoad(unsigned generation, const std::string& url, int code, const std::string& description)
{
    if (generation != _generation || !_loading) {
        return;
    }
    _loading = false;
    log("WebPageView: loading %s failed (%d): %s", url.c_str(), code, description.c_str());
    if (_delegate != nullptr) {
        retain();
        _delegate->didFailLoadWithError(this, WebPageViewDelegate::LoadError{code, description, url});
        release();
    }
}

void WebPageView::later(const std::function<void(WebPageView*)>& function)
{
    std::weak_ptr<WebPageView*> self = _self;
    // The function runs on a later turn of the main thread, and only if the view still exists
    // then.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([self, function]() {
        if (auto alive = self.lock()) {
            function(*alive);
        }
    });
}

// ---- URLs ----

std::string WebPageView::schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const bool allowed = std::isalpha(c) != 0 || (i > 0 && (std::isdigit(c) != 0 || c == '+' || c == '-' || c == '.'));
        if (!allowed) {
            return std::string();
        }
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::string WebPageView::fileURLFromPath(const std::string& path)
{
    std::string url = kFileURLPrefix;
    for (char c : path) {
        switch (c) {
        case ' ':
            url += "%20";
            break;
        case '%':
            url += "%25";
            break;
        case '#':
            url += "%23";
            break;
        case '?':
            url += "%3F";
            break;
        default:
            url += c;
            break;
        }
    }
    return url;
}

std::string WebPageView::pathFromFileURL(const std::string& url)
{
    const std::string prefix = kFileURLPrefix;
    if (url.size() <= prefix.size() || schemeOf(url) != "file" || url.compare(4, 3, "://") != 0) {
        return std::string();
    }
    // Only "file:///path" (an empty host) names a file on this machine.
    std::string path;
    for (size_t i = prefix.size(); i < url.size(); ++i) {
        const char c = url[i];
        if (c == '?' || c == '#') {
            break;
        }
        if (c != '%') {
            path += c;
            continue;
        }
        // An escape needs two more characters. A "%4" at the end, or a character that is not a hex
        // digit, refuses the whole URL.
        const int high = i + 2 < url.size() ? StringUtils::hexDigitValue(url[i + 1]) : -1;
        const int low = i + 2 < url.size() ? StringUtils::hexDigitValue(url[i + 2]) : -1;
        // "%00" is refused, so the path never holds a zero byte.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::string();
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !path.empty() && path[0] == '/' ? path : std::string();
}

}  // namespace reef
