/*
 * Holds the game's balance rules as threshold chains and small lookups that keep no changing
 * state. StarTier turns a star value into the tier number that the word, tag and colour lookups
 * take.
 */
#include "game/battle/BattleRules.h"

namespace battlerules {

int StarTier(float star) {
    if (star < 0.2f) return 0;
    if (star < 0.4f) return 1;
    if (star < 0.6f) return 2;
    if (star < 0.8f) return 3;
    // NaN fails each comparison above and so ends up here as well.
    return 4;
}

const char* TierWord(int tier) {
    static const char* const kWords[] = {"White", "Green", "Purple", "Yellow", "Red"};
    return kWords[tier < 0 ? 0 : tier > 4 ? 4 : tier];
}

const char* TierTag(int tier) {
    static const char* const kTags[] = {"<color=#FFFFFF>", "<color=#00FF00>", "<color=#FF00FF>",
                                        "<color=#FFFF00>", "<color=#FF0000>"};
    return kTags[tier < 0 ? 0 : tier > 4 ? 4 : tier];
}

// A tier outside 0 to 4 gives white here, whereas TierWord and TierTag clamp it, so 5 counts as 4
// there.
engine::Color TierColor(int tier) {
    switch (tier) {
    case 1:
        return {0, 1, 0, 1};
    case 2:
        return {1, 0, 1, 1};
    case 3:
        return {1, 0.92156863f, 0.015686275f, 1};
    case 4:
        return {1, 0, 0, 1};
    default:
        return {1, 1, 1, 1};
    }
}

// The lists are static, so the returned reference stays valid after the call.
const std::vector<std::string>& ArenaCandidates(int level) {
    static const std::vector<std::string> kOne{"Scene1"};
    static const std::vector<std::string> kTwo{"Scene1", "Scene2"};
    static const std::vector<std::string> kThree{"Scene1", "Scene2", "Scene3"};
    static const std::vector<std::string> kAll{"Scene1", "Scene2", "Scene3", "Scene4", "Scene5"};
    if (level <= 2) return kOne;
    if (level <= 5) return kTwo;
    if (level <= 8) return kThree;
    return kAll;
}

int EnemyNumForLevel(int level) {
    if (level >= 32) return 10;
    // Division truncates towards zero, so without this check level -8 would give -2 + 2 = 0
    // opponents.
    if (level < 0) return 2;
    return level / 4 + 2;
}

int StarsForDuration(float seconds) {
    if (seconds < 60) return 3;
    if (seconds < 120) return 2;
    return 1;
}

} // namespace battlerules
