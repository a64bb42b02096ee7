// The hooks between the platform's application life and the game: launch, background and foreground,
// and the questions the engine answers for the game (language, platform, opening a URL).
#pragma once

#include <string>

namespace reef {

// Languages the application can report, in this numbering.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
};

class ApplicationProtocol {
public:
    // The device kinds this system reports.
    enum class Platform {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Tears down the script-engine holder and the autorelease pools, in this order.
    virtual ~ApplicationProtocol();

    // The game's launch handler; false leaves the main loop unstarted.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Seconds between frames, handed on to the display link.
    virtual void setAnimationInterval(double interval) = 0;
    // Runs before any view exists; may change the GL view's context attributes.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace reef
