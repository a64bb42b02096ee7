// The game's application object: its launch handler sets the design resolution, the frame interval
// and the asset search paths and runs the loading scene; in the background the director stops, and
// back in front it starts again with a time step of 0 for the first frame.
#pragma once

#include <string>
#include <vector>

#include "platform/Application.h"

class AppDelegate : public reef::Application {
public:
    // Every screen is laid out on this design size, stretched to the frame (policy 0).
    static constexpr float kDesignWidth = 1280.0f;
    static constexpr float kDesignHeight = 720.0f;
    // Seconds per frame: 30 frames per second.
    static constexpr double kFrameInterval = 1.0 / 30.0;

    // The asset folders, searched in this order (the third is spelled as the pack names it).
    static const std::vector<std::string>& searchPaths();

    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
