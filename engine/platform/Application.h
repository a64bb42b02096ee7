// The single application object: the game's application delegate derives from it; the engine's part
// answers the platform questions and passes the frame interval to the display link.
#pragma once

#include "platform/ApplicationProtocol.h"

namespace reef {

class Application : public ApplicationProtocol {
public:
    // Registers this object as the shared application (a later one replaces it).
    Application();
    ~Application() override;

    // The shared application, or null.
    static Application* getInstance();

    // Runs the launch handler and, when it succeeds, starts the main loop. Returns 0 either way.
    int run();

    void setAnimationInterval(double interval) override;
    LanguageType getCurrentLanguage() override;
    // Two letters at most, in a buffer that the next call overwrites.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    bool openURL(const std::string& url) override;
    // The platform view's new size in pixels after a rotation; nothing in the engine.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The language number of a language code; English for any code not in the table.
    static LanguageType languageOfCode(const char* code);
};

}  // namespace reef
