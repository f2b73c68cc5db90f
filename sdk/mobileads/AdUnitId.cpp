/*
 * Checks the form of an ad-unit id without allocating: total length and prefix first, then the
 * digits on both sides of the slash.
 */
#include "sdk/mobileads/AdUnitId.h"

namespace mobileads {

namespace {
bool Digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

bool IsValidAdUnitId(std::string_view id) {
    constexpr std::string_view prefix = "ca-app-pub-";
    // The length must be 11 + 16 + 1 + 10 = 38, which keeps id[16] and substr(17) in range below.
    if (id.size() != prefix.size() + 16 + 1 + 10 || !id.starts_with(prefix)) return false;
    id.remove_prefix(prefix.size());
    return Digits(id.substr(0, 16)) && id[16] == '/' && Digits(id.substr(17));
}

} // namespace mobileads
