// The phone-card and game-card screens against the world's payment service: the carriers and their
// card values, the orders with the custom fee and the card inputs exactly as the world checks them,
// the cashier outcomes' result layers, and the refusals that send nothing.
#include <gtest/gtest.h>

#include "RechargeSupport.h"
#include "2d/Sprite.h"
#include "extension/TableView.h"
#include "ui/CChosePayLayer.h"
#include "ui/CGameCard.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CPayWaiting.h"
#include "ui/CTelCard.h"
#include "ui/CTelHttpClient.h"
#include "handle/MoneyInFlight.h"
#include "network/HttpClient.h"
#include "support/FreshMoneyRecord.h"
#include "ui/PayAmounts.h"
#include "ui/Text.h"
#include "ui/TextField.h"

namespace recharge_test {
namespace {

using namespace reef;

// The world's phone-card channel (id 5): ratio 0.09, card values in fen per carrier.
constexpr int kPhoneCardChannel = 5;
// Game cards go through their own channel record, read in the order test to check that the typed
// card texts were cleared from it.
constexpr int kGameCardChannel = 4;
// Node names of the three carrier selectors, indexed by carrier number, so kCarrierBackgrounds[c]
// selects carrier c and getCarrier() should then report c.
const char* const kCarrierBackgrounds[] = {"tel_yidong", "tel_dianxin", "tel_liantong"};

// Reads the label of each cell in the open amount picker, in table order, so a test can compare
// the whole list at once.
std::vector<std::string> pickerCells(Node* screen)
{
    std::vector<std::string> cells;
    auto* picker = dynamic_cast<CChosePayLayer*>(screen->getChildByName(CChosePayLayer::kName));
    // With no picker on the screen the result is an empty list rather than a failure, which lets a
    // comparison show the picker is missing.
    if (picker == nullptr) {
        return cells;
    }
    auto* table = dynamic_cast<extension::TableView*>(picker->getChildByName(CChosePayLayer::kTableName));
    // The cell count comes from the picker's data source, while cellAtIndex only returns cells the
    // table has built, so an unbuilt cell is recorded as "<hidden>" instead of being skipped,
    // which keeps the indexes aligned with cellCentreY.
    for (int i = 0; i < picker->numberOfCellsInTableView(table); ++i) {
        extension::TableViewCell* cell = table->cellAtIndex(i);
        cells.push_back(cell ? dynamic_cast<ui::Text*>(cell->getChildByTag(1))->getString() : "<hidden>");
    }
    return cells;
}

// The helpers here read the shared scene and the world's log, so each case opens a fresh screen
// and measures orders as a difference from a count taken just before confirming.
class CardScreensTest : public RechargeTest {
protected:
    Node* resultLayer() const
    {
        // Result layers are added to the running scene under one fixed name, not to the pay
        // screen, so this finds success, waiting and failure layers alike.
        return Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
    }
    void closePicker()
    {
        // Taps a fixed point away from the cells and runs one frame, so the picker is gone before
        // the next tap is meant for the screen beneath.
        tapAt(100, 690);
        frame();
    }
    // Counts create_order requests in the world's whole log, so it only ever grows; callers
    // compare it against an earlier count.
    size_t orders() const { return pay_test::count(worldLog(), "POST /recharge/create_order"); }
};

TEST_F(CardScreensTest, PhoneCardCarriersAndTheirCardValues)
{
    auto* screen = open<CTelCard>(CTelCard::scene());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getChannelId(), kPhoneCardChannel);
    // The gold text scales with the amount: 1000 fen gives 9000, and 10000 fen later gives 90000.
    EXPECT_EQ(textOf(screen, "tel_credit"), "10");  // the first card value, 1000 fen
    EXPECT_EQ(textOf(screen, "tel_gold"), "9000金币");
    EXPECT_EQ(textOf(screen, "tel_pay_mark_1"), "移动");
    EXPECT_EQ(textOf(screen, "tel_pay_mark_2"), "电信");
    EXPECT_EQ(textOf(screen, "tel_pay_mark_3"), "联通");
    EXPECT_TRUE(dynamic_cast<ui::TextField*>(screen->getChildByName("tel_password"))->isPasswordEnabled());
    EXPECT_FALSE(dynamic_cast<ui::TextField*>(screen->getChildByName("tel_cardNumber"))->isPasswordEnabled());

    tap(screen, "List_name");
    EXPECT_EQ(pickerCells(screen),
              (std::vector<std::string>{"10 元", "20 元", "30 元", "50 元", "100 元", "300 元", "500 元"}));
    closePicker();

