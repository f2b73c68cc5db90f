#pragma once
// Plain values that ads and their events carry.
#include <cstdint>
#include <string>

namespace mobileads {

// Why an ad could not load or show. Codes follow the network's list (AdErrorCode).
struct AdError {
    int code = 0;
    std::string message;
    const std::string& GetMessage() const { return message; }
    int GetCode() const { return code; }
};

struct LoadAdError : AdError {};

namespace AdErrorCode {
inline constexpr int InternalError = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
inline constexpr int AdNotReady = 4;
inline constexpr int AdAlreadyUsed = 5;
inline constexpr int AnotherAdShowing = 6;
} // namespace AdErrorCode

// What a rewarded ad pays.
struct Reward {
    std::string Type;
    double Amount = 0;
};

// Revenue of one impression: CurrencyCode and Value in micro units of that currency.
struct AdValue {
    std::string CurrencyCode;
    int64_t Value = 0;
};

struct AdSize {
    int width = 0;
    int height = 0;
    static const AdSize Banner; // 320 x 50
};
inline const AdSize AdSize::Banner{320, 50};

enum class AdPosition : int32_t { Top = 0, Bottom = 1 };
enum class ScreenOrientation : int32_t { Portrait = 0, Landscape = 1 };

// Handed to the initialisation callback; the network has one adapter, ready once initialised.
struct InitializationStatus {
    bool ready = true;
};

} // namespace mobileads
