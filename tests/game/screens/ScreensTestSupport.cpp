#include "ScreensTestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "2d/ActionManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Touch.h"
#include "platform/AssetScrambler.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

namespace screens_test {

namespace fs = std::filesystem;
using namespace reef;

namespace {

void removeRoot(const std::string& root)
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// Every PNG the script wrote becomes the scrambled ".start" asset of the same name under "vesk/".
bool scrambleInto(const fs::path& plain, const fs::path& assets)
{
    for (const auto& entry : fs::recursive_directory_iterator(plain)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AssetScrambler::scramble(bytes.data(), bytes.size());
        fs::path target = assets / fs::relative(entry.path(), plain);
        target.replace_extension(".start");
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    return true;
}

}  // namespace

Color4B spinnerColour(int frame)
{
    return Color4B(static_cast<uint8_t>(frame * 20), static_cast<uint8_t>(255 - frame * 20), 60, 255);
}

Color4B digitColour(int digit)
{
    return Color4B(static_cast<uint8_t>(digit * 25 + 5), static_cast<uint8_t>(200 - digit * 20), 100, 255);
}

const std::string& resourceRoot()
{
    static const std::string root = []() -> std::string {
        std::string pattern = (fs::temp_directory_path() / "reef-screens-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            return std::string();
        }
        const std::string made = buffer.data();
        static std::string cleanup;
        cleanup = made;
        std::atexit([] { removeRoot(cleanup); });
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/screens/make_pictures.py";
        const std::string plain = made + "/plain";
        const int status = std::system(("/usr/bin/python3 '" + script + "' '" + plain + "'").c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !scrambleInto(plain, made + "/vesk")) {
            return std::string();
        }
        return made + "/";
    }();
    // Every time: a director that ended takes the file utilities and their search paths with it.
    if (!root.empty()) {
        std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
        if (std::find(paths.begin(), paths.end(), root) == paths.end()) {
            paths.push_back(root);
            FileUtils::getInstance()->setSearchPaths(paths);
        }
    }
    return root;
}

GameDesignSize::GameDesignSize()
{
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                                      ResolutionPolicy::STRETCH);
}

GameDesignSize::~GameDesignSize()
{
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setDesignResolutionSize(static_cast<float>(test::kWindowWidth), static_cast<float>(test::kWindowHeight),
                                      ResolutionPolicy::STRETCH);
    }
}

void sendTouch(EventTouch::EventCode code, float x, float y)
{
    static Touch* touch = new Touch();
    const Size design = Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    // Touches travel in design points with the origin top left.
    touch->setTouchInfo(0, x, design.height - y);
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void stepActions(float dt) { Director::getInstance()->getActionManager()->update(dt); }

}  // namespace screens_test

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
