// Stands in for the phone's web page view: loads a page with the engine's HTTP client, from a file or
// from text given by the owner, asks its delegate before every navigation and tells it when a load
// starts, finishes or fails, keeps the back and forward list, and draws a plain panel over the GL
// view where the page would be. It runs no page scripts; a link on the shown page is followed only
// when the owner (or a test) calls followLink.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "platform/linux/WebPageViewDelegate.h"

namespace reef {

class EventListenerCustom;
class GLView;

class WebPageView : public Ref {
public:
    // Error codes of failed loads, numbered as the phone's URL loading numbers them.
    static constexpr int kErrorUnsupportedURL = -1002;
    static constexpr int kErrorCannotConnect = -1004;
    static constexpr int kErrorFileDoesNotExist = -1100;
    // The document URL of text loaded without a base URL.
    static constexpr const char* kBlankURL = "about:blank";
    // The colour of the panel drawn where the page would be.
    static const Color4B kPanelColor;

    static WebPageView* create();
    ~WebPageView() override;

    // Not retained; the owner clears it before it goes.
    void setDelegate(WebPageViewDelegate* delegate) { _delegate = delegate; }
    WebPageViewDelegate* getDelegate() const { return _delegate; }

    // Puts the view over the GL view's surface (the phone's view hierarchy has the platform view there).
    void addToView(GLView* view);
    void removeFromSuperview();
    GLView* superview() const { return _superview; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool isHidden() const { return _hidden; }
    // In the platform view's points, origin top left.
    void setFrame(const Rect& frame) { _frame = frame; }
    const Rect& frame() const { return _frame; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    bool scalesPageToFit() const { return _scalesPageToFit; }

    // ---- navigation; each asks the delegate first ----
    void loadRequest(const std::string& url);
    // Shows the text or bytes as the page at the base URL (kBlankURL when empty).
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                  const std::string& baseURL);
    // The shown page navigates to a URL (a tapped link); the request names the shown page as its origin.
    void followLink(const std::string& url);
    // Drops the load in progress without reporting it.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < static_cast<int>(_history.size()); }
    bool isLoading() const { return _loading; }
    // Page scripts are not run here: the answer is always empty.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // The URL and the bytes of the page shown; empty before the first load finished.
    const std::string& currentURL() const { return _currentURL; }
    const std::string& pageData() const { return _pageData; }

    // The URL's scheme in lower case; empty when it has none.
    static std::string schemeOf(const std::string& url);
    // "file://" and the absolute path with blanks, "%" and "#" and "?" escaped.
    static std::string fileURLFromPath(const std::string& path);
    // The path of a "file://" URL with its escapes decoded; empty for another URL or a bad escape.
    static std::string pathFromFileURL(const std::string& url);

private:
    WebPageView();

    // Where a finished load leaves the back and forward list.
    enum class HistoryMove { PUSH, BACK, FORWARD, STAY };
    struct Entry {
        std::string url;
        bool hasInlineData = false;
        std::string inlineData;
    };

    void navigate(const Entry& target, const std::string& from, WebPageViewDelegate::NavigationType type,
                  HistoryMove move);
    void finishLoad(unsigned generation, const Entry& loaded, const std::string& data, HistoryMove move);
    void failLoad(unsigned generation, const std::string& url, int code, const std::string& description);
    // Runs the function on the main thread at the next scheduler step, unless this view is gone.
    void later(const std::function<void(WebPageView*)>& function);
    void drawPanel();

    WebPageViewDelegate* _delegate = nullptr;
    GLView* _superview = nullptr;  // not retained: the GL view outlives every scene
    EventListenerCustom* _afterDrawListener = nullptr;
    bool _hidden = false;
    Rect _frame;
    bool _scalesPageToFit = false;

    std::vector<Entry> _history;
    int _historyIndex = -1;
    std::string _currentURL;
    std::string _pageData;
    bool _loading = false;
    // Loads finish only while their generation is the current one; stopping or a new load moves it on.
    unsigned _generation = 0;
    // Answers of the HTTP client and queued steps hold this weakly, so they find nothing once the view
    // has gone.
    std::shared_ptr<WebPageView*> _self;
};

}  // namespace reef
