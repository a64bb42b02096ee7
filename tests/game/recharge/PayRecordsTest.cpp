// The order-records screen opened by the recharge frame's records button: the orders of the world's
// order list, the three tabs, the cell texts (gold, status, method, time, order number) and the way
// back to the Alipay screen.
#include <gtest/gtest.h>

#include "RechargeSupport.h"
#include "2d/Sprite.h"
#include "extension/TableView.h"
#include "ui/CPayRecords.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "ui/Text.h"

namespace recharge_test {
namespace {

using namespace reef;

// A scripted order list: every status the screen names, one it does not, and times of each form.
const char* const kOrderListRule = R"([{"path": "/recharge/order_list", "json": {"orders": [
    {"order_no": "O1", "total_fee": 1000, "rch_exchange_ratio": 1.0, "rch_method_name": "支付宝", "status": 19,
     "generate_time": "20261214093005"},
    {"order_no": "O2", "total_fee": 3000, "rch_exchange_ratio": 0.1, "rch_method_name": "充值卡", "status": 0,
     "generate_time": "2026121409"},
    {"order_no": "O3", "total_fee": 500, "rch_exchange_ratio": 0.09, "rch_method_name": "m3", "status": 10,
     "generate_time": "20261214093005999"},
    {"order_no": "O4", "total_fee": 100, "rch_exchange_ratio": 0.1, "rch_method_name": "m4", "status": 39,
     "generate_time": "2026-12-14 09:30"},
    {"order_no": "O5", "total_fee": 100, "rch_exchange_ratio": 0.1, "rch_method_name": "m5", "status": 11,
     "generate_time": ""},
    {"order_no": "O6", "total_fee": 100, "rch_exchange_ratio": 0.1, "rch_method_name": "m6", "status": 21,
     "generate_time": "20261214093005"},
    {"order_no": "O7", "total_fee": 100, "rch_exchange_ratio": 0.1, "rch_method_name": "m7", "status": 7,
     "generate_time": "20261214093005"}]}}])";

// Fixture helpers over RechargeTest's open, tap, frame and pumpFrames; each looks up its nodes
// through the Director's running scene, so a screen must be open first.
class PayRecordsTest : public RechargeTest {
protected:
    // Opens the records from the Alipay screen's button, against the given world.
    CPayRecords* openRecords(pay_test::PayWorld& source)
    {
        CTelHttpClient* client = CTelHttpClient::getInstance();
        PaySettings settings = client->getSettings();
        // The client is a shared singleton, so its base URL is saved here and pointed at the given
        // world only while the records are fetched.
        const std::string kept = settings.baseUrl;
        settings.baseUrl = source.baseUrl();
        client->setSettings(settings);
        auto* screen = open<Calipay>(Calipay::scene());
        tap(screen, "record_btn");
        // Waits frame by frame until the running scene is the records scene; false means it never
        // arrived within pumpFrames' limit.
        const bool arrived = pumpFrames([] {
            return Director::getInstance()->getRunningScene()->getName() == "CPayRecords";
        });
        // The URL is put back before the early return, so a records screen that never opens still
        // leaves the client as it found it.
        settings.baseUrl = kept;
        client->setSettings(settings);
        if (!arrived) {
            return nullptr;
        }
        frame();
        // Null when the scene's main layer is not a CPayRecords, which the callers assert against.
        return dynamic_cast<CPayRecords*>(Director::getInstance()->getRunningScene()->getChildByName("mainLayer"));
    }
    // The texts of tags 1 to 5 of the cell of the row.
    static std::vector<std::string> row(CPayRecords* screen, int index)
    {
        auto* table = dynamic_cast<extension::TableView*>(screen->getChildByName(CPayRecords::kTableName));
        // The screen is asked as the table's data source, so the index must be below
        // getRecordCount, which counts only the orders of the chosen tab.
        extension::TableViewCell* cell = screen->tableCellAtIndex(table, index);
        std::vector<std::string> texts;
        for (int tag = 1; tag <= 5; ++tag) {
            auto* text = dynamic_cast<ui::Text*>(cell->getChildByTag(tag));
            texts.push_back(text ? text->getString() : "<none>");
        }
        return texts;
    }
    static void touchTab(CPayRecords* screen, const char* name)
    {
        Node* tab = screen->getChildByName(name);
        // Both touch events land at the same point, 200 right of and 30 above the tab's position,
        // so the pair acts as one tap there.
        screens_test::sendTouch(EventTouch::EventCode::BEGAN, tab->getPositionX() + 200, tab->getPositionY() + 30);
        screens_test::sendTouch(EventTouch::EventCode::ENDED, tab->getPositionX() + 200, tab->getPositionY() + 30);
    }
};

