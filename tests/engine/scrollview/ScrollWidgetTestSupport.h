// Shared set-up of the scroll and list view widget tests: a display that reports twice the reference
// density (a drag that starts on a widget inside must still travel only 5 points), a fresh running
// scene per test, fixed time steps of the scheduler, a recorder of scroll events and a touchable
// stand-in for a button.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "engine/ui/UiTestSupport.h"
#include "ui/ScrollView.h"

namespace reef {
namespace test {

// The density this suite's display reports, set before anything asks for it.
constexpr float kTestDPI = 326.0f;
// One frame of a 60 Hz display, the fixed step of every timed test here.
constexpr float kFrame = 1.0f / 60.0f;

// Runs the scheduler (the views' per-frame updates) for a number of fixed steps.
inline void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->getScheduler()->update(kFrame);
    }
}

// A touchable widget of the given size, standing in for a button: it records its own touch phases.
struct TouchLog {
    std::vector<ui::Widget::TouchEventType> phases;
};
ui::Widget* touchableWidget(const Size& size, TouchLog* log);

class ScrollWidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Every event of the view except the scrolling one, in order.
    std::vector<ui::ScrollView::EventType> edgeEvents() const;
    void record(ui::ScrollView* view);

    Scene* scene = nullptr;
    std::vector<ui::ScrollView::EventType> events;
};

}  // namespace test
}  // namespace reef
