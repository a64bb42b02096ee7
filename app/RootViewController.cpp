/*
 * Applies the landscape-only rotation rule and, after a rotation, passes the platform view's new
 * width and height to the application.
 */
#include "RootViewController.h"

#include "director/Director.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/ios/EAGLView.h"

RootViewController::RootViewController() = default;

RootViewController::~RootViewController() = default;

// Only orientations 3 and 4 pass here, while supportedInterfaceOrientations allows every one but
// upside-down.
bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

void RootViewController::didRotateFromInterfaceOrientation(int /*fromOrientation*/)
{
    reef::GLView* glView = reef::Director::getInstance()->getOpenGLView();
    // Nothing is reported unless both the director's GL view and its platform view exist.
    if (glView == nullptr || glView->getEAGLView() == nullptr) {
        return;
    }
    reef::EAGLView* native = glView->getEAGLView();
    reef::Application::getInstance()->applicationScreenSizeChanged(native->getWidth(), native->getHeight());
}

void RootViewController::setView(std::unique_ptr<reef::EAGLView> view) { _view = std::move(view); }
