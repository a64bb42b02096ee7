// The records the payment web service's replies are read into: pay channels with their custom
// fees and inputs (the pay configuration) and the orders of the order list.
#pragma once

#include <cstdint>
#include <string>

// Bounds of what a reply may fill; entries past them are ignored.
constexpr int kMaxPayCustomFees = 16;
constexpr int kMaxPayFeeOptions = 25;
constexpr int kMaxPayCustomInputs = 5;
constexpr int kMaxPayOrders = 100;

struct tagPayCustomFee {
    int32_t id = 0;
    std::string name;
    int32_t options[kMaxPayFeeOptions] = {};
    int32_t optionCount = 0;
};

struct tagPayCustomInput {
    std::string value;  // what the player typed; written by the pay screen, never by a reply
    std::string name;
    std::string display;
    std::string type;
    bool required = false;
};

struct tagPayChannel {
    int32_t id = 0;
    std::string name;
    std::string provider;
    float exchangeRatio = 0.0f;
    int32_t exchangeMinFee = 0;
    bool needTotalFee = false;
    std::string notice;
    bool customFeeEnable = false;
    bool customInputEnable = false;
    int32_t customFeeCount = 0;
    int32_t customInputCount = 0;
    tagPayCustomFee customFee[kMaxPayCustomFees];
    tagPayCustomInput customInput[kMaxPayCustomInputs];
};

struct tagPayOrder {
    std::string order_no;
    std::string trade_no;
    int32_t app_id = 0;
    std::string platform_user;
    std::string target_id;
    std::string target_username;
    int32_t total_fee = 0;
    float rch_exchange_ratio = 0.0f;
    int32_t rch_method_provider = 0;  // when the member is an integer
    int32_t rch_method = 0;
    std::string rch_method_name;
    int32_t rch_custom_fee = 0;
    int32_t actual_total_fee = 0;
    int32_t actual_rch_amount = 0;
    int32_t status = 0;
    std::string generate_time;
    std::string client_ip;
    std::string from_ip;
    std::string rch_method_provider_text;  // when the member "rch_method_provider" is a string
    bool rch_auto_convert = false;
};

// What a result screen shows for the outcome of a payment.
enum class PayOutcome {
    Success,
    Waiting,
    Failure,
};

struct PayResultInfo {
    PayOutcome outcome = PayOutcome::Failure;
    std::string failText;  // failure: the message
    std::string payWay;    // success: the pay-way code, e.g. "ALIPAY"
    std::string orderNo;   // success
    std::string account;   // success: the player's account name (UTF-8)
    std::string amount;    // success: yuan, decimal text
};
