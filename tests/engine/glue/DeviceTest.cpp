// Accelerometer samples rotated by interface orientation into acceleration events, and the DPI cache.
#include <gtest/gtest.h>

#include <vector>

#include "2d/EventDispatcher.h"
#include "GlueTestSupport.h"
#include "base/Acceleration.h"
#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/ios/AccelerometerDispatcher.h"
#include "platform/linux/DisplayInfo.h"

namespace reef {
namespace {

// The listener keeps a copy of every Acceleration it is sent. TearDown switches the sensor off and
// resets the orientation, because both are process-wide and would otherwise carry into the next
// test.
class AccelerometerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::attachSizedView(64.0f, 64.0f);  // the dispatcher is on once the director has a view
        _listener = EventListenerAcceleration::create([this](Acceleration* acc, Event*) { _samples.push_back(*acc); });
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    void TearDown() override
    {
        Device::setAccelerometerEnabled(false);
        DisplayInfo::setStatusBarOrientation(DisplayInfo::LANDSCAPE_RIGHT);
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    }

    // feed() pushes one raw sample through as if the hardware reported it. It returns false while
    // the accelerometer is off.
    MotionSensor& sensor() { return AccelerometerDispatcher::sharedAccelerometerDispather()->motionManager(); }

    EventListenerAcceleration* _listener = nullptr;
    std::vector<Acceleration> _samples;
};

TEST_F(AccelerometerTest, SamplesAreRotatedByOrientationAndZIsKept)
{
    struct Case {
        int orientation;
        double x, y;
    };
    // The raw sample is (0.1, 0.2). Upside down gives (-y, -x), landscape right gives (-y, x) and
    // landscape left gives (y, -x). z and the timestamp pass through unchanged.
    const Case cases[] = {
        {DisplayInfo::PORTRAIT, 0.1, 0.2},
        {DisplayInfo::PORTRAIT_UPSIDE_DOWN, -0.2, -0.1},
        {DisplayInfo::LANDSCAPE_RIGHT, -0.2, 0.1},
        {DisplayInfo::LANDSCAPE_LEFT, 0.2, -0.1},
        {7, 0.1, 0.2},  // unknown: reported, and dispatched as read
    };
    Device::setAccelerometerEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        DisplayInfo::setStatusBarOrientation(c.orientation);
        _samples.clear();
        ASSERT_TRUE(sensor().feed(MotionSensor::Sample{0.1, 0.2, -0.9, 12.5}));
        ASSERT_EQ(_samples.size(), 1u);
        EXPECT_DOUBLE_EQ(_samples[0].x, c.x);
        EXPECT_DOUBLE_EQ(_samples[0].y, c.y);
        EXPECT_DOUBLE_EQ(_samples[0].z, -0.9);
        EXPECT_DOUBLE_EQ(_samples[0].timestamp, 12.5);
    }
}

TEST_F(AccelerometerTest, NoSamplesWhileOffAndTheIntervalReachesTheSensor)
{
    Device::setAccelerometerInterval(0.05f);
    // The interval arrives as a float, so the expected value is 0.05f widened to double rather
    // than 0.05, which the float cannot hold exactly.
    EXPECT_DOUBLE_EQ(sensor().getAccelerometerUpdateInterval(), static_cast<double>(0.05f));
    EXPECT_FALSE(sensor().feed(MotionSensor::Sample{1, 0, 0, 0}));
    Device::setAccelerometerEnabled(true);
    // Switching on and then off again must leave the sensor dropping samples just as before it was
    // first enabled.
    Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor().feed(MotionSensor::Sample{1, 0, 0, 0}));
    EXPECT_TRUE(_samples.empty());
}

TEST(DeviceTest, DPIIsAskedOnceWithAFallbackForDisplaysThatCannotTell)
{
    int queries = 0;
    // A result of 0 makes getDPI fall back to 163. Because the value is cached for the process, an
    // earlier call may leave the query unused, hence the check that queries is 1 before testing
    // the value.
    DisplayInfo::setDPIQuery([&queries]() {
        ++queries;
        return 0.0f;  // the display cannot tell
    });
    const int first = Device::getDPI();
    const int second = Device::getDPI();
    DisplayInfo::setDPIQuery(nullptr);
    EXPECT_EQ(first, second);
    EXPECT_LE(queries, 1);
    if (queries == 1) {
        EXPECT_EQ(first, 163);  // a phone at scale 1
    }
}

}  // namespace
}  // namespace reef
