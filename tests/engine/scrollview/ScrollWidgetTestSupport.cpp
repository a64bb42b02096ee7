#include "ScrollWidgetTestSupport.h"

#include "platform/Device.h"
#include "platform/linux/DisplayInfo.h"

namespace reef {
namespace test {

namespace {

// The density is read once per process, so it is set before the first test runs.
class DisplayDensity : public ::testing::Environment {
public:
    void SetUp() override
    {
        DisplayInfo::setDPIQuery([] { return kTestDPI; });
    }
};

::testing::Environment* const kDisplayDensity = ::testing::AddGlobalTestEnvironment(new DisplayDensity());

}  // namespace

ui::Widget* touchableWidget(const Size& size, TouchLog* log)
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([log](Ref*, ui::Widget::TouchEventType phase) { log->phases.push_back(phase); });
    return widget;
}

void ScrollWidgetTest::SetUp()
{
    if (uiDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    ASSERT_EQ(Device::getDPI(), static_cast<int>(kTestDPI)) << "the display density was read before this suite set it";
    scene = Scene::create();
    drawFrame(scene);
    ASSERT_TRUE(scene->isRunning());
}

// The views' callbacks point into the fixture, so the views go with it.
void ScrollWidgetTest::TearDown()
{
    if (scene != nullptr) {
        scene->removeAllChildrenWithCleanup(true);
    }
}

void ScrollWidgetTest::record(ui::ScrollView* view)
{
    view->addEventListener([this](Ref*, ui::ScrollView::EventType event) { events.push_back(event); });
}

std::vector<ui::ScrollView::EventType> ScrollWidgetTest::edgeEvents() const
{
    std::vector<ui::ScrollView::EventType> edges;
    for (auto event : events) {
        if (event != ui::ScrollView::EventType::SCROLLING) {
            edges.push_back(event);
        }
    }
    return edges;
}

}  // namespace test
}  // namespace reef
