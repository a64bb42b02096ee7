/*
 * Wraps a page view that is made on first need, retained, given this object as its delegate and
 * attached to the director's GL view, and forwards loading and navigation calls to it. Local files
 * and base URLs are first resolved under the resource folder and turned into file URLs, and each
 * load records its URL as the owner page. When the page view asks whether to start a load, a URL
 * with the script-call scheme is never loaded and reaches onJsCallback only from the owner's
 * origin. Other URLs must pass the scheme rules before the shouldStartLoading callback decides.
 */
#include "platform/ios/UIWebViewWrapper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/WebPageView.h"

namespace reef {

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path with "." and ".." resolved, relative ones below the resource folder; empty when a relative
// path climbs out of it.
std::string resolvePath(const std::string& path)
{
    // Absolute paths are returned unchanged, without the resource-folder test.
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    const std::filesystem::path root = std::filesystem::path(LinuxPaths::resourceDirectory()).lexically_normal();
    const std::filesystem::path joined = (root / path).lexically_normal();
    const std::string rootText = root.string();
    const std::string joinedText = joined.string();
    // Applies a textual prefix test on normalised paths. With root /app/res, "a/./b.html" gives
    // /app/res/a/b.html and is kept, while "../x" gives /app/x and yields an empty string.
    if (joinedText.compare(0, rootText.size(), rootText) != 0) {
        return std::string();
    }
    return joinedText;
}

// The origin of a URL: scheme and authority in lower case; every file URL shares "file://"; URLs
// without an authority have none.
std::string originOf(const std::string& url)
{
    const std::string scheme = WebPageView::schemeOf(url);
    if (scheme == "file") {
        return "file://";
    }
    const size_t start = url.find("://");
    // The scheme must be followed directly by "://". For example, "mailto:a@b" has no "://" and
    // gets no origin.
    if (scheme.empty() || start != scheme.size()) {
        return std::string();
    }
    const size_t end = url.find_first_of("/?#", start + 3);
    std::string authority = url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    return authority.empty() ? std::string() : scheme + "://" + lowerCase(authority);
}

}  // namespace

UIWebViewWrapper* UIWebViewWrapper::webViewWrapper()
{
    auto* wrapper = new (std::nothrow) UIWebViewWrapper();
    // init always succeeds, so only a failed allocation returns null, and deleting null does
    // nothing.
    if (wrapper != nullptr && wrapper->init()) {
        wrapper->autorelease();
        return wrapper;
    }
    delete wrapper;
    return nullptr;
}

UIWebViewWrapper::~UIWebViewWrapper()
{
    if (_uiWebView != nullptr) {
        // The delegate is cleared before the view is detached and released, so no later callback
        // reaches this object.
        _uiWebView->setDelegate(nullptr);
        _uiWebView->removeFromSuperview();
        REEF_SAFE_RELEASE_NULL(_uiWebView);
    }
    _jsScheme.clear();
}

bool UIWebViewWrapper::init()
{
    shouldStartLoading = nullptr;
    didFinishLoading = nullptr;
    didFailLoading = nullptr;
    return true;
}

void UIWebViewWrapper::setupWebView()
{
    if (_uiWebView == nullptr) {
        // The page view is made once and retained for the wrapper's lifetime; later calls only
        // re-attach it when it has no superview.
        _uiWebView = WebPageView::create();
        if (_uiWebView == nullptr) {
            log("UIWebViewWrapper: could not make the page view");
            return;
        }
        _uiWebView->retain();
        _uiWebView->setDelegate(this);
    }
    if (_uiWebView->superview() == nullptr) {
        _uiWebView->addToView(Director::getInstance()->getOpenGLView());
    }
}

void UIWebViewWrapper::setVisible(bool visible)
{
    if (_uiWebView != nullptr) {
        _uiWebView->setHidden(!visible);
    }
}

void UIWebViewWrapper::setFrameWithX(float x, float y, float width, float height)
{
    setupWebView();
    if (_uiWebView == nullptr) {
        return;
    }
    const Rect frame(x, y, width, height);
    if (!_uiWebView->frame().equals(frame)) {
        _uiWebView->setFrame(frame);
    }
}

// Stored lower-cased; the load check compares it with the scheme of each requested URL.
void UIWebViewWrapper::setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = lowerCase(scheme); }

void UIWebViewWrapper::setAllowedSchemes(const std::vector<std::string>& schemes)
{
    _allowedSchemes.clear();
    for (const std::string& scheme : schemes) {
        _allowedSchemes.push_back(lowerCase(scheme));
    }
}

// ---- loading ----

void UIWebViewWrapper::loadUrl(const std::string& url)
{
    setupWebView();
    if (_uiWebView == nullptr) {
        return;
    }
    // The loaded URL becomes the owner page whose origin script calls are checked against.
    _ownerPageURL = url;
    _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& filePath)
{
    setupWebView();
    if (_uiWebView == nullptr) {
        return;
    }
    const std::string url = fileURLForPath(filePath);
    if (url.empty()) {
        log("UIWebViewWrapper: refused the file %s: it leaves the resource folder", filePath.c_str());
        return;
    }
    _ownerPageURL = url;
    _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    loadData(html, "text/html", "utf-8", baseURL);
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& MIMEType,
                                const std::string& textEncodingName, const std::string& baseURL)
{
    if (_uiWebView == nullptr) {
        return;
    }
    // The base passes the same resource-folder check as loadFile and ends in '/', so relative
    // links resolve inside that folder. This call needs a page view made by an earlier call.
    const std::string base = baseURLForPath(baseURL);
    if (base.empty()) {
        log("UIWebViewWrapper: refused the base %s: it leaves the resource folder", baseURL.c_str());
        return;
    }
    _ownerPageURL = base;
    _uiWebView->loadData(data, MIMEType, textEncodingName, base);
}

