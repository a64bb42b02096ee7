/*
 * The table chooser builds the room's tables as a vertical list of three-table rows, up to a count
 * capped by a user setting. Each table widget is tagged by its index so that it can be found
 * again. The mission reports seats through UpdateChairUser and refusals through RequestFailure.
 * Each frame, update() first checks that the player is still in the room and returns to the room
 * list if not. About once a second it asks the server for the table status of the selected row and
 * the rows beside it.
 */
#include "ui/ChoseTable.h"

#include <algorithm>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/GameAssetConstants.h"
#include "handle/PlatformConstants.h"
#include "handle/TextEncoding.h"
#include "platform/UserDefault.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LobbyGlobals.h"
#include "ui/UITable.h"

using namespace reef;

namespace {

// The source named in the log line of a seat report for a table the chooser does not have.
constexpr const char* kSourceName = "Classes/ui/ChoseTable";

const Vec2 kFramePosition(200.0f, 89.0f);
const Vec2 kTitlePosition(480.0f, 516.0f);
const Vec2 kListPosition(120.0f, 180.0f);
const Size kListSize(1050.0f, 270.0f);
const Size kRowSize(1050.0f, 310.0f);
constexpr float kTableStep = 240.0f;  // points between the tables of a row
constexpr float kRowsMargin = -100.0f;  // rows overlap by 100 points
const Vec2 kReturnPosition(966.0f, 514.0f);
// Counts below this build no rows at all.
constexpr int kNoRowsBelow = -2;

constexpr int kFrameZ = 3;
constexpr int kListZ = 4;
constexpr int kReturnZ = 5;

CSocketMission* mission() { return CClientKernel::getInstance()->GetSocketMission(); }

// A nickname as UTF-8: its first 16 units, never read past its own NUL; empty for none or an
// unconvertible one.
std::string nicknameText(const char16_t* nickname)
{
    if (nickname == nullptr) {
        return std::string();
    }
    constexpr size_t kUnits = kNameTextBytes / sizeof(char16_t);
    char16_t units[kUnits] = {};
    for (size_t i = 0; i < kUnits && nickname[i] != u'\0'; ++i) {
        units[i] = nickname[i];
    }
    return wa2u(units, sizeof(units));
}

}  // namespace

Scene* CChoseTable::scene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    CChoseTable* chooser = CChoseTable::create();
    mission()->SetChoseTableInterface(chooser);
    if (chooser != nullptr) {
        scene->addChild(chooser, 0, kMainLayerName);
    }
    return scene;
}

CChoseTable* CChoseTable::create()
{
    auto* chooser = new (std::nothrow) CChoseTable();
    if (chooser != nullptr && chooser->init()) {
        chooser->autorelease();
        return chooser;
    }
    delete chooser;
    return nullptr;
}

CChoseTable::CChoseTable()
{
    // The cap is read before SetTableCount, which clamps against it; the other order would clamp
    // against the default cap of 256.
    m_maxTableCount = getMaxTableCount();
    m_tableCount = kDefaultTableCount;
    SetTableCount(mission()->GetTableCount());
}

CChoseTable::~CChoseTable()
{
    // Only this chooser's registration: a newer chooser may have taken its place already.
    mission()->ReleaseCallbacks(this);
}

int CChoseTable::getMaxTableCount()
{
    UserDefault* defaults = UserDefault::getInstance();
    const int count = defaults != nullptr ? defaults->getIntegerForKey(kMaxTableCountKey, kDefaultMaxTableCount)
                                          : kDefaultMaxTableCount;
    // A missing or non-positive setting gives 256, and 40000 becomes 32767, so any count kept fits
    // the int16_t m_tableCount.
    return count > 0 ? std::min(count, static_cast<int>(INT16_MAX)) : kDefaultMaxTableCount;
}

void CChoseTable::SetTableCount(int count)
{
    if (count > m_maxTableCount) {
        log("CChoseTable: the room has %d tables; only the first %d are shown", count, m_maxTableCount);
    }
    // With a cap of 256, a count of 300 is kept as 256 and a negative count as 0.
    m_tableCount = static_cast<int16_t>(std::clamp(count, 0, m_maxTableCount));
}

int CChoseTable::filledRowCount() const
{
    // This is the ceiling division: 7 tables give (7 + 2) / 3 = 3 rows, and 0 tables give 0 rows.
    return m_tableCount > 0 ? (m_tableCount + kTablesPerRow - 1) / kTablesPerRow : 0;
}

