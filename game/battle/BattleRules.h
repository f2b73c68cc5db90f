#pragma once
// The game's fixed rules as plain functions: star colour tiers, arenas by level, opponents by
// level, the star rating by duration.
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace battlerules {

// 0 White, 1 Green, 2 Purple, 3 Yellow, 4 Red; bounds 0.2, 0.4, 0.6, 0.8 as 32-bit floats,
// lower bound inclusive.
int StarTier(float star);
const char* TierWord(int tier);
const char* TierTag(int tier); // "<color=#RRGGBB>"
engine::Color TierColor(int tier);

// The arena templates ("Scene1".."Scene5") on offer at LEVEL.
const std::vector<std::string>& ArenaCandidates(int level);

// level / 4 + 2 up to level 31, 10 from level 32 on (2 for negative levels).
int EnemyNumForLevel(int level);

// 3 below 60 seconds, 2 below 120, else 1.
int StarsForDuration(float seconds);

} // namespace battlerules