void UIWebViewWrapper::stopLoading()
{
    if (_uiWebView != nullptr) {
        _uiWebView->stopLoading();
    }
}

void UIWebViewWrapper::reload()
{
    if (_uiWebView != nullptr) {
        _uiWebView->reload();
    }
}

void UIWebViewWrapper::goBack()
{
    if (_uiWebView != nullptr) {
        _uiWebView->goBack();
    }
}

void UIWebViewWrapper::goForward()
{
    if (_uiWebView != nullptr) {
        _uiWebView->goForward();
    }
}

bool UIWebViewWrapper::canGoBack() const { return _uiWebView != nullptr && _uiWebView->canGoBack(); }

bool UIWebViewWrapper::canGoForward() const { return _uiWebView != nullptr && _uiWebView->canGoForward(); }

void UIWebViewWrapper::evaluateJS(const std::string& js)
{
    setupWebView();
    if (_uiWebView != nullptr) {
        _uiWebView->stringByEvaluatingJavaScriptFromString(js);
    }
}

void UIWebViewWrapper::setScalesPageToFit(bool scalesPageToFit)
{
    if (_uiWebView != nullptr) {
        _uiWebView->setScalesPageToFit(scalesPageToFit);
    }
}

// ---- paths ----

std::string UIWebViewWrapper::fileURLForPath(const std::string& path)
{
    const std::string resolved = resolvePath(path);
    return resolved.empty() ? std::string() : WebPageView::fileURLFromPath(resolved);
}

std::string UIWebViewWrapper::baseURLForPath(const std::string& path)
{
    std::string url = fileURLForPath(path);
    // A trailing slash makes the URL name a folder, so a URL ending in .../pages becomes
    // .../pages/.
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    return url;
}

bool UIWebViewWrapper::isResourceFileURL(const std::string& url)
{
    std::string path = WebPageView::pathFromFileURL(url);
    // Trailing slashes are trimmed, but a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // Both paths are made canonical, which resolves ".." and symbolic links of existing parts,
    // before they are compared; any filesystem error rejects the URL.
    const std::filesystem::path root = std::filesystem::weakly_canonical(LinuxPaths::resourceDirectory(), error);
    if (error || root.empty()) {
        return false;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    // Compared a path element at a time, so that "/res-other" is not taken for a child of "/res".
    auto rootPart = root.begin();
    auto part = resolved.begin();
    // A root with a trailing separator ends in an empty element, which stops the loop instead of
    // being compared.
    for (; rootPart != root.end() && !rootPart->empty(); ++rootPart, ++part) {
        if (part == resolved.end() || *part != *rootPart) {
            return false;
        }
    }
    FileUtils* files = FileUtils::getInstance();
    // A file under the folder is still refused when FileUtils places it inside the writable path,
    // or when there is no FileUtils instance.
    return files != nullptr && !files->isInsideWritablePath(path, true);
}

// ---- the page view's questions ----

bool UIWebViewWrapper::isNavigationAllowed(const std::string& url) const
{
    const std::string scheme = WebPageView::schemeOf(url);
    // http and https always pass; file URLs pass only under the resource folder; any other scheme
    // passes only when listed in setAllowedSchemes; a URL with no scheme never passes.
    if (scheme == "http" || scheme == "https") {
        return true;
    }
    if (scheme == "file") {
        return isResourceFileURL(url);
    }
    return !scheme.empty() && std::find(_allowedSchemes.begin(), _allowedSchemes.end(), scheme) != _allowedSchemes.end();
}

bool UIWebViewWrapper::isFromOwnersSite(const Request& request) const
{
    if (request.mainDocumentURL.empty()) {
        return true;  // the owner's own call, not a page's
    }
    const std::string origin = originOf(request.mainDocumentURL);
    return !origin.empty() && origin == originOf(_ownerPageURL);
}

bool UIWebViewWrapper::shouldStartLoadWithRequest(WebPageView* /*view*/, const Request& request,
                                                  NavigationType /*type*/)
{
    const std::string& url = request.url;
    const std::string scheme = WebPageView::schemeOf(url);
    // Script-call URLs are checked first and are never loaded, whether the callback ran or the
    // call was refused.
    if (!_jsScheme.empty() && scheme == _jsScheme) {
        if (!isFromOwnersSite(request)) {
            log("UIWebViewWrapper: refused a script call from a page of %s", originOf(request.mainDocumentURL).c_str());
        } else if (onJsCallback) {
            onJsCallback(url);
        }
        return false;
    }
    if (!isNavigationAllowed(url)) {
        log("UIWebViewWrapper: refused to load a %s URL", scheme.empty() ? "scheme-less" : scheme.c_str());
        return false;
    }
    // The caller's callback has the last word on URLs that passed the scheme rules.
    if (shouldStartLoading && !url.empty()) {
        return shouldStartLoading(url);
    }
    return true;
}

void UIWebViewWrapper::webViewDidFinishLoad(WebPageView* view)
{
    if (didFinishLoading) {
        didFinishLoading(view->currentURL());
    }
}

void UIWebViewWrapper::didFailLoadWithError(WebPageView* /*view*/, const LoadError& error)
{
    // Failures without a failing URL are not reported.
    if (didFailLoading && !error.failingURL.empty()) {
        didFailLoading(error.failingURL);
    }
}

}  // namespace reef
