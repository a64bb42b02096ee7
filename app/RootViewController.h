// The view controller that holds the engine's platform view: landscape only, no status bar, and a
// rotation hands the view's new pixel size to the application.
#pragma once

#include <memory>

namespace reef {
class EAGLView;
}

class RootViewController {
public:
    // Interface orientations as the platform numbers them, and the mask of every one but upside-down.
    static constexpr int kLandscapeRight = 3;
    static constexpr int kLandscapeLeft = 4;
    static constexpr int kAllButUpsideDownMask = 26;

    RootViewController();
    ~RootViewController();

    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    int supportedInterfaceOrientations() const { return kAllButUpsideDownMask; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    void didRotateFromInterfaceOrientation(int fromOrientation);

    // The controller owns the view it is given.
    void setView(std::unique_ptr<reef::EAGLView> view);
    reef::EAGLView* view() const { return _view.get(); }

private:
    std::unique_ptr<reef::EAGLView> _view;
};
