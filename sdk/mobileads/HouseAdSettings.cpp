/*
 * Turns text settings into a typed HouseAdSettings. The struct starts out with its defaults, and a
 * key replaces one of them only when its text passes the checks here, so a missing or bad entry
 * cannot stop start-up.
 */
#include "sdk/mobileads/HouseAdSettings.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"

namespace mobileads {

namespace {

void ReadNumber(const char* key, double low, double high, double& value) {
    auto text = engine::Settings::Find(key);
    if (!text) return;
    double parsed = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, parsed);
    // The whole text must parse: "5s" stops at the "s" and is refused, as is an empty text.
    // Writing the range test as a negated "inside" also refuses NaN, which fails both comparisons.
    if (ec != std::errc() || ptr != end || !(parsed >= low && parsed <= high)) {
        engine::Debug::LogWarning(std::string("Setting ") + key + " = \"" + *text +
                                  "\" is not a number from " + std::to_string(low) + " to " +
                                  std::to_string(high) + "; keeping " + std::to_string(value));
        return;
    }
    value = parsed;
}

} // namespace

HouseAdSettings HouseAdSettings::FromSettings() {
    HouseAdSettings s;
    ReadNumber("mobileads.fill-rate", 0, 1, s.fillRate);
    ReadNumber("mobileads.failure-rate", 0, 1, s.failureRate);
    ReadNumber("mobileads.latency", 0, 60, s.latency);
    ReadNumber("mobileads.duration", 0, 120, s.duration);
    ReadNumber("mobileads.reward-amount", 0, 1e9, s.rewardAmount);
    // An empty text counts as unset and keeps the default, without a warning.
    if (auto t = engine::Settings::Find("mobileads.reward-type"); t && !t->empty())
        s.rewardType = *t;
    if (auto c = engine::Settings::Find("mobileads.creatives"); c && !c->empty()) s.creatives = *c;
    return s;
}

} // namespace mobileads
