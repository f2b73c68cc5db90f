// The battle scene in the shipped game: the opening places the player's top and the opponents
// of the level, with the caps for short content.
#include <gtest/gtest.h>

#include "game/data/TuoluoDataComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Boots the game on the test engine and checks how many opponents the battle opening places for a
// given player level. Both tests write the level into the player's record first, because the
// opponent count is derived from it. One then plays a whole round at each of three levels: start,
// death of the player's top, back home. The other swaps in its own spawn points and names and runs
// the spawning coroutine alone.
struct BattleScene : ::testing::Test {
    gametest::DataFolder data;
    engine::TestEngine t;
    TuoluoModule* game = nullptr;
    void SetUp() override {
        ASSERT_TRUE(gametest::Boot(t));
        game = TuoluoModule::Instance();
    }
    TuoLuoBattleSceneComp& battle() { return *game->BattleSceneComp; }
};

} // namespace

TEST_F(BattleScene, TheOpeningPlacesTheOpponentsOfTheLevel) {
    struct Case {
        int level, opponents;
    };
    for (const Case& c : std::vector<Case>{{0, 2}, {12, 5}, {40, 10}}) {
        SCOPED_TRACE(c.level);
        game->DataComp->PlayerData().Level = c.level;
        ASSERT_TRUE(gametest::StartBattle(t, game));
        EXPECT_EQ(int(battle().enemystuoluo.size()), c.opponents);
        EXPECT_EQ(battle().opponents, c.opponents);
        ASSERT_NE(battle().PlayerTuoLuo(), nullptr);
        EXPECT_TRUE(battle().PlayerTuoLuo()->IsPlayer);
        // The opening took half a second per opponent and three more before the battle.
        EXPECT_GE(engine::Time::time() - battle().battlestarttime, 0.5f * c.opponents + 3 - 0.1f);
        for (auto& ref : battle().enemystuoluo) {
            ASSERT_TRUE(ref.get());
            EXPECT_TRUE(ref->uihead.get()) << "every opponent has its name plate";
            EXPECT_FALSE(ref->isdie);
        }
        // The name must be "Scene" plus exactly one character, six in all. Levels 12 and 40 are
        // checked this way, while level 0 must give Scene1.
        if (c.level >= 9) {
            std::string arena = battle().arenaName;
            EXPECT_TRUE(arena.size() == 6 && arena.rfind("Scene", 0) == 0) << arena;
        } else if (c.level <= 2) {
            EXPECT_EQ(battle().arenaName, "Scene1");
        }
        // Ends the round, since the three cases share one engine and the next has to start from
        // home.
        battle().PlayerTuoLuo()->OnDie();
        t.RunFor(1.3);
        game->BattleView_Comp->CloseClick();
        ASSERT_TRUE(t.RunUntil([&] { return gametest::AtHome(game); }, 20));
    }
}

TEST_F(BattleScene, FewSpawnPointsCapTheOpponentsAndFewNamesRepeat) {
    game->DataComp->PlayerData().Level = 40; // ten opponents wanted
    auto& names = game->DataComp->AIDatas()->Datas;
    // Two names for three placed opponents force a repeat.
    names.resize(2);
    std::vector<engine::GameObject*> points;
    auto* parent = engine::GameObject::Create("tops");
    // No battle is started here, so the parent and the spawn points are set by hand: four points
    // less the player's leave three for the ten wanted.
    battle().tuoluoTran = parent->transform();
    battle().list_vec.clear();
    for (int i = 0; i < 4; ++i) {
        auto* p = engine::GameObject::Create("p" + std::to_string(i));
        p->transform()->SetPosition({float(i), 0, 0});
        battle().list_vec.emplace_back(p->transform());
    }
    engine::Routine spawn = battle().initPlayers(battle().getEnemyNum());
    game->StartCoroutine(std::move(spawn));
    t.RunFor(3);
    EXPECT_EQ(battle().opponents, 3) << "the points minus the player's";
    EXPECT_EQ(battle().enemystuoluo.size(), 3u);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "3 opponents instead of 10"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "opponent names repeat"));
}
