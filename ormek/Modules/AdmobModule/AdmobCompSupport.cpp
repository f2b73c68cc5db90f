/*
 * Turns advertisement kinds and states into text, looks up ad-unit ids and writes the request log
 * line the components share. The functions keep no state of their own.
 */
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"

namespace ormek {

std::string_view AdvTypeName(AdvType type) {
    switch (type) {
    case AdvType::AppOpenAd:
        return "AppOpenAd";
    case AdvType::BannerAd:
        return "BannerAd";
    case AdvType::IntersitialAd:
        return "IntersitialAd";
    case AdvType::Video_RewardedAd:
        return "Video_RewardedAd";
    case AdvType::IntersitialAd_RewardedAd:
        return "IntersitialAd_RewardedAd";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "";
}

std::string_view AdvStateName(AdvState state) {
    switch (state) {
    case AdvState::NoLoad:
        return "NoLoad";
    case AdvState::Loading:
        return "Loading";
    case AdvState::Playing:
        return "Playing";
    case AdvState::Loaded:
        return "Loaded";
    }
    return "";
}

namespace admob {

void LogRequest(const char* name, const std::string& id, AdvState state) {
    engine::Debug::Log(std::string(name) + " id:" + id +
                       " state:" + std::string(AdvStateName(state)));
}

std::string UnitIdOf(const AdmobModule* module, AdvType type) {
    // A null module and an unconfigured kind give the same empty string.
    if (!module) return {};
    auto it = module->advs.find(type);
    return it == module->advs.end() ? std::string() : it->second;
}

std::string DoubleText(double value) {
    char buf[64];
    // The shortest form of a double fits easily in 64 characters. to_chars writes no terminator,
    // so the text is cut at end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace admob
} // namespace ormek
