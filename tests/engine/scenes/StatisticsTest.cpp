// The director's statistics display: off by default, turned on by the console's "fps on", drawn over
// the scene in the bottom-left corner from the embedded character map, and gone again with "fps off";
// its three texts, the frame rate's refresh every 0.1 s under an injected clock, and where the lines
// sit in the visible area.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "director/Console.h"
#include "director/Director.h"
#include "director/FPSImage.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "SceneTestSupport.h"

namespace reef {
namespace {

// Reads the director's statistics labels, which it keeps to itself.
struct StatsLabels : Director {
    static LabelAtlas* fps(Director* d) { return d->*(&StatsLabels::_FPSLabel); }
    static LabelAtlas* calls(Director* d) { return d->*(&StatsLabels::_drawnBatchesLabel); }
    static LabelAtlas* verts(Director* d) { return d->*(&StatsLabels::_drawnVerticesLabel); }
};

std::string callsText(unsigned long calls)
{
    char text[64];
    std::snprintf(text, sizeof(text), "GL calls:%6lu", calls);
    return text;
}

std::string vertsText(unsigned long verts)
{
    char text[64];
    std::snprintf(text, sizeof(text), "GL verts:%6lu", verts);
    return text;
}

std::string frameRateText(float frameRate, float secondsPerFrame)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f / %.3f", static_cast<double>(frameRate),
                  static_cast<double>(secondsPerFrame));
    return text;
}

// The statistics switched on and frames timed by a clock that moves only when told.
class StatisticsFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::sceneDirector();
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        director->setClock([this](Director::TimeOfDay* out) {
            *out = now;
            return true;
        });
        director->setDisplayStats(true);
    }
    void TearDown() override
    {
        if (director != nullptr) {
            director->setDisplayStats(false);
            director->setClock(Director::Clock());
        }
    }
    void frame(int64_t microseconds)
    {
        const int64_t total = now.seconds * 1000000 + now.microseconds + microseconds;
        now.seconds = total / 1000000;
        now.microseconds = static_cast<int32_t>(total % 1000000);
        test::drawFrame();
    }

    Director* director = nullptr;
    Director::TimeOfDay now{5000, 0};
};

TEST_F(StatisticsFrames, TheFrameRateIsRefreshedAfterATenthOfASecond)
{
    test::drawFrame(Scene::create());
    frame(200000);  // long enough for a refresh: the time since the last one starts again from 0
    const std::string shown = StatsLabels::fps(director)->getString();
    // 40 ms frames: the text stays for two of them and changes on the third (0.12 s > 0.1 s).
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const float secondsPerFrame = director->getSecondsPerFrame();  // as it stands when shown
        frame(40000);
        const std::string expected = frameRateText(director->getFrameRate(), secondsPerFrame);
        ASSERT_NE(expected, shown) << "the smoothed rate moved, so a refresh would show";
        EXPECT_EQ(StatsLabels::fps(director)->getString(), i < 3 ? shown : expected);
    }
}

TEST_F(StatisticsFrames, DrawCallsAndVerticesOfTheSceneAreShownInSixColumns)
{
    struct Case {
        int layers;
        unsigned long calls;
        unsigned long verts;
    };
    const std::vector<Case> cases = {{2, 2, 8}, {1, 1, 4}, {3, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        Scene* scene = Scene::create();
        for (int i = 0; i < c.layers; ++i) {
            LayerColor* layer = LayerColor::createWithColor(Color4B(0, 0, 255, 255));
            layer->setContentSize(Size(10, 10));
            scene->addChild(layer);
        }
        test::drawFrame(scene);
        EXPECT_EQ(StatsLabels::calls(director)->getString(), callsText(c.calls));
        EXPECT_EQ(StatsLabels::verts(director)->getString(), vertsText(c.verts));
    }
}

TEST_F(StatisticsFrames, TheLinesSitAtTheVisibleOriginTwentyTwoPointsApart)
{
    GLView* view = director->getOpenGLView();
    const Size design = view->getDesignResolutionSize();
    const ResolutionPolicy policy = view->getResolutionPolicy();
    struct Case {
        const char* name;
        Size design;
        ResolutionPolicy policy;
        Vec2 origin;
    };
    const std::vector<Case> cases = {
        {"whole window", design, policy, Vec2(0, 0)},
        // 48 x 64 cropped onto the 96 x 64 window at scale 2: the visible area starts 16 points up.
        {"cropped", Size(48, 64), ResolutionPolicy::CROP, Vec2(0, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatsLabels::fps(director)->setString("12.5");
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);  // makes the labels again
        ASSERT_NE(StatsLabels::fps(director), nullptr);
        EXPECT_EQ(StatsLabels::fps(director)->getString(), "12.5") << "a new label keeps the old text";
        EXPECT_EQ(StatsLabels::fps(director)->getPosition(), c.origin);
        EXPECT_EQ(StatsLabels::calls(director)->getPosition(), c.origin + Vec2(0, 22));
        EXPECT_EQ(StatsLabels::verts(director)->getPosition(), c.origin + Vec2(0, 44));
    }
    view->setDesignResolutionSize(design.width, design.height, policy);
}

// Pixels of the window bright enough to be the statistics' white glyphs over the black clear colour.
int brightPixels()
{
    int count = 0;
    for (int y = 0; y < test::kWindowHeight; ++y) {
        for (int x = 0; x < test::kWindowWidth; ++x) {
            count += test::pixel(x, y).g > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(StatisticsTest, TheEmbeddedCharacterMapDecodesToWholeCells)
{
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageData(fpsImageData(), static_cast<ssize_t>(fpsImageDataLength())));
    EXPECT_EQ(image->getWidth() % kFPSImageCellWidth, 0);
    EXPECT_EQ(image->getHeight() % kFPSImageCellHeight, 0);
    // Every character the statistics print, '.' to 's', has a cell.
    const int cells = (image->getWidth() / kFPSImageCellWidth) * (image->getHeight() / kFPSImageCellHeight);
    EXPECT_GT(kFPSImageFirstChar + cells - 1, static_cast<int>('s'));
    image->release();
}

TEST(StatisticsTest, OffByDefaultAndSwitchedByTheConsole)
{
    Director* director = test::sceneDirector();
    if (director == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    EXPECT_FALSE(director->isDisplayStats());
    test::drawFrame(Scene::create());
    EXPECT_EQ(brightPixels(), 0);

    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_TRUE(director->getConsole()->runCommand(fds[0], "fps", "on"));
    test::drawFrame();  // the command takes effect on the main thread, during this frame's update
    EXPECT_TRUE(director->isDisplayStats());
    test::drawFrame();
    EXPECT_GT(brightPixels(), 50);

    ASSERT_TRUE(director->getConsole()->runCommand(fds[0], "fps", "off"));
    test::drawFrame();
    test::drawFrame();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(brightPixels(), 0);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace reef
