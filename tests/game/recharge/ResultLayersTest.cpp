// The three result layers: the success layer's pay-way table (exact codes only) and its texts, the
// failure message, and where each layer's button leads.
#include <gtest/gtest.h>

#include "RechargeSupport.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CPayWaiting.h"
#include "ui/CSMS.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayResultLayers.h"

namespace recharge_test {
namespace {

using namespace reef;

using ResultLayersTest = RechargeTest;

// Each code gets a fresh success layer. Only the five exact upper-case codes map to a pay-way
// text; the lower-case spelling, an unlisted code and the empty code all leave the pay-way text
// empty. The order id and account appear unchanged, and the amount is followed by a space and a
// unit suffix.
TEST_F(ResultLayersTest, SuccessShowsTheKnownPayWaysAndTheOrder)
{
    const std::pair<const char*, const char*> ways[] = {
        {"ALIPAY", "支付宝"},   {"ALLINPAY", "通联支付"}, {"OFPAY", "欧飞"},       {"HGCARD", "实体卡"},
        {"ALLINPAYWAP", "通联手机支付"}, {"alipay", ""},  {"YEECARD", ""},       {"", ""},
    };
    for (const auto& [code, shown] : ways) {
        // SCOPED_TRACE tags each failure with the code under test, since every code runs in one
        // test.
        SCOPED_TRACE(code);
        CPayScuess* layer = CPayScuess::create();
        ASSERT_NE(layer, nullptr);
        layer->setPayInfo(code, "O20261214-1", kAccountUtf8, "30");
        EXPECT_EQ(textOf(layer, "payscuss_payway"), shown);
        EXPECT_EQ(textOf(layer, "payscuss_creditId"), "O20261214-1");
        EXPECT_EQ(textOf(layer, "payscuss_gameId"), kAccountUtf8);
        EXPECT_EQ(textOf(layer, "payscuss_money"), "30 元");
    }
}

TEST_F(ResultLayersTest, ButtonsLeaveForTheRoomListOrOnlyCloseTheFailure)
{
    struct Case {
        PayOutcome outcome;
        // The success layer's return button has no name, so that case taps a fixed screen point
        // instead.
        const char* button;  // null: the unnamed return button of the success layer
        const char* sceneAfter;
    };
    const Case cases[] = {
        {PayOutcome::Success, nullptr, "RoomLayer"},
        {PayOutcome::Waiting, "PayWaiting_btn", "RoomLayer"},
        {PayOutcome::Failure, "payfail_btn", "CSMS"},
    };
    for (const Case& c : cases) {
        // Each case reopens CSMS so that its result layer is shown over a fresh scene.
        open<CSMS>(CSMS::scene());
        PayResultInfo info;
        info.outcome = c.outcome;
        // The fail text is set for every case but is checked only on the failure layer.
        info.failText = "卡号或密码错误";
        ASSERT_TRUE(PayResultLayers::show(info));
        Scene* scene = Director::getInstance()->getRunningScene();
        Node* layer = scene->getChildByName(CTelHttpClient::kResultLayerName);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), CTelHttpClient::kResultLayerZOrder);
        if (c.outcome == PayOutcome::Failure) {
            EXPECT_EQ(textOf(layer, "payfail_text"), "卡号或密码错误");
        }
        if (c.button != nullptr) {
            tap(layer, c.button);
        } else {
            // This point lies on the success layer's unnamed return button.
            tapAt(610, 135);
        }
        // One frame lets any scene replacement take effect before the running scene's name is
        // read.
        frame();
        EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), c.sceneAfter);
        if (c.outcome == PayOutcome::Failure) {
            // The failure button closes only its own layer. `scene` was taken before the tap, so
            // this looks up the same CSMS scene, which stays running.
            EXPECT_EQ(scene->getChildByName(CTelHttpClient::kResultLayerName), nullptr);
        }
    }
}

}  // namespace
}  // namespace recharge_test
