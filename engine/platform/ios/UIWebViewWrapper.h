// The native half of an embedded web page: puts a web page view over the GL view and turns its
// loading, navigation and script calls into engine strings and callbacks. Pages reach the program
// through the script scheme only from the site the owner loaded; pages load over http and https or
// from the resource folder (never the writable folder), other schemes only when the owner allows them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "platform/linux/WebPageViewDelegate.h"

namespace reef {

class WebPageView;

class UIWebViewWrapper : public Ref, private WebPageViewDelegate {
public:
    // A new, autoreleased wrapper; null when it cannot be allocated.
    static UIWebViewWrapper* webViewWrapper();
    ~UIWebViewWrapper() override;

    bool init();

    // Creates the page view when missing and puts it over the GL view when it is not placed yet.
    void setupWebView();
    void setVisible(bool visible);
    // In platform points, origin top left.
    void setFrameWithX(float x, float y, float width, float height);
    void setJavascriptInterfaceScheme(const std::string& scheme);
    const std::string& jsScheme() const { return _jsScheme; }

    void loadUrl(const std::string& url);
    // A relative path is taken inside the resource folder and must stay there.
    void loadFile(const std::string& filePath);
    // Neither creates the page view: before one exists they do nothing. The base URL follows the
    // base-URL rule (see baseURLForPath).
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadData(const std::string& data, const std::string& MIMEType, const std::string& textEncodingName,
                  const std::string& baseURL);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    // Page scripts are not run on this platform; the call only makes sure the view exists.
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scalesPageToFit);

    // Schemes besides http, https and resource files that pages may navigate to; none by default.
    void setAllowedSchemes(const std::vector<std::string>& schemes);

    // The page view; null until first needed.
    WebPageView* uiWebView() const { return _uiWebView; }

    // Base-URL rule: a path starting with "/" is used as it is; any other is put below the resource
    // folder and must stay inside it after "." and ".." are resolved; the result is a file URL with
    // blanks written "%20" and a closing "/". Empty when the path leaves the resource folder.
    static std::string baseURLForPath(const std::string& path);
    // The file URL of a file path, resolved the same way but without the closing "/"; empty when refused.
    static std::string fileURLForPath(const std::string& path);
    // Whether a file URL names a file inside the resource folder and outside the writable folder,
    // with symbolic links resolved.
    static bool isResourceFileURL(const std::string& url);

    std::function<bool(const std::string&)> shouldStartLoading;
    std::function<void(const std::string&)> didFinishLoading;
    std::function<void(const std::string&)> didFailLoading;
    std::function<void(const std::string&)> onJsCallback;

private:
    UIWebViewWrapper() = default;

    // WebPageViewDelegate
    bool shouldStartLoadWithRequest(WebPageView* view, const Request& request, NavigationType type) override;
    void webViewDidFinishLoad(WebPageView* view) override;
    void didFailLoadWithError(WebPageView* view, const LoadError& error) override;

    bool isNavigationAllowed(const std::string& url) const;
    bool isFromOwnersSite(const Request& request) const;

    WebPageView* _uiWebView = nullptr;  // retained
    std::string _jsScheme;              // lower case
    std::vector<std::string> _allowedSchemes;
    // What the owner last asked to load: script calls are taken from pages of its site only.
    std::string _ownerPageURL;
};

}  // namespace reef
