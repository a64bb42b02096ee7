/*
 * Implements the shared helpers of the texture tests. The fixtures folder is made once per
 * process: a fresh temporary directory is filled by a Python script, and the folder is removed at
 * exit. Other helpers read back the whole window as tightly packed RGBA bytes, compare colours
 * channel by channel, and send touches through the director's event dispatcher using one reused
 * Touch object. fixture() builds its paths on fixturesDir(), so the first call to either one makes
 * the folder and registers its removal.
 */
#include "TexturesTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"

namespace reef {
namespace test {

namespace {

// Runs from atexit, registered by fixturesDir(). It uses the error_code overload of remove_all, so
// a failed removal at exit is ignored rather than thrown. It is skipped when fixturesDir()
// returned an empty name.
void removeFixtures()
{
    if (!fixturesDir().empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(fixturesDir(), ignored);
    }
}

}  // namespace

std::vector<uint8_t> readWindow()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWindowWidth * kWindowHeight * 4));
    // Pack alignment 1 makes glReadPixels write rows back to back with no padding, matching the
    // buffer's size of exactly width x height x 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool near(const Color4B& a, const Color4B& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

void sendTouch(EventTouch::EventCode code, float x, float y)
{
    // One Touch is shared by every call and never freed, so BEGAN, MOVED and ENDED all carry the
    // same object and id 0.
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

const std::string& fixturesDir()
{
    // Runs only on the first call. mkdtemp needs a writable, NUL-terminated buffer ending in
    // XXXXXX, and it replaces those characters in place.
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "reef-textures-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made == nullptr) {
            return std::string();
        }
        const std::string out = std::string(made) + "/";
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/textures/make_fixtures.py";
        const int status = std::system(("/usr/bin/python3 '" + script + "' '" + out + "'").c_str());
        // std::system gives -1 when no shell could be run, and otherwise a wait status. Only a
        // normal exit with code 0 counts as success, so a crash, a signal or a script error all
        // yield an empty folder name.
        const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok ? out : std::string();
    }();
    // This is registered after dir is constructed, so at exit removeFixtures runs before dir is
    // destroyed and can still read it.
    static const bool cleanupRegistered = [] { return atexit(removeFixtures) == 0; }();
    (void)cleanupRegistered;
    return dir;
}

std::string fixture(const std::string& name) { return fixturesDir() + name; }

}  // namespace test
}  // namespace reef

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
