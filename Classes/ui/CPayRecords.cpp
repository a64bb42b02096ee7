/*
 * Shows the payment client's order list in a vertical table filtered by three tabs. init copies
 * the clamped order count and an identity index map, adds the tab sprites with one touch listener
 * each, and builds the table with this layer as both its data source and its delegate. A touch on
 * a tab changes m_filter, refilter rebuilds m_recordIndex from the client's current orders, and
 * the table reloads. Each cell then reads its order through that index. The static text helpers
 * are also used outside the table.
 */
#include "ui/CPayRecords.h"

#include <algorithm>
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "ui/PayAmounts.h"
#include "ui/PayScreenParts.h"
#include "ui/Text.h"

using namespace reef;
using namespace reef::extension;
using Parts = PayScreenParts;

namespace {

struct Tab {
    const char* name;
    Vec2 position;
    const char* chosen;
    const char* other;
};
// Indexed by Filter value, so the rows must stay in the order kAll, kSuccess, kFailure, which is
// also the order of the handlers array in init. The chosen picture shows while that filter is
// active.
const Tab kTabs[CPayRecords::kFilterCount] = {
    {"record_all", Vec2(0, 590), "ui/pay/rec/mark_all_1.start", "ui/pay/rec/mark_all_0.start"},
    {"record_scuess", Vec2(428, 590), "ui/pay/rec/mark_scuess_1.start", "ui/pay/rec/mark_scuess_0.start"},
    {"record_fail", Vec2(856, 590), "ui/pay/rec/mark_fail_1.start", "ui/pay/rec/mark_fail_0.start"},
};

struct Status {
    int32_t code;
    const char* text;
};
const Status kStatuses[] = {
    {0, "未付款"}, {10, "付款中"}, {11, "付款失败"}, {19, "已付款"}, {21, "充值失败"}, {39, "支付完成"},
};
constexpr const char* kOtherStatus = "等待支付中";
constexpr int32_t kPaid = 19;
constexpr int32_t kComplete = 39;

const Size kTableSize(1280, 590);
// Cell children are found again by these tags when a cell is reused. kCellPicture marks the
// background and has no row in kCellTexts, so it is never rewritten.
enum CellTag { kCellPicture = 0, kCellGold = 1, kCellStatus = 2, kCellMethod = 3, kCellTime = 4, kCellOrder = 5 };
struct CellText {
    CellTag tag;
    Color3B colour;
    Vec2 position;
};
const CellText kCellTexts[] = {
    {kCellGold, Color3B(166, 166, 166), Vec2(30, 90)},  {kCellStatus, Color3B(255, 127, 0), Vec2(900, 90)},
    {kCellMethod, Color3B(255, 0, 0), Vec2(30, 50)},    {kCellTime, Color3B(166, 166, 166), Vec2(900, 50)},
    {kCellOrder, Color3B(166, 166, 166), Vec2(30, 10)},
};

// Gives the text of one cell label for an order. Every tag in kCellTexts has a case; any other tag
// yields an empty string.
std::string cellText(CellTag tag, const tagPayOrder& order)
{
    switch (tag) {
        case kCellGold: return CPayRecords::goldText(order);
        case kCellStatus: return CPayRecords::getStatusText(order.status);
        case kCellMethod: return order.rch_method_name;
        case kCellTime: return CPayRecords::formatTime(order.generate_time);
        case kCellOrder: return "订单号:" + order.order_no;
        default: return std::string();
    }
}

}  // namespace

const Size CPayRecords::kCellSize(1280, 136);

Scene* CPayRecords::scene()
{
    return Parts::sceneHolding<CPayRecords>("CPayRecords");
}

CPayRecords* CPayRecords::create()
{
    return PayScreenParts::createNode<CPayRecords>();
}

