#include "UiTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"
#include "renderer/TextureCache.h"

namespace reef {
namespace test {

void sendTouch(EventTouch::EventCode code, float x, float y)
{
    static Touch* touch = nullptr;
    if (touch == nullptr) {
        touch = new Touch();
    }
    // The platform reports view points, origin top left.
    touch->setTouchInfo(0, x, static_cast<float>(kWindowHeight) - y);
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

std::string halvesImage(int w, int h)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("reef-ui-halves-" + std::to_string(w) + "x" + std::to_string(h) + ".png"))
            .string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B c = x < w / 2 ? kHalfLeft : kHalfRight;
            uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, false);
    TextureCache::getInstance()->addImageWithKey(image, path);
    image->release();
    return path;
}

}  // namespace test
}  // namespace reef

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
