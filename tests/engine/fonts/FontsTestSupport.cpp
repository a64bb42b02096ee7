/*
 * Shared helpers for the font tests. fixturesDir() makes one temporary directory per process,
 * fills it by running a Python generator script and registers its removal at exit, and fixture()
 * joins names onto it. latinFont() and chineseFont() each look once among fixed paths and give an
 * empty string when none exists, which the fixtures treat as a reason to skip. inkedPixels() and
 * near() judge drawn output by reading back the window and comparing colours, and AtlasDeleter
 * lets AtlasPtr drop an atlas reference.
 */
#include "FontsTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"

namespace reef {
namespace test {

namespace {

void removeFixtures()
{
    if (!fixturesDir().empty()) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing while the process exits.
        std::filesystem::remove_all(fixturesDir(), ignored);
    }
}

std::string firstExisting(const std::vector<std::string>& candidates)
{
    for (const std::string& path : candidates) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return std::string();
}

}  // namespace

// The atlas is reference counted, so the deleter drops one reference with release rather than
// deleting it.
void AtlasDeleter::operator()(FontAtlas* atlas) const { atlas->release(); }

// Reads the whole window and counts the pixels in [x0, x1) by [y0, y1), clamped to the window,
// whose red, green and blue ORed together exceed 40. Rows count up from the bottom, as
// glReadPixels returns them, and alpha is ignored.
int inkedPixels(int x0, int y0, int x1, int y1)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWindowWidth * kWindowHeight * 4));
    // Packs rows back to back, as the (y * kWindowWidth + x) * 4 indexing assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kWindowHeight); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, kWindowWidth); ++x) {
            const uint8_t* p = &pixels[static_cast<size_t>((y * kWindowWidth + x) * 4)];
            count += (p[0] | p[1] | p[2]) > 40 ? 1 : 0;
        }
    }
    return count;
}

bool near(const Color4B& a, const Color4B& b, int tolerance)
{
    // Each channel is compared on its own, with the tolerance inclusive. The components are
    // promoted to int before subtracting, so the difference can be negative.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

const std::string& latinFont()
{
    // Built once, from the first candidate that exists, or empty when none does.
    static const std::string path = firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
    return path;
}

const std::string& chineseFont()
{
    static const std::string path = firstExisting({"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"});
    return path;
}

const std::string& fixturesDir()
{
    static const std::string dir = [] {
        // mkdtemp rewrites the XXXXXX in place, so the pattern is copied into a writable,
        // NUL-terminated buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "reef-fonts-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made == nullptr) {
            return std::string();
        }
        // The trailing slash lets fixture() append names directly.
        const std::string out = std::string(made) + "/";
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/fonts/make_fixtures.py";
        const int status = std::system(("/usr/bin/python3 '" + script + "' '" + out + "'").c_str());
        // Only a normal exit with status 0 counts as success; any failure leaves the directory
        // name empty.
        const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok ? out : std::string();
    }();
    // Removal is registered once, after the directory is set, so removeFixtures reads the finished
    // value at exit.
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
