// What the owner of a web page view is asked and told: whether a navigation may start (with the page
// it comes from), and when a page starts, finishes or fails to load.
#pragma once

#include <string>

namespace reef {

class WebPageView;

class WebPageViewDelegate {
public:
    // Why a navigation happens, numbered as the phone numbers them.
    enum class NavigationType {
        LINK_CLICKED = 0,
        FORM_SUBMITTED = 1,
        BACK_FORWARD = 2,
        RELOAD = 3,
        FORM_RESUBMITTED = 4,
        OTHER = 5,
    };

    // A navigation: the URL to load and the URL of the page that asks for it (empty when the view's
    // owner asked, not a page).
    struct Request {
        std::string url;
        std::string mainDocumentURL;
    };

    // A failed load: an error code of the platform's URL loading, a description and the failing URL.
    struct LoadError {
        int code = 0;
        std::string description;
        std::string failingURL;
    };

    virtual ~WebPageViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebPageView* /*view*/, const Request& /*request*/,
                                            NavigationType /*type*/)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebPageView* /*view*/) {}
    virtual void webViewDidFinishLoad(WebPageView* /*view*/) {}
    virtual void didFailLoadWithError(WebPageView* /*view*/, const LoadError& /*error*/) {}
};

}  // namespace reef