bool CPayRecords::init()
{
    if (!Layer::init()) {
        return false;
    }
    m_filter = kAll;
    // The count is clamped to 0..kMaxPayOrders so it never runs past the index array. With the
    // filter at kAll, the identity map i -> i is what refilter would build.
    m_recordCount = std::clamp<int16_t>(CTelHttpClient::getInstance()->GetOrderCount(), 0, kMaxPayOrders);
    for (int16_t i = 0; i < m_recordCount; ++i) {
        m_recordIndex[i] = i;
    }
    Parts::addSprite(this, "ui/pay/rec/recordkq58_bg.start", Vec2(0, 0), 3, "record_bg");

    using Handler = bool (CPayRecords::*)(Touch*, Event*);
    // Handlers are matched to tabs by Filter index. The first listener is created and the others
    // are cloned from it, and each gets its own onTouchBegan that calls its tab's member handler.
    // Because touches are swallowed, a touch whose began returns true reaches no other listener.
    const Handler handlers[kFilterCount] = {&CPayRecords::allTouch, &CPayRecords::scuessTouch, &CPayRecords::failTouch};
    EventListenerTouchOneByOne* first = nullptr;
    for (int i = 0; i < kFilterCount; ++i) {
        Sprite* tab = Parts::addSprite(this, i == kAll ? kTabs[i].chosen : kTabs[i].other, kTabs[i].position, 3,
                                       kTabs[i].name);
        EventListenerTouchOneByOne* listener = first == nullptr ? EventListenerTouchOneByOne::create() : first->clone();
        listener->setSwallowTouches(true);
        const Handler handler = handlers[i];
        listener->onTouchBegan = [this, handler](Touch* touch, Event* event) { return (this->*handler)(touch, event); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, tab);
        first = first == nullptr ? listener : first;
    }
    Parts::addButton(this, "ui/pay/rec/goBack_1.start", "ui/pay/rec/goBack_1.start", Vec2(0, 655), 4, "record_goBack",
                     [this](Ref* sender, ui::Widget::TouchEventType type) { goBackTouch(sender, type); });

    // The table fills the area below the tabs (height 590, tabs at y 590) and fills top-down.
    // reloadData asks numberOfCellsInTableView and tableCellAtIndex for the rows.
    TableView* table = TableView::create(this, kTableSize);
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setPosition(Vec2(0, 0));
    table->setDelegate(this);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    addChild(table, 5, kTableName);
    table->reloadData();
    return true;
}

std::string CPayRecords::getStatusText(int32_t status)
{
    for (const Status& known : kStatuses) {
        if (known.code == status) {
            return known.text;
        }
    }
    return kOtherStatus;
}

bool CPayRecords::isSuccess(int32_t status)
{
    return status == kPaid || status == kComplete;
}

std::string CPayRecords::formatTime(const std::string& generateTime)
{
    // Digits YYYYMMDDhhmmss become YYYY/MM/DD hh:mm:ss; a shorter text gets the separators that fall
    // within it, and digits past the fourteenth follow as they are. A text with anything but digits
    // is the service's own form and is shown as it came.
    if (generateTime.find_first_not_of("0123456789") != std::string::npos) {
        return generateTime;
    }
    std::string text;
    // Each separator goes in before the digit at index 4, 6, 8, 10 or 12. For example, the twelve
    // digits 123456789012 become 1234/56/78 90:12.
    for (size_t i = 0; i < generateTime.size(); ++i) {
        switch (i) {
            case 4:
            case 6: text += '/'; break;
            case 8: text += ' '; break;
            case 10:
            case 12: text += ':'; break;
            default: break;
        }
        text += generateTime[i];
    }
    return text;
}

std::string CPayRecords::goldText(const tagPayOrder& order)
{
    return std::to_string(goldOfFen(order.total_fee, order.rch_exchange_ratio)) + " 金币";
}

