// The director's statistics display: off by default, turned on by the console's "fps on", drawn over
// the scene in the bottom-left corner from the embedded character map, and gone again with "fps off".
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "2d/Scene.h"
#include "director/Console.h"
#include "director/Director.h"
#include "director/FPSImage.h"
#include "platform/Image.h"
#include "SceneTestSupport.h"

namespace reef {
namespace {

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