    // Another carrier changes the list, not the amount shown.
    tap(screen, kCarrierBackgrounds[1]);
    // Carrier 1 offers only two values, so cell index 1 below is the "100 元" cell.
    EXPECT_EQ(screen->getCarrier(), 1);
    EXPECT_EQ(textOf(screen, "tel_credit"), "10");
    tap(screen, "List_name");
    EXPECT_EQ(pickerCells(screen), (std::vector<std::string>{"50 元", "100 元"}));
    tapAt(500, cellCentreY(1));
    frame();
    EXPECT_EQ(textOf(screen, "tel_credit"), "100");
    EXPECT_EQ(textOf(screen, "tel_gold"), "90000金币");

    // A touch beside every carrier is not claimed by the selectors.
    tapAt(300, 540);
    EXPECT_EQ(screen->getCarrier(), 1);
    tap(screen, kCarrierBackgrounds[2]);
    EXPECT_EQ(screen->getCarrier(), 2);
}

TEST_F(CardScreensTest, CardOrdersCarryTheCustomFeeAndInputsAsTheWorldChecksThem)
{
    struct Case {
        const char* name;
        bool phoneCard;
        int carrier;
        // With -1 the picker is never opened, so the order uses the first card value and custom
        // fee 1.
        int pick;  // picker index, or -1 to keep the first value
        const char* number;
        const char* password;
        int totalFee;
        int customFee;  // 1-based, as sent
        PayOutcome outcome;
        const char* layerText;  // pay way (success) or failure message
    };
    // Worked fees: carrier 2 at pick 2 is its third value, 5000 fen, sent as custom fee 3; carrier
    // 1 at pick 1 is 10000 fen, sent as fee 2. The game card has no amount list, so its total fee
    // is 0.
    const Case cases[] = {
        {"phone card paid", true, 0, -1, "5555", "pw1", 1000, 1, PayOutcome::Success, ""},
        {"phone card refused by the cashier", true, 2, 2, "0000ab12", "Zz9", 5000, 3, PayOutcome::Failure,
         "卡号或密码错误"},
        {"game card paid", false, 0, -1, "A1b2C3", "pw", 0, 1, PayOutcome::Success, "实体卡"},
        // Last: a card being verified holds the player's next order.
        {"phone card waiting", true, 1, 1, "8888", "x", 10000, 2, PayOutcome::Waiting, nullptr},
    };
    CTelHttpClient* client = CTelHttpClient::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTelPay* screen = c.phoneCard ? static_cast<CTelPay*>(open<CTelCard>(CTelCard::scene()))
                                      : static_cast<CTelPay*>(open<CGameCard>(CGameCard::scene()));
        ASSERT_NE(screen, nullptr);
        const char* numberField = c.phoneCard ? "tel_cardNumber" : "GameCard_numberId";
        const char* passwordField = c.phoneCard ? "tel_password" : "GameCard_password";
        if (c.phoneCard) {
            tap(screen, kCarrierBackgrounds[c.carrier]);
            if (c.pick >= 0) {
                tap(screen, "List_name");
                tapAt(500, cellCentreY(c.pick));
                frame();
                // Advances running actions by 0.2 s so the picker's closing actions finish before
                // typing begins.
                screens_test::stepActions(0.2f);
            }
        }
        type(screen, numberField, c.number);
        type(screen, passwordField, c.password);
        const size_t before = orders();
        tap(screen, "pay_confirm_btn");
        // Confirming marks the order pending at once, shows only the submitted tip and clears both
        // fields, all before any reply arrives.
        EXPECT_TRUE(screen->isOrderPending());
        EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipCardSubmitted});
        EXPECT_EQ(textOf(screen, numberField), "");
        EXPECT_EQ(textOf(screen, passwordField), "");
        // The card texts left the channel record once the request was built.
        const tagPayChannel& channel = client->GetPayChannel(c.phoneCard ? kPhoneCardChannel : kGameCardChannel);
        EXPECT_TRUE(channel.customInput[0].value.empty());
        EXPECT_TRUE(channel.customInput[1].value.empty());

        // Frames are pumped until a result layer appears; by then the reply has arrived and the
        // screen no longer holds the order as pending.
        ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
        EXPECT_FALSE(screen->isOrderPending());
        // Exactly one create_order per confirm, counted from the log taken before this case.
        EXPECT_EQ(orders(), before + 1);
        EXPECT_EQ(client->GetTotalFee(), c.totalFee);
        EXPECT_EQ(client->GetRchCustomFee(), c.customFee);
        Node* layer = resultLayer();
        switch (c.outcome) {
            case PayOutcome::Success:
                ASSERT_NE(dynamic_cast<CPayScuess*>(layer), nullptr);
                EXPECT_EQ(textOf(layer, "payscuss_payway"), c.layerText);
                EXPECT_EQ(textOf(layer, "payscuss_creditId"), client->GetOrderNo());
                EXPECT_EQ(textOf(layer, "payscuss_gameId"), kAccountUtf8);
                // The amount is shown in whole yuan: 1000 fen gives "10 元", and the game card's 0
                // gives "0 元".
                EXPECT_EQ(textOf(layer, "payscuss_money"), std::to_string(c.totalFee / 100) + " 元");
                break;
            case PayOutcome::Waiting:
                EXPECT_NE(dynamic_cast<CPayWaiting*>(layer), nullptr);
                break;
            case PayOutcome::Failure:
                ASSERT_NE(dynamic_cast<CPayFail*>(layer), nullptr);
                EXPECT_EQ(textOf(layer, "payfail_text"), c.layerText);
                break;
        }
        if (c.phoneCard) {
            // The phone screen keeps the chosen amount after any outcome, for example 5000 fen
            // stays "50".
            EXPECT_EQ(textOf(screen, "tel_credit"), std::to_string(c.totalFee / 100)) << "the amount stays";
        }
    }
    const std::string log = worldLog();
    // The world logs a "check failure" when a request's fields do not pass its checks, so zero
    // means every order was built as the world expects.
    EXPECT_EQ(pay_test::count(log, "check failure"), 0u) << log;
    // Card numbers and a password must not appear anywhere in the world's log, not even inside the
    // order requests.
    for (const char* card : {"5555", "0000ab12", "A1b2C3", "pw1"}) {
        EXPECT_EQ(log.find(card), std::string::npos) << card;
    }
}

