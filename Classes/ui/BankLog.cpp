/*
 * The bank-log dialog, built on CGameBanker. It adds a frame, a slider rotated to stand
 * vertically, and a vertical list, and keeps the slider and the list in step both ways. Moving the
 * slider scrolls the list, and selecting an item moves the slider. The dialog registers itself as
 * the mission's bank callback. Callback marks it ready and hides the waiting state, and Error is
 * passed on to CGameBanker.
 */
#include "ui/BankLog.h"
#include "ui/SceneFactory.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/SocketMission.h"

using namespace reef;

namespace {

constexpr int kFrameZ = 2;
constexpr int kListZ = 3;
const Vec2 kSliderPosition(1030.0f, 180.0f);
constexpr float kSliderRotation = -90.0f;
const Vec2 kListPosition(320.0f, 182.0f);
const Size kListSize(630.0f, 240.0f);
const Vec2 kWaitingPosition(640.0f, 300.0f);
const Vec2 kTipPosition(640.0f, 400.0f);

}  // namespace

Scene* CBankLog::scene() { return ::SceneFactory::holding<CBankLog>("CBankLog"); }

CBankLog* CBankLog::create()
{
    auto* dialog = new (std::nothrow) CBankLog();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

CBankLog::CBankLog()
{
    // m_ready stays 0 until init has passed CGameBanker::init.
    m_mode = kModeLog;
    m_ready = 0;
}

bool CBankLog::init()
{
    if (!CGameBanker::init()) {
        return false;
    }
    m_ready = 1;
    if (Sprite* frame = Sprite::create(assetPath("ui/banker/mburselog_bg.start"))) {
        frame->setPosition(Vec2(640.0f, 360.0f));
        addChild(frame, kFrameZ);
    }
    if (ui::Slider* slider = ui::Slider::create()) {
        slider->loadBarTexture(assetPath("ui/banker/bar_scroll_log.start"));
        const std::string ball = assetPath("ui/banker/t_scroll_log.start");
        slider->loadSlidBallTextures(ball, ball, ball);
        slider->loadProgressBarTexture(assetPath("ui/banker/bar_scroll_log.start"));
        slider->setAnchorPoint(Vec2::ZERO);
        slider->setPosition(kSliderPosition);
        // The -90 degree rotation turns the horizontal slider into a vertical bar, with its anchor
        // at the bottom-left corner.
        slider->setRotation(kSliderRotation);
        // The slider starts full, which onSliderEvent maps to a scroll of 0 percent, the top of
        // the list.
        slider->setPercent(kFullPercent);
        slider->addEventListenerSlider(this, static_cast<ui::Slider::SEL_SlidPercentChangedEvent>(&CBankLog::onSliderEvent));
        addChild(slider, kListZ, kSliderName);
    }
    if (ui::ListView* list = ui::ListView::create()) {
        list->setTouchEnabled(true);
        list->setBounceEnabled(true);
        list->setContentSize(kListSize);
        list->setBackGroundImageScale9Enabled(true);
        list->setAnchorPoint(Vec2::ZERO);
        list->setPosition(kListPosition);
        list->setDirection(ui::ScrollView::Direction::VERTICAL);
        list->addEventListener([this](Ref* sender, ui::ListView::EventType type) { onListEvent(sender, type); });
        addChild(list, kListZ, kListName);
    }
    // With this registration, bank replies reach Callback and Error.
    mission()->SetBankCallback(this);
    setNetWaitingPosition(kWaitingPosition);
    setErrorLabelPosition(kTipPosition);
    // Nothing asks the bank for records, so nothing is awaited: the empty list is the whole answer and
    // no time-out claims that the database did not answer.
    return true;
}

bool CBankLog::Callback()
{
    log("CGameBanker::Callback");
    m_ready = 1;
    setNetWaiting(false);
    setNetWaitingVisible(false);
    return true;
}

bool CBankLog::Error(const char16_t* text) { return CGameBanker::Error(text); }

void CBankLog::onSliderEvent(Ref* sender, ui::Slider::EventType /*type*/)
{
    auto* slider = dynamic_cast<ui::Slider*>(sender);
    auto* list = dynamic_cast<ui::ListView*>(getChildByName(kListName));
    if (slider != nullptr && list != nullptr) {
        // The slider's percent is inverted: a full slider scrolls to the top, and an empty one
        // scrolls to the bottom.
        list->scrollToPercentVertical(static_cast<float>(kFullPercent - slider->getPercent()), kScrollSeconds, true);
    }
}

void CBankLog::onListEvent(Ref* sender, ui::ListView::EventType /*type*/)
{
    auto* list = dynamic_cast<ui::ListView*>(sender);
    auto* slider = dynamic_cast<ui::Slider*>(getChildByName(kSliderName));
    if (list == nullptr || slider == nullptr) {
        return;
    }
    const ssize_t count = list->getItems().size();
    const ssize_t selected = list->getCurSelectedIndex();
    // Multiplying before dividing keeps the integer result exact for even splits. Example: with 4
    // items, selecting index 2 sets the slider to kFullPercent minus half of it, which is halfway.
    // An empty list leaves the slider full.
    slider->setPercent(count > 0 ? static_cast<int>(kFullPercent - selected * kFullPercent / count) : kFullPercent);
}