TEST_F(PayRecordsTest, TabsFilterTheOrdersAndCellsShowTheirTexts)
{
    pay_test::PayWorld source;
    ASSERT_TRUE(source.start(keys->publicKey, kOrderListRule));
    CPayRecords* screen = openRecords(source);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getFilter(), CPayRecords::kAll);
    EXPECT_EQ(screen->getRecordCount(), 7);
    // Gold is total_fee times the ratio times 100: O1 is 1000 × 1.0 × 100 = 100000 and O3 is 500 ×
    // 0.09 × 100 = 4500; status 7 has no name of its own and shows as waiting for payment.
    const std::vector<std::vector<std::string>> all = {
        {"100000 金币", "已付款", "支付宝", "2026/12/14 09:30:05", "订单号:O1"},
        {"30000 金币", "未付款", "充值卡", "2026/12/14 09", "订单号:O2"},  // the separators within a short time
        {"4500 金币", "付款中", "m3", "2026/12/14 09:30:05999", "订单号:O3"},
        {"1000 金币", "支付完成", "m4", "2026-12-14 09:30", "订单号:O4"},
        {"1000 金币", "付款失败", "m5", "", "订单号:O5"},
        {"1000 金币", "充值失败", "m6", "2026/12/14 09:30:05", "订单号:O6"},
        {"1000 金币", "等待支付中", "m7", "2026/12/14 09:30:05", "订单号:O7"},  // a status not named
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(row(screen, i), all[i]) << i;
    }

    struct Tab {
        const char* name;
        int filter;
        std::vector<std::string> orders;
    };
    // Success keeps O1 and O4 (statuses 19 and 39); failure keeps every other order, even the
    // unpaid 0, the paying 10 and the unnamed 7. Touching the chosen failure tab a second time
    // must keep the same filter and list.
    const Tab tabs[] = {
        {"record_scuess", CPayRecords::kSuccess, {"订单号:O1", "订单号:O4"}},
        {"record_fail", CPayRecords::kFailure, {"订单号:O2", "订单号:O3", "订单号:O5", "订单号:O6", "订单号:O7"}},
        {"record_fail", CPayRecords::kFailure, {"订单号:O2", "订单号:O3", "订单号:O5", "订单号:O6", "订单号:O7"}},
        {"record_all", CPayRecords::kAll, {"订单号:O1", "订单号:O2", "订单号:O3", "订单号:O4", "订单号:O5",
                                           "订单号:O6", "订单号:O7"}},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        touchTab(screen, tab.name);
        EXPECT_EQ(screen->getFilter(), tab.filter);
        std::vector<std::string> orders;
        for (int i = 0; i < screen->getRecordCount(); ++i) {
            // Column 4 is the order-number text, which names each row unambiguously.
            orders.push_back(row(screen, i)[4]);
        }
        EXPECT_EQ(orders, tab.orders);
    }
    // The chosen tab shows its chosen picture, the others theirs otherwise: compare by texture.
    auto* all0 = dynamic_cast<Sprite*>(screen->getChildByName("record_all"));
    auto* fail0 = dynamic_cast<Sprite*>(screen->getChildByName("record_fail"));
    // With the failure tab chosen, the failure sprite holds its chosen texture and the all sprite
    // its other one; choosing all must swap both.
    touchTab(screen, "record_fail");
    Texture2D* failChosen = fail0->getTexture();
    Texture2D* allOther = all0->getTexture();
    touchTab(screen, "record_all");
    EXPECT_NE(fail0->getTexture(), failChosen);
    EXPECT_NE(all0->getTexture(), allOther);

    // The back button alone returns to the Alipay scene, after one frame.
    tap(screen, "record_goBack");
    frame();
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "Calipay");
}

TEST_F(PayRecordsTest, AHundredOfManyOrdersAndNoneAtAll)
{
    pay_test::PayWorld many;
    // The world answers with seeded orders and no scripted rules; the screen must hold 100
    // records, and the world's log must show no check failure.
    ASSERT_TRUE(many.start(keys->publicKey, "[]", {"--seed-orders", "4321:120"}));
    CPayRecords* screen = openRecords(many);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getRecordCount(), 100);
    EXPECT_EQ(pay_test::count(many.log(), "check failure"), 0u);

    pay_test::PayWorld none;
    // An empty order list still opens the screen, with zero rows.
    ASSERT_TRUE(none.start(keys->publicKey, R"([{"path": "/recharge/order_list", "json": {"orders": []}}])"));
    screen = openRecords(none);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getRecordCount(), 0);
}

TEST(PayRecordsTextTest, TimesAndGold)
{
    const std::pair<const char*, const char*> times[] = {
        // Shorter texts get the separators within their length; longer ones keep their tail; a text
        // that is not all digits shows as it came.
        {"20261214093005", "2026/12/14 09:30:05"}, {"2026121409300", "2026/12/14 09:30:0"},
        {"202612", "2026/12"},                      {"20261", "2026/1"},
        {"2026", "2026"},                           {"202612140930051", "2026/12/14 09:30:051"},
        {"2026121409300a", "2026121409300a"},      {"", ""},
    };
    for (const auto& [raw, shown] : times) {
        EXPECT_EQ(CPayRecords::formatTime(raw), shown) << raw;
    }
    tagPayOrder order;
    order.total_fee = 1000;
    order.rch_exchange_ratio = 1.0f;
    EXPECT_EQ(CPayRecords::goldText(order), "100000 金币");
    order.rch_exchange_ratio = 1e30f;  // a ratio from the service cannot overflow the count
    // 1000 × 1e30 × 100 overflows an int, so the count is held at 2147483520 (2^31 − 128), the
    // largest float below 2^31.
    EXPECT_EQ(CPayRecords::goldText(order), "2147483520 金币");
}

}  // namespace
}  // namespace recharge_test
