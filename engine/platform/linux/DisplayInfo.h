// What the desktop tells about the screen in place of the phone's: dots per inch of the display, the
// screen scale, the interface idiom and the interface orientation (the game runs in landscape).
#pragma once

#include <functional>

namespace reef {

class DisplayInfo {
public:
    // Interface orientations, numbered as the phone numbers them.
    enum Orientation {
        PORTRAIT = 1,
        PORTRAIT_UPSIDE_DOWN = 2,
        LANDSCAPE_RIGHT = 3,  // home button on the right
        LANDSCAPE_LEFT = 4,   // home button on the left
    };
    // The phone idiom: this build always presents itself as a phone.
    static constexpr int kPhoneIdiom = 0;

    // Horizontal dots per inch of the first display; 0 when the display cannot tell.
    using DPIQuery = std::function<float()>;
    static float queryDisplayDPI();
    // Replaces the display query (tests); an empty function restores the desktop's.
    static void setDPIQuery(const DPIQuery& query);

    // The usable size of the first display in pixels (without panels and docks); false when no
    // display can tell (headless).
    static bool usableScreenSize(int& width, int& height);

    // Pixels per point of the main screen.
    static float getScreenScale() { return 1.0f; }
    static int getUserInterfaceIdiom() { return kPhoneIdiom; }

    static int getStatusBarOrientation();
    // Tests and scripted runs turn the device.
    static void setStatusBarOrientation(int orientation);
};

}  // namespace reef
