/*
 * Implements the application for this platform. It keeps one shared application instance, and its
 * startup registers the widget classes and hands the main loop to DirectorCaller. Language
 * detection maps the preferred locale's two-letter code to a LanguageType.
 */
#include "platform/Application.h"

#include <cstring>

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/linux/DisplayInfo.h"
#include "platform/linux/SystemLocale.h"
#include "platform/linux/UrlOpener.h"
#include "ui/WidgetRegistry.h"

namespace reef {

namespace {

Application* s_sharedApplication = nullptr;

// Room for two letters and the terminator.
char s_languageCode[3] = {0, 0, 0};

struct LanguageEntry {
    const char* code;
    LanguageType language;
};

// Compared in this order.
const LanguageEntry kLanguageTable[] = {
    {"zh", LanguageType::CHINESE},    {"en", LanguageType::ENGLISH},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},    {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},      {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},   {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},     {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
    {"tr", LanguageType::TURKISH},    {"uk", LanguageType::UKRAINIAN},
};

}  // namespace

// Tears down the script engine first, then the autorelease pool manager.
ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

// Each constructed application becomes the shared one; the destructor clears the pointer only if
// it still points at this object.
Application::Application() { s_sharedApplication = this; }

Application::~Application()
{
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

Application* Application::getInstance() { return s_sharedApplication; }

int Application::run()
{
    // Registered by call rather than by static records, which the linker drops from a static library.
    ui::WidgetRegistry::registerWidgetClasses();
    // The main loop starts only when launching succeeds; run returns 0 either way.
    if (applicationDidFinishLaunching()) {
        DirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void Application::setAnimationInterval(double interval)
{
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

const char* Application::getCurrentLanguageCode()
{
    const std::string code = SystemLocale::languageCode(SystemLocale::preferredLocaleIdentifier());
    // Zeroing first keeps a terminator in place, because strncpy writes none when the code has two
    // or more letters. Longer codes are cut to two letters, e.g. "pt" stays as it is and "fil"
    // becomes "fi".
    std::memset(s_languageCode, 0, sizeof(s_languageCode));
    std::strncpy(s_languageCode, code.c_str(), sizeof(s_languageCode) - 1);
    return s_languageCode;
}

LanguageType Application::languageOfCode(const char* code)
{
    // The first exact match in table order wins; a code not in the table, e.g. "sv", yields
    // ENGLISH.
    for (const LanguageEntry& entry : kLanguageTable) {
        if (std::strcmp(code, entry.code) == 0) {
            return entry.language;
        }
    }
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() { return languageOfCode(getCurrentLanguageCode()); }

Application::Platform Application::getTargetPlatform()
{
    constexpr int kPadIdiom = 1;
    // Any idiom other than the pad one, including unknown ones, counts as a phone.
    return DisplayInfo::getUserInterfaceIdiom() == kPadIdiom ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

bool Application::openURL(const std::string& url) { return UrlOpener::open(url); }

// Screen size changes are ignored on this platform.
void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

}  // namespace reef
