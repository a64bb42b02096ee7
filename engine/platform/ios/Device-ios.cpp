#include "platform/Device.h"

#include "platform/ios/AccelerometerDispatcher.h"
#include "platform/linux/DisplayInfo.h"
#include "platform/linux/TextRenderer.h"

namespace reef {

namespace {

// -1 until computed.
int s_dpi = -1;

// Dots per inch at scale 1 by interface idiom, for a display that does not report its own.
constexpr float kPhoneDPI = 163.0f;
constexpr float kPadDPI = 132.0f;
constexpr float kOtherIdiomDPI = 160.0f;
constexpr int kPadIdiom = 1;
// A display answer above this is taken as a wrong report rather than a screen.
constexpr float kMaxPlausibleDPI = 4000.0f;

float fallbackDPI()
{
    const int idiom = DisplayInfo::getUserInterfaceIdiom();
    const float base = idiom == kPadIdiom ? kPadDPI : (idiom != DisplayInfo::kPhoneIdiom ? kOtherIdiomDPI : kPhoneDPI);
    return DisplayInfo::getScreenScale() * base;
}

}  // namespace

int Device::getDPI()
{
    if (s_dpi != -1) {
        return s_dpi;
    }
    const float reported = DisplayInfo::queryDisplayDPI();
    s_dpi = static_cast<int>(reported > 0.0f && reported < kMaxPlausibleDPI ? reported : fallbackDPI());
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment,
                                   int& width, int& height, bool& hasPremultipliedAlpha)
{
    return TextRenderer::getTextureDataForText(text, textDefinition, alignment, width, height,
                                               hasPremultipliedAlpha);
}

}  // namespace reef
