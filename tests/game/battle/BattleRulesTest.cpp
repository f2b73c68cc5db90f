// The game's fixed tables: star tiers, arenas by level, opponents by level, stars by duration.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/BattleRules.h"

using namespace battlerules;

// A star value belongs to the highest tier whose lower bound it reaches; the bounds are 0.2, 0.4,
// 0.6 and 0.8.
TEST(BattleRules, StarTiersHaveInclusiveLowerBounds) {
    struct Case {
        float star;
        const char* word;
        const char* tag;
    };
    // Values just under a bound stay in the lower tier: 0.1999 is White and 0.2 is Green. Negative
    // values fall into the first tier, and values above 1 stay in the last.
    for (const Case& c : std::vector<Case>{{-0.5f, "White", "<color=#FFFFFF>"},
                                           {0.0f, "White", "<color=#FFFFFF>"},
                                           {0.1999f, "White", "<color=#FFFFFF>"},
                                           {0.2f, "Green", "<color=#00FF00>"},
                                           {0.4f, "Purple", "<color=#FF00FF>"},
                                           {0.5f, "Purple", "<color=#FF00FF>"},
                                           {0.6f, "Yellow", "<color=#FFFF00>"},
                                           {0.7999f, "Yellow", "<color=#FFFF00>"},
                                           {0.8f, "Red", "<color=#FF0000>"},
                                           {1.7f, "Red", "<color=#FF0000>"}}) {
        SCOPED_TRACE(c.star);
        EXPECT_STREQ(TierWord(StarTier(c.star)), c.word);
        EXPECT_STREQ(TierTag(StarTier(c.star)), c.tag);
    }
    // The colour value is not the one written in the tag: the tag's FFFF00 has full green and no
    // blue, while here green is 235/255 and blue is 4/255.
    engine::Color yellow = TierColor(StarTier(0.65f));
    EXPECT_FLOAT_EQ(yellow.g, 0.92156863f);
    EXPECT_FLOAT_EQ(yellow.b, 0.015686275f);
}

TEST(BattleRules, TheModuleWrapsAMessageInItsTierColour) {
    TuoluoModule game;
    // With a message the result is the tier's tag, the message and a closing tag; without one it
    // is just the tier's word.
    EXPECT_EQ(game.SwitchColorString(0.5f, "Moonstone"), "<color=#FF00FF>Moonstone</color>");
    EXPECT_EQ(game.SwitchColorString(0.85f), "Red");
    EXPECT_FLOAT_EQ(game.SwitchColor(0.3f).g, 1);
    EXPECT_FLOAT_EQ(game.SwitchColor(0.3f).r, 0);
}

TEST(BattleRules, ArenasOnOfferGrowWithTheLevel) {
    struct Case {
        int level;
        size_t count;
    };
    // The pairs 2 and 3, 5 and 6, 8 and 9 sit on both sides of each step. The last step goes from
    // three arenas to five, so no level offers four.
    for (const Case& c :
         std::vector<Case>{{0, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {8, 3}, {9, 5}, {40, 5}}) {
        SCOPED_TRACE(c.level);
        const auto& arenas = ArenaCandidates(c.level);
        ASSERT_EQ(arenas.size(), c.count);
        for (size_t i = 0; i < arenas.size(); ++i)
            EXPECT_EQ(arenas[i], "Scene" + std::to_string(i + 1));
    }
}

TEST(BattleRules, TheArenaChoiceDrawsEveryCandidateOfTheLevel) {
    TuoluoRandom::Seed(3);
    for (int level : {2, 3, 9}) {
        SCOPED_TRACE(level);
        const auto& candidates = ArenaCandidates(level);
        std::set<std::string> seen;
        // Range excludes its upper end, so the size is a valid bound for the index. With five
        // candidates the chance that 200 even draws miss one is negligible, and the fixed seed
        // makes the outcome repeatable.
        for (int i = 0; i < 200; ++i)
            seen.insert(candidates[size_t(TuoluoRandom::Range(0, int(candidates.size())))]);
        EXPECT_EQ(seen.size(), candidates.size());
    }
}

TEST(BattleRules, OpponentsByLevel) {
    struct Case {
        int level, opponents;
    };
    // The cases follow 2 + level / 4 in whole numbers, capped at 10: level 11 gives 2 + 2 = 4,
    // level 12 gives 2 + 3 = 5, and level 99 would give 26 but stays at 10.
    for (const Case& c : std::vector<Case>{
             {0, 2}, {3, 2}, {4, 3}, {11, 4}, {12, 5}, {27, 8}, {31, 9}, {32, 10}, {99, 10}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(EnemyNumForLevel(c.level), c.opponents);
    }
}

TEST(BattleRules, StarsByDuration) {
    struct Case {
        float seconds;
        int stars;
    };
    // Exactly 60 seconds already costs the first star and exactly 120 the second; however long the
    // battle, one star remains.
    for (const Case& c : std::vector<Case>{
             {0, 3}, {59.9f, 3}, {60, 2}, {119.9f, 2}, {120, 1}, {130, 1}, {1000, 1}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(StarsForDuration(c.seconds), c.stars);
    }
}

TEST(TuoluoRandom, TheSameSeedGivesTheSameDrawsAndRangesHold) {
    TuoluoRandom::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(TuoluoRandom::Range(0, 100));
    // Seeding again restarts the sequence, so the draws must repeat in order.
    TuoluoRandom::Seed(42);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(TuoluoRandom::Range(0, 100), first[size_t(i)]);
    // The integer range excludes its upper end, as an index needs, while the float range may
    // return it.
    for (int i = 0; i < 1000; ++i) {
        int n = TuoluoRandom::Range(1, 4);
        EXPECT_GE(n, 1);
        EXPECT_LT(n, 4);
        float f = TuoluoRandom::Range(0.0f, 0.5f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 0.5f);
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(TuoluoRandom::Range(5, 5), 5);
}