TEST_F(CardScreensTest, RefusedCardTextsSendNothing)
{
    struct Case {
        const char* name;
        bool phoneCard;
        const char* number;
        const char* password;
        const char* tip;
    };
    // Empty fields get kTipCardEmpty, while a field holding a separator, a blank or a non-ASCII
    // character gets kTipCardText.
    const Case cases[] = {
        {"phone card without number", true, "", "pw", CTelPay::kTipCardEmpty},
        {"game card without password", false, "5555", "", CTelPay::kTipCardEmpty},
        {"a separator in the number", true, "55&card_pwd=1", "pw", CTelPay::kTipCardText},
        {"a blank in the password", false, "5555", "p w", CTelPay::kTipCardText},
        {"a Chinese character", true, "5555", "密码", CTelPay::kTipCardText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTelPay* screen = c.phoneCard ? static_cast<CTelPay*>(open<CTelCard>(CTelCard::scene()))
                                      : static_cast<CTelPay*>(open<CGameCard>(CGameCard::scene()));
        const char* numberField = c.phoneCard ? "tel_cardNumber" : "GameCard_numberId";
        const char* passwordField = c.phoneCard ? "tel_password" : "GameCard_password";
        type(screen, numberField, c.number);
        type(screen, passwordField, c.password);
        const size_t before = orders();
        tap(screen, "pay_confirm_btn");
        EXPECT_EQ(tips(screen), std::vector<std::string>{c.tip});
        EXPECT_FALSE(screen->isOrderPending());
        // The predicate never holds, so this simply runs 20 frames to give any wrongly sent
        // request time to reach the world.
        pumpFrames([] { return false; }, 20);
        EXPECT_EQ(orders(), before);
    }
}

TEST_F(CardScreensTest, ACardBeingVerifiedHoldsTheNextOrderUntilTheRecordsListItPaid)
{
    // The cashier answers WAIT and leaves the order being paid; the first order list is the
    // service's own, the second lists the order paid (it settled meanwhile).
    for (bool phoneCard : {false, true}) {
        SCOPED_TRACE(phoneCard ? "phone card" : "game card");
        // Each round starts with no money in flight, so the first round's waiting card cannot hold
        // the second round's order.
        test::forgetMoneyInFlight();
        pay_test::PayWorld verifying;
        // The first order_list answer is the world's default, used once; every later one lists
        // T00000001 with status 19.
        ASSERT_TRUE(verifying.start(keys->publicKey, R"([{"path": "/recharge/order_list", "times": 1},
            {"path": "/recharge/order_list", "json": {"orders": [{"trade_no": "T00000001", "status": 19}]}}])"));
        useService(verifying.baseUrl());
        const char* numberField = phoneCard ? "tel_cardNumber" : "GameCard_numberId";
        const char* passwordField = phoneCard ? "tel_password" : "GameCard_password";
        auto openScreen = [this, phoneCard]() -> CTelPay* {
            return phoneCard ? static_cast<CTelPay*>(open<CTelCard>(CTelCard::scene()))
                             : static_cast<CTelPay*>(open<CGameCard>(CGameCard::scene()));
        };
        auto order = [&](CTelPay* screen, const char* card) {
            type(screen, numberField, card);
            type(screen, passwordField, "pw1");
            tap(screen, "pay_confirm_btn");
        };
        // Counts only this world's log, so the counts below cover this round alone.
        auto created = [&verifying] { return pay_test::count(verifying.log(), "POST /recharge/create_order"); };
        CTelPay* screen = openScreen();
        order(screen, "S10");
        ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
        EXPECT_NE(dynamic_cast<CPayWaiting*>(resultLayer()), nullptr);
        EXPECT_FALSE(screen->isOrderPending());
        // Confirmed again, the card being verified holds the order: nothing is sent, and the screen
        // says why and where to look.
        order(screen, "5555");
        EXPECT_FALSE(screen->isOrderPending());
        // The held confirm adds its tip after the existing ones, so only the last tip is checked;
        // reopening the screen then shows that tip alone.
        EXPECT_EQ(tips(screen).back(), CTelHttpClient::kTextBeingVerified);
        screen = openScreen();
        EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextBeingVerified});
        // The records list it being paid: still held, now in the records' words.
        tap(screen, "record_btn");
        ASSERT_TRUE(pumpFrames([] { return Director::getInstance()->getRunningScene()->getName() == "CPayRecords"; }));
        screen = openScreen();
        EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::listedStateText(10)});
        order(screen, "5555");
        EXPECT_FALSE(screen->isOrderPending());
        pumpFrames([] { return false; }, 10);
        // Still one: the held confirms, including the one after the records, sent nothing.
        EXPECT_EQ(created(), 1u);
        // Listed paid: the next order goes.
        tap(screen, "record_btn");
        ASSERT_TRUE(pumpFrames([] { return Director::getInstance()->getRunningScene()->getName() == "CPayRecords"; }));
        screen = openScreen();
        EXPECT_EQ(tips(screen), std::vector<std::string>{});
        order(screen, "5555");
        EXPECT_TRUE(screen->isOrderPending());
        ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
        EXPECT_NE(dynamic_cast<CPayScuess*>(resultLayer()), nullptr);
        EXPECT_EQ(created(), 2u);
        EXPECT_EQ(pay_test::count(verifying.log(), "check failure"), 0u);
        // Leaves no pay screen, pay layer or HTTP client from this round, since the next round
        // points at a new world.
        frame(Scene::create());
        CTelHttpClient::getInstance()->setPayLayer(nullptr);
        network::HttpClient::destroyInstance();
    }
}