// Hit-tests the touch against the tab sprite in the tab's own space. Outside it, the method
// returns false, so the began is not taken and other listeners may see the touch. Inside, a touch
// on the active tab is taken without a reload; a new filter swaps all three tab pictures, rebuilds
// the index map and reloads the table.
bool CPayRecords::tabTouch(int filter, Touch* touch)
{
    auto* tab = dynamic_cast<Sprite*>(getChildByName(kTabs[filter].name));
    if (tab == nullptr) {
        return false;
    }
    const Vec2 local = tab->convertToNodeSpace(touch->getLocation());
    const Size size = tab->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) {
        return false;
    }
    if (m_filter == filter) {
        return true;
    }
    m_filter = static_cast<int16_t>(filter);
    for (int i = 0; i < kFilterCount; ++i) {
        if (auto* other = dynamic_cast<Sprite*>(getChildByName(kTabs[i].name))) {
            other->setTexture(Parts::asset(i == filter ? kTabs[i].chosen : kTabs[i].other));
        }
    }
    refilter();
    if (auto* table = dynamic_cast<TableView*>(getChildByName(kTableName))) {
        table->reloadData();
    }
    return true;
}

// Rebuilds m_recordIndex from the client's current orders, so orders that arrived after init are
// included. kAll keeps every order and kSuccess keeps the ones isSuccess accepts. kFailure keeps
// the rest, because (m_filter == kSuccess) is then false and must equal success. For example,
// statuses 19, 11, 0 give the maps 0,1,2 / 0 / 1,2.
void CPayRecords::refilter()
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    const int count = std::clamp<int>(client->GetOrderCount(), 0, kMaxPayOrders);
    m_recordCount = 0;
    for (int i = 0; i < count; ++i) {
        const bool success = isSuccess(client->GetOrder(i).status);
        if (m_filter == kAll || (m_filter == kSuccess) == success) {
            m_recordIndex[m_recordCount++] = static_cast<int16_t>(i);
        }
    }
}

bool CPayRecords::allTouch(Touch* touch, Event*)
{
    return tabTouch(kAll, touch);
}

bool CPayRecords::scuessTouch(Touch* touch, Event*)
{
    return tabTouch(kSuccess, touch);
}

bool CPayRecords::failTouch(Touch* touch, Event*)
{
    return tabTouch(kFailure, touch);
}

void CPayRecords::goBackTouch(Ref*, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        // Acts only when the touch ends, not when it begins or moves.
        Director::getInstance()->replaceScene(Calipay::scene());
    }
}

Size CPayRecords::tableCellSizeForIndex(TableView*, int64_t)
{
    return kCellSize;
}

int64_t CPayRecords::numberOfCellsInTableView(TableView*)
{
    // The row count is the filtered count, not the client's order count.
    return m_recordCount;
}

TableViewCell* CPayRecords::tableCellAtIndex(TableView* table, int64_t idx)
{
    // The table asks only below the count; an index past it reads an empty order.
    const int index = idx >= 0 && idx < m_recordCount ? m_recordIndex[idx] : -1;
    // The order is copied by value; for the index -1, GetOrder returns a default-constructed
    // order.
    const tagPayOrder order = CTelHttpClient::getInstance()->GetOrder(index);
    TableViewCell* cell = table->dequeueCell();
    // A reused cell keeps its labels, found by tag, and only their texts change. A new cell gets
    // the background and one label per kCellTexts row, each anchored at its lower left.
    if (cell != nullptr) {
        for (const CellText& text : kCellTexts) {
            if (auto* label = dynamic_cast<ui::Text*>(cell->getChildByTag(text.tag))) {
                label->setString(cellText(text.tag, order));
            }
        }
        return cell;
    }
    cell = TableViewCell::create();
    Parts::addSprite(cell, "ui/pay/rec/record_item.start", Vec2(0, 0), 0, "")->setTag(kCellPicture);
    for (const CellText& text : kCellTexts) {
        ui::Text* label = ui::Text::create(cellText(text.tag, order), Parts::gameFont(), Parts::kTextSize);
        label->setColor(text.colour);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(text.position);
        cell->addChild(label, 0, text.tag);
    }
    return cell;
}
