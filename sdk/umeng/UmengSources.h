#pragma once
// Where a payment or a bonus came from; passed to the analytics calls and written as numbers.
// Values outside the named ones are kept as they are.
#include <cstdint>

namespace umeng {

enum class PaySource : int32_t {
    AppStore = 1,
    Alipay = 2,
    OnlineBank = 3,
    Tenpay = 4,
    MobileCarrier = 5,
    UnicomCarrier = 6,
    TelecomCarrier = 7,
    Paypal = 8,
    Source9 = 9,
    Source10 = 10,
    Source11 = 11,
    Source12 = 12,
    Source13 = 13,
    Source14 = 14,
    Source15 = 15,
    Source16 = 16,
    Source17 = 17,
    Source18 = 18,
    Source19 = 19,
    Source20 = 20,
    Source21 = 21,
    Source22 = 22,
    Source23 = 23,
    Source24 = 24,
    Source25 = 25,
    Source26 = 26,
    Source27 = 27,
    Source28 = 28,
    Source29 = 29,
    Source30 = 30,
};

enum class BonusSource : int32_t {
    PlayerGift = 1,
    Source2 = 2,
    Source3 = 3,
    Source4 = 4,
    Source5 = 5,
    Source6 = 6,
    Source7 = 7,
    Source8 = 8,
    Source9 = 9,
    Source10 = 10,
};

} // namespace umeng
