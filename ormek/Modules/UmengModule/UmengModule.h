#pragma once
// Game analytics: custom events, page times, levels, payments, purchases, item use, bonuses and
// the player's sign-in, each forwarded unchanged to one call of the analytics SDK. Load starts
// the SDK with the application key (setting "umeng.app-key") and the channel "umeng"; from then
// on the class-level operations may be called from the main thread.
//
//   ormek::UmengModule::StartLevel("arena-3");
//   ormek::UmengModule::Buy("bomb", 1, 200);
#include <string>

#include "ormek/ManagerContorBase.h"
#include "ormek/data/OrderedMap.h"
#include "sdk/umeng/UmengSources.h"

namespace ormek {

using umeng::BonusSource;
using umeng::PaySource;

// Event attributes, written in insertion order.
using UmengAttributes = OrderedMap<std::string, std::string>;

class UmengModule : public ManagerContorBase<UmengModule> {
public:
    // The built-in application key, used when the setting "umeng.app-key" is absent.
    static constexpr const char* kDefaultAppKey = "5b8e2f90c4a17d3e96f0a2bc";
    static constexpr const char* kChannelId = "umeng";
    // The SDK's own log: on in debug builds, off in release builds.
#ifdef NDEBUG
    static constexpr bool kSdkLogOn = false;
#else
    static constexpr bool kSdkLogOn = true;
#endif

    using ManagerContorBase<UmengModule>::Load;
    // Starts the SDK (its own log on in debug builds, off in release builds); _AGR is not read.
    void Load(const Args& _Agr) override;

    void Event(const std::string& eventId);
    static void Event(const std::string& eventId, const std::string& label);
    static void Event(const std::string& eventId, const UmengAttributes& attributes);
    static void Event(const std::string& eventId, const UmengAttributes& attributes, int value);
    static void PageBegin(const std::string& pageName);
    static void PageEnd(const std::string& pageName);
    static void SetUserLevel(int level);
    static void StartLevel(const std::string& level);
    static void FinishLevel(const std::string& level);
    static void FailLevel(const std::string& level);
    static void Pay(double cash, PaySource source, double coin);
    static void Pay(double cash, int source, double coin);
    static void Pay(double cash, PaySource source, const std::string& item, int amount,
                    double price);
    static void Buy(const std::string& item, int amount, double price);
    static void Use(const std::string& item, int amount, double price);
    static void Bonus(double coin, BonusSource source);
    static void Bonus(const std::string& item, int amount, double price, BonusSource source);
    static void ProfileSignIn(const std::string& userId, const std::string& provider);
    static void ProfileSignOff();
};

} // namespace ormek
