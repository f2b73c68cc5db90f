/*
 * Starts the analytics SDK from the application's settings and hands game events on to it. Load
 * has to come first: it reads the settings, puts the numeric ones through a range check, and
 * starts the SDK with the result. The other methods then make one SDK call each, turning enum
 * sources into plain numbers and attribute maps into the SDK's own list on the way. Nothing is
 * kept here between calls, so matching a PageBegin with its PageEnd, or a StartLevel with its
 * outcome, is up to the caller.
 */
#include "ormek/Modules/UmengModule/UmengModule.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "sdk/umeng/UmengAnalytics.h"

namespace ormek {

namespace {

// Reads a whole number from the settings. An empty text gives the fallback silently; text that is
// no number, has trailing characters or lies outside low..high gives the fallback with a warning,
// so a mistyped setting cannot stop the start.
int IntSetting(const char* key, int fallback, int low, int high) {
    std::string text = engine::Settings::Get(key);
    if (text.empty()) return fallback;
    try {
        size_t used = 0;
        // std::stoi throws on text without a number and on int overflow; both end in the warning
        // below.
        int v = std::stoi(text, &used);
        // stoi stops at the first character that does not fit, so "50x" yields 50 with used = 2
        // against a size of 3 and is refused.
        if (used == text.size() && v >= low && v <= high) return v;
    } catch (const std::exception&) {
    }
    engine::Debug::LogWarning(std::string("Setting ") + key + " = \"" + text +
                              "\" is not a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high) + "; using " + std::to_string(fallback));
    return fallback;
}

// Copies the pairs in the map's iteration order, which keeps the attributes in the order the
// caller added them.
umeng::Attributes ToSdk(const UmengAttributes& attributes) {
    umeng::Attributes out;
    for (auto& [k, v] : attributes)
        out.emplace_back(k, v);
    return out;
}

} // namespace

void UmengModule::Load(const Args& _Agr) {
    umeng::AnalyticsOptions options;
    options.folder = engine::Application::persistentDataPath() + "/analytics";
    options.cloudUrl = engine::Settings::Get("cloud.url");
    // With these limits a setting of "0" is refused and 50 is used.
    options.batchSize = IntSetting("analytics.upload-batch", 50, 1, 500);
    options.uploadInterval = IntSetting("analytics.upload-interval", 30, 1, 86400);
    umeng::Analytics::Start(engine::Settings::Get("umeng.app-key", kDefaultAppKey), kChannelId,
                            options);
    umeng::Analytics::SetLogEnabled(kSdkLogOn);
    ManagerContorBase<UmengModule>::Load(_Agr);
}

void UmengModule::Event(const std::string& eventId) {
    umeng::Analytics::Event(eventId);
}
void UmengModule::Event(const std::string& eventId, const std::string& label) {
    umeng::Analytics::Event(eventId, label);
}
void UmengModule::Event(const std::string& eventId, const UmengAttributes& attributes) {
    umeng::Analytics::Event(eventId, ToSdk(attributes));
}
void UmengModule::Event(const std::string& eventId, const UmengAttributes& attributes, int value) {
    umeng::Analytics::Event(eventId, ToSdk(attributes), value);
}
void UmengModule::PageBegin(const std::string& pageName) {
    umeng::Analytics::PageBegin(pageName);
}
void UmengModule::PageEnd(const std::string& pageName) {
    umeng::Analytics::PageEnd(pageName);
}
void UmengModule::SetUserLevel(int level) {
    umeng::Analytics::SetUserLevel(level);
}
void UmengModule::StartLevel(const std::string& level) {
    umeng::Analytics::StartLevel(level);
}
void UmengModule::FinishLevel(const std::string& level) {
    umeng::Analytics::FinishLevel(level);
}
void UmengModule::FailLevel(const std::string& level) {
    umeng::Analytics::FailLevel(level);
}
void UmengModule::Pay(double cash, PaySource source, double coin) {
    umeng::Analytics::Pay(cash, int(source), coin);
}
// Takes the source as a bare number and does not check it against PaySource; the enum overload
// above ends in the same SDK call.
void UmengModule::Pay(double cash, int source, double coin) {
    umeng::Analytics::Pay(cash, source, coin);
}
void UmengModule::Pay(double cash, PaySource source, const std::string& item, int amount,
                      double price) {
    umeng::Analytics::Pay(cash, int(source), item, amount, price);
}
void UmengModule::Buy(const std::string& item, int amount, double price) {
    umeng::Analytics::Buy(item, amount, price);
}
void UmengModule::Use(const std::string& item, int amount, double price) {
    umeng::Analytics::Use(item, amount, price);
}
void UmengModule::Bonus(double coin, BonusSource source) {
    umeng::Analytics::Bonus(coin, int(source));
}
void UmengModule::Bonus(const std::string& item, int amount, double price, BonusSource source) {
    umeng::Analytics::Bonus(item, amount, price, int(source));
}
void UmengModule::ProfileSignIn(const std::string& userId, const std::string& provider) {
    umeng::Analytics::ProfileSignIn(userId, provider);
}
void UmengModule::ProfileSignOff() {
    umeng::Analytics::ProfileSignOff();
}

} // namespace ormek
