#pragma once
// The kinds of advertisement, the keys of AdmobModule's ad-unit map; each has one component.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ormek {

enum class AdvType : int32_t {
    AppOpenAd = 0,                // Admob_OpenAd_Comp
    BannerAd = 1,                 // Admob_BannerAd_Comp
    IntersitialAd = 2,            // Admob_InterstitialAd_Comp
    Video_RewardedAd = 3,         // Admob_Video_RewardedAd_Comp
    IntersitialAd_RewardedAd = 4, // Admob_Interstitial_RewardedAd_Comp
};

// AdmobModule's one load argument: the ad-unit id of each configured kind.
using AdvUnitIds = std::map<AdvType, std::string>;

// The member name ("IntersitialAd"), or "" for a value outside the enumeration.
std::string_view AdvTypeName(AdvType type);

} // namespace ormek
