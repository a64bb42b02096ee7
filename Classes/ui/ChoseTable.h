// The table chooser: the room's tables, three to a row in a vertical list over the lobby, each with
// four chairs. It follows the seats through the mission object, asks the room server once a second
// for the rows around the one last touched, and a free chair's touch sits the player down.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Scene.h"
#include "handle/ChoseTableInterface.h"
#include "ui/RoomLayer.h"

class CUITable;

class CChoseTable : public RoomLayer, public CChoseTableInterface {
public:
    static constexpr int kTablesPerRow = 3;
    static constexpr int16_t kDefaultTableCount = 60;
    static constexpr int kFirstTableTag = 100;  // a table's tag in its row: 100 + table index
    static constexpr float kRefreshSeconds = 1.0f;
    // The most tables the chooser builds, whatever count the room server sends: each table is a
    // widget set of its own. The user default kMaxTableCountKey sets it (read when a chooser is
    // made; a missing or non-positive value gives the default, a value past 32767 is cut to it).
    static constexpr const char* kMaxTableCountKey = "ChoseTableMaxTables";
    static constexpr int kDefaultMaxTableCount = 256;
    static int getMaxTableCount();

    static constexpr const char* kSceneName = "CChoseTable";
    static constexpr const char* kListName = "chose_listview";
    static constexpr const char* kReturnName = "chosetablereturn";
    // A request failure without the room's text, as the table says it too.
    static constexpr const char16_t* kRequestFailedMessage = u"请求失败，请重新选择桌子";
    // The room list's tip when the room has taken the player out (his own status 1, or its link
    // given up for the login server's).
    static constexpr const char16_t* kLeftRoomMessage = u"已离开房间，请重新选择房间";

    // A scene named "CChoseTable" holding a new chooser under "mainLayer", registered with the mission.
    static reef::Scene* scene();
    static CChoseTable* create();
    ~CChoseTable() override;

    bool init() override;
    void update(float dt) override;

    // Stores the count, cut to the setting's most (logged when cut).
    void SetTableCount(int count) override;
    void UpdateChairUser(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname) override;
    // Shows the room's text of a refused request, or kRequestFailedMessage when it gave none; the
    // chooser stays, for another table, unless the room takes the player out before the next frame:
    // then the room list says this text instead of kLeftRoomMessage.
    void RequestFailure(const char16_t* text) override;
    // Asks for the status of the last touched row and of its neighbours.
    void requestTableInfo();

    int16_t getTableCount() const { return m_tableCount; }
    // The widget of table index t, or null.
    CUITable* getTable(int table) const;
    // Rows of the list that hold tables: ceil(count / 3).
    int filledRowCount() const;

protected:
    CChoseTable();

    // Once the room has taken the player out, back to the room list with the reason; true then.
    bool leaveWhenOutOfTheRoom();

    int m_maxTableCount = kDefaultMaxTableCount;
    int16_t m_tableCount = kDefaultTableCount;
    float m_refreshTimer = 0.0f;
    // The text of a request failure read since the last frame.
    std::u16string m_failureText;
};