TEST_F(CardScreensTest, CustomFeesBeyondTheTwelveSlotsAndNoneAtAll)
{
    // A reference, so the edits below change the record the screens read; kept holds a copy for
    // the restore at the end.
    tagPayChannel& channel = CTelHttpClient::getInstance()->GetPayChannel(kPhoneCardChannel);
    const tagPayChannel kept = channel;
    channel.customFee[0].optionCount = kMaxPayFeeOptions;
    for (int i = 0; i < kMaxPayFeeOptions; ++i) {
        // Options are in fen, 100, 200 and so on, so the slot at index i holds i + 1 yuan and the
        // last slot holds kPayAmountSlots.
        channel.customFee[0].options[i] = (i + 1) * 100;
    }
    auto* screen = open<CTelCard>(CTelCard::scene());
    // Only kPayAmountSlots of the kMaxPayFeeOptions options are taken, and the picker lists that
    // many cells.
    EXPECT_EQ(PayAmountChoices.count, kPayAmountSlots);
    EXPECT_EQ(PayAmountChoices.amounts[kPayAmountSlots - 1], kPayAmountSlots);
    tap(screen, "List_name");
    auto* picker = dynamic_cast<CChosePayLayer*>(screen->getChildByName(CChosePayLayer::kName));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->numberOfCellsInTableView(nullptr), kPayAmountSlots);

    // No custom fees: the amount stays 100 and the picker has nothing to list.
    channel.customFeeEnable = false;
    // With custom fees off and no options, the screen shows 100 and opening the picker shows a tip
    // instead of a picker.
    channel.customFee[0].optionCount = 0;
    screen = open<CTelCard>(CTelCard::scene());
    EXPECT_EQ(textOf(screen, "tel_credit"), "100");
    tap(screen, "List_name");
    EXPECT_EQ(screen->getChildByName(CChosePayLayer::kName), nullptr);
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipNoAmounts});
    // Restores the shared channel record so later tests see its original fees.
    channel = kept;
}

}  // namespace
}  // namespace recharge_test