bool CChoseTable::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    CreatedTableCount = 0;
    // The tip (a refusal, say) crosses the white tables: it stands on a box of its own.
    backTip();
    // The lobby underneath keeps its looks but no longer takes touches; the back key still works.
    silenceLobbyTouches();

    if (Sprite* frame = Sprite::create(assetPath("ui/table/chose_framebg.start"))) {
        frame->setAnchorPoint(Vec2::ZERO);
        frame->setPosition(kFramePosition);
        addChild(frame, kFrameZ, "chose_table_bg");
    }
    if (Sprite* title = Sprite::create(assetPath("ui/table/chose_title.start"))) {
        title->setAnchorPoint(Vec2::ZERO);
        title->setPosition(kTitlePosition);
        addChild(title, kFrameZ, "chose_table_title");
    }

    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(kListSize);
    list->setPosition(kListPosition);
    addChild(list, kListZ, kListName);

    if (m_tableCount > kNoRowsBelow) {
        // One row more than the full rows: with a count divisible by three the last stays empty.
        const int rows = m_tableCount / kTablesPerRow + 1;
        int remaining = m_tableCount;
        for (int r = 0; r < rows; ++r) {
            ui::Layout* row = ui::Layout::create();
            row->setLayoutType(ui::Layout::Type::HORIZONTAL);
            row->setTouchEnabled(true);
            row->setClippingEnabled(true);
            row->setContentSize(kRowSize);
            // inRow takes up to three of the tables still unplaced, and 0 once they are all
            // placed.
            const int inRow = std::clamp(remaining, 0, kTablesPerRow);
            for (int j = 0; j < inRow; ++j) {
                CUITable* table = CUITable::create();
                if (table == nullptr) {
                    continue;
                }
                table->setOwner(this);
                table->setTouchEnabled(true);
                table->setPosition(Vec2(kTableStep * static_cast<float>(j), 0.0f));
                // The tag is 100 plus the table index; getTable finds table 7 in row 7 / 3 = 2
                // under tag 107.
                row->addChild(table, 0, kFirstTableTag + kTablesPerRow * r + j);
            }
            remaining -= inRow;
            list->pushBackItem(row);
        }
        list->setItemsMargin(kRowsMargin);
    }

    ui::Button* back = ui::Button::create(assetPath("ui/shutdown_btn_1.start"), assetPath("ui/shutdown_btn_0.start"));
    back->setPosition(kReturnPosition);
    back->setAnchorPoint(Vec2::ZERO);
    back->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(&RoomLayer::onReturnTouch));
    addChild(back, kReturnZ, kReturnName);

    // Every chair of every built table starts free with no name until the mission reports
    // otherwise.
    for (int t = 0; t < m_tableCount; ++t) {
        for (int k = 0; k < GAME_PLAYER; ++k) {
            UpdateChairUser(static_cast<uint32_t>(t), static_cast<uint32_t>(k), false, nullptr);
        }
    }
    // The chooser registers again once its rows exist, so seat reports can find the table widgets.
    mission()->SetChoseTableInterface(this);
    m_refreshTimer = 0.0f;
    return true;
}

CUITable* CChoseTable::getTable(int table) const
{
    if (table < 0 || table >= m_tableCount) {
        return nullptr;
    }
    auto* list = dynamic_cast<ui::ListView*>(getChildByName(kListName));
    ui::Widget* row = list != nullptr ? list->getItem(table / kTablesPerRow) : nullptr;
    return row != nullptr ? dynamic_cast<CUITable*>(row->getChildByTag(kFirstTableTag + table)) : nullptr;
}

void CChoseTable::UpdateChairUser(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname)
{
    // A negative count is read as 0 here, so a table index is never compared against a huge
    // unsigned count.
    if (table >= static_cast<uint32_t>(std::max<int16_t>(m_tableCount, 0))) {
        log("error : table numbers %d,%s", __LINE__, kSourceName);
        return;
    }
    CUITable* widget = getTable(static_cast<int>(table));
    // A chair index of GAME_PLAYER or more is dropped without a log line.
    if (widget == nullptr || chair >= static_cast<uint32_t>(GAME_PLAYER)) {
        return;
    }
    // setChair is given "free", which is the opposite of occupied.
    widget->setChair(static_cast<int>(chair), !occupied, nicknameText(nickname));
}

void CChoseTable::RequestFailure(const char16_t* text)
{
    log("CChoseTable: the room refused a request; the chooser says why");
    // A null or empty text falls back to kRequestFailedMessage, and the text is kept for
    // leaveWhenOutOfTheRoom to pass on.
    m_failureText = text != nullptr && text[0] != u'\0' ? text : kRequestFailedMessage;
    showTip(m_failureText.c_str());
}

bool CChoseTable::leaveWhenOutOfTheRoom()
{
    // While the player is still in the room, any stored failure text is cleared, because the
    // chooser has already shown it.
    if (CClientKernel::getInstance()->IsInRoom()) {
        // Said on the chooser already; the room keeps the player.
        m_failureText.clear();
        return false;
    }
    log("CChoseTable: the room has taken the player out; back to the room list");
    // The frame step stops before the scene is replaced, so this chooser cannot run the
    // replacement a second time.
    unscheduleUpdate();
    Scene* rooms = RoomLayer::scene();
    Director::getInstance()->replaceScene(rooms);
    if (auto* lobby = dynamic_cast<CBaseLayer*>(rooms->getChildByName(kMainLayerName))) {
        lobby->showTip(m_failureText.empty() ? kLeftRoomMessage : m_failureText.c_str());
    }
    return true;
}

void CChoseTable::update(float dt)
{
    if (leaveWhenOutOfTheRoom()) {
        return;
    }
    m_refreshTimer += dt;
    // The timer must pass one second; it restarts at 0 and does not carry the extra time over.
    if (m_refreshTimer > kRefreshSeconds) {
        m_refreshTimer = 0.0f;
        requestTableInfo();
    }
}

void CChoseTable::requestTableInfo()
{
    auto* list = dynamic_cast<ui::ListView*>(getChildByName(kListName));
    // A negative selection index is read as row 0.
    const long row = list != nullptr ? std::max<long>(static_cast<long>(list->getCurSelectedIndex()), 0) : 0;
    CSocketMission* m = mission();
    // The rows on both sides of the touched one, the first and the last partial row included.
    if (row >= 1) {
        // Each request names the first table of a row: with row 2 selected and 10 tables (4 filled
        // rows), the requests go out for tables 3, 9 and 6, in that order.
        m->SendTableInfoRequest(static_cast<uint16_t>(kTablesPerRow * (row - 1)));
    }
    if (row + 1 < filledRowCount()) {
        m->SendTableInfoRequest(static_cast<uint16_t>(kTablesPerRow * (row + 1)));
    }
    m->SendTableInfoRequest(static_cast<uint16_t>(kTablesPerRow * row));
    // Resetting the timer here also restarts the interval when this is called from outside
    // update().
    m_refreshTimer = 0.0f;
}
