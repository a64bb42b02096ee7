/*
 * Shows the recharge amounts in a vertical table and reports the player's choice. init lays a
 * window-sized grey veil, a swallowing touch listener and the title over a table whose data source
 * and delegate are this layer, with rows drawn top-down from PayAmountChoices. A touch on a row
 * stores its index, calls the opener's callback and schedules the layer's removal. A tap that
 * starts and ends outside the panel removes the layer at once. Without a registered target and
 * callback, a choice is only stored.
 */
#include "ui/CChosePayLayer.h"

#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "ui/PayAmounts.h"
#include "ui/PayScreenParts.h"
#include "ui/Text.h"

using namespace reef;
using namespace reef::extension;
using Parts = PayScreenParts;

namespace {

const Color4B kVeil(166, 166, 166, 160);
const Vec2 kTitlePosition(318, 583);
const Vec2 kTablePosition(318, 30);
const Size kTableSize(662, 553);
constexpr float kTitleHeight = 80.0f;
constexpr const char* kItemImage = "ui/pay/sms_item_0.start";
const Vec2 kCellTextPosition(20, 20);
enum CellTag { kCellPicture = 0, kCellText = 1 };

}  // namespace

// Every row has this size; tableCellSizeForIndex returns it for any index.
const Size CChosePayLayer::kCellSize(662, 79);

CChosePayLayer* CChosePayLayer::create()
{
    return PayScreenParts::createNode<CChosePayLayer>();
}

bool CChosePayLayer::init()
{
    const Size window = Director::getInstance()->getWinSize();
    // The veil covers the whole window at alpha 160 of 255, so the screen below shows through
    // dimmed.
    if (!LayerColor::initWithColorAndSize(kVeil, window.width, window.height)) {
        return false;
    }
    // A fresh picker reports index 0 until a row is touched.
    m_choseIndex = 0;

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // onTouchEnded only sees touches that onTouchBegan claimed, and that is every touch.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Parts::addSprite(this, "ui/pay/sms_title.start", kTitlePosition, 0, "sms_title");
    TableView* table = TableView::create(this, kTableSize);
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setPosition(kTablePosition);
    table->setDelegate(this);
    // TOP_DOWN puts index 0, the first amount, at the top of the list.
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    addChild(table, 1, kTableName);
    // reloadData builds the visible cells now, calling back into numberOfCellsInTableView and
    // tableCellAtIndex.
    table->reloadData();
    return true;
}

void CChosePayLayer::setChoseCallback(Ref* target, SEL_CallFuncN callback)
{
    m_target = target;
    m_choseCallback = callback;
}

bool CChosePayLayer::onPanel(const Vec2& point)
{
    // The panel is the table's rectangle extended upward by the title's 80 points: x from 318 to
    // 980 and y from 30 to 663.
    const Rect panel(kTablePosition.x, kTablePosition.y, kTableSize.width, kTableSize.height + kTitleHeight);
    return panel.containsPoint(point);
}

bool CChosePayLayer::onTouchBegan(Touch* touch, Event*)
{
    // Every touch is claimed: nothing beneath the picker gets one while it is up.
    m_touchBeganOutside = !onPanel(touch->getLocation());
    return true;
}

void CChosePayLayer::onTouchEnded(Touch* touch, Event*)
{
    // A tap outside the list is the player's way out without a choice.
    if (m_touchBeganOutside && !onPanel(touch->getLocation())) {
        // A touch that starts outside and ends on the panel, or the other way round, closes
        // nothing.
        removeFromParentAndCleanup(true);
    }
}

void CChosePayLayer::tableCellTouched(TableView*, TableViewCell* cell)
{
    // getIdx is the same index tableCellAtIndex used to read PayAmountChoices, so the opener can
    // look up the amount by it.
    m_choseIndex = static_cast<int16_t>(cell->getIdx());
    if (m_target != nullptr && m_choseCallback != nullptr) {
        (m_target->*m_choseCallback)(this);
    }
    // The removal runs as this layer's own action after kCloseDelay, once the callback has already
    // read the index.
    runAction(Sequence::create(DelayTime::create(kCloseDelay),
                               CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
}

Size CChosePayLayer::tableCellSizeForIndex(TableView*, int64_t)
{
    return kCellSize;
}

TableViewCell* CChosePayLayer::amountCell(TableView* table, int32_t amount)
{
    // Example: an amount of 30 gives the label "30 元".
    const std::string text = std::to_string(amount) + " 元";
    // A reused cell was built by the branch below, so its picture and label are found by tag and
    // only repainted; dynamic_cast skips a child of another type.
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        if (auto* picture = dynamic_cast<Sprite*>(cell->getChildByTag(kCellPicture))) {
            picture->setTexture(Parts::asset(kItemImage));
        }
        if (auto* label = dynamic_cast<ui::Text*>(cell->getChildByTag(kCellText))) {
            label->setString(text);
        }
        return cell;
    }
    cell = TableViewCell::create();
    // The tags let the reuse branch find the children again: the picture's through setTag, the
    // label's through addChild's tag argument.
    Sprite* picture = Parts::addSprite(cell, kItemImage, Vec2(0, 0), 0, "");
    picture->setTag(kCellPicture);
    ui::Text* label = ui::Text::create(text, Parts::gameFont(), Parts::kTextSize);
    label->setColor(Color3B(0, 0, 0));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(kCellTextPosition);
    cell->addChild(label, 0, kCellText);
    return cell;
}

TableViewCell* CChosePayLayer::tableCellAtIndex(TableView* table, int64_t idx)
{
    // The table asks only below the count; an index outside the slots would still read past them.
    const int32_t amount = idx >= 0 && idx < PayAmountChoices.count ? PayAmountChoices.amounts[idx] : 0;
    return amountCell(table, amount);
}

int64_t CChosePayLayer::numberOfCellsInTableView(TableView*)
{
    // The table shows exactly PayAmountChoices.count rows, and tableCellAtIndex is asked only for
    // indices below it.
    return PayAmountChoices.count;
}
