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

namespace {

// Puts an image of w x h pixels, coloured by colourAt(x), in the texture cache under a file name that
// exists, so that the name resolves and the cache answers for it.
template <typename ColourAt>
std::string cachedImage(const std::string& name, int w, int h, ColourAt colourAt)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("reef-ui-" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png"))
                                 .string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B c = colourAt(x);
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

}  // namespace

std::string halvesImage(int w, int h)
{
    return cachedImage("halves", w, h, [w](int x) { return x < w / 2 ? kHalfLeft : kHalfRight; });
}

std::string solidImage(int w, int h, const Color4B& colour)
{
    const std::string name = "solid-" + std::to_string(colour.r) + "-" + std::to_string(colour.g) + "-" +
                             std::to_string(colour.b) + "-" + std::to_string(colour.a);
    return cachedImage(name, w, h, [colour](int) { return colour; });
}

}  // namespace test
}  // namespace reef

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
