// The battle view in the shipped game: one reward per battle, the advertisement's doubled
// reward, the lose panel, the interstitial rule and the time-bomb button.
#include <gtest/gtest.h>

#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/data/TuoluoDataComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Boots the game afresh for each test. The data folder is declared before the engine, so it is
// made first and destroyed last, and is still there while the engine shuts down.
struct BattleView : ::testing::Test {
    gametest::DataFolder data;
    engine::TestEngine t;
    TuoluoModule* game = nullptr;
    void SetUp() override {
        // When this fails, gtest skips the test body, so no test runs with game still null.
        ASSERT_TRUE(gametest::Boot(t));
        game = TuoluoModule::Instance();
    }
    // The override is static and would outlive the test. One of the lambdas refers to a loop
    // variable that is gone by then, so it must not stay set for the next test.
    void TearDown() override { Tuoluo_AdvMgr_Comp::RewardOverride = nullptr; }
    TuoLuo_BattleView_Comp& view() { return *game->BattleView_Comp; }
    // Returns a reference, so each record().Coin reads the current value. Tests copy the number
    // before a click to have something to compare with.
    PlayerData& record() { return game->DataComp->PlayerData(); }
};

} // namespace

TEST_F(BattleView, TheWinPanelPaysOnceWhateverIsPressed) {
    ASSERT_TRUE(gametest::StartBattle(t, game));
    gametest::WinBattle(t, game);
    ASSERT_TRUE(view().smt_win->activeSelf());
    // What the player gathered is noted before any button is pressed, as the expected payment is
    // worked out from it. With 30 gathered, the label must read "130".
    int gathered = game->BattleSceneComp->PlayerTuoLuo()->ObtainCoin;
    int exp = game->BattleSceneComp->PlayerTuoLuo()->ObtainExp;
    EXPECT_GT(gathered, 0);
    EXPECT_EQ(view().smt_win_coin->text(), std::to_string(gathered + 100));
    int coins = record().Coin, kills = record().Kills;
    EXPECT_EQ(kills, 2) << "kills are credited as they happen";
    // The first press pays and the next two must add nothing, whichever button they belong to.
    view().CancelClick();
    view().CancelClick();
    view().WinAdvClick();
    EXPECT_EQ(record().Coin, coins + gathered + 100);
    // Every 1000 experience is turned into a level and the rest is kept: 2300 gathered would leave
    // Level 2 and Exp 300.
    EXPECT_EQ(record().Exp + 1000 * record().Level, exp);
    // The advertisement button was pressed only after the win had been paid, so it must not set
    // the flag either.
    EXPECT_FALSE(game->BattleSceneComp->isloodedadv);
    ASSERT_TRUE(t.RunUntil([&] { return gametest::AtHome(game); }, 20));
}

TEST_F(BattleView, AWatchedAdvertisementDoublesTheWin) {
    Tuoluo_AdvMgr_Comp::RewardOverride = [] { return true; };
    ASSERT_TRUE(gametest::StartBattle(t, game));
    gametest::WinBattle(t, game);
    ASSERT_TRUE(view().smt_win->activeSelf());
    int gathered = game->BattleSceneComp->PlayerTuoLuo()->ObtainCoin;
    int coins = record().Coin;
    view().WinAdvClick();
    view().CancelClick();
    // The fixed 100 is doubled along with the coins: 30 gathered gives 2 * (30 + 100) = 260. The
    // CancelClick after it adds nothing.
    EXPECT_EQ(record().Coin, coins + 2 * gathered + 200);
    EXPECT_EQ(view().paidCoin, 2 * gathered + 200);
    EXPECT_TRUE(game->BattleSceneComp->isloodedadv);
}

TEST_F(BattleView, AFailedAdvertisementStillPaysThePlainWin) {
    // Stands for an advertisement that ends without a reward.
    Tuoluo_AdvMgr_Comp::RewardOverride = [] { return false; };
    ASSERT_TRUE(gametest::StartBattle(t, game));
    gametest::WinBattle(t, game);
    int gathered = game->BattleSceneComp->PlayerTuoLuo()->ObtainCoin;
    int coins = record().Coin;
    view().WinAdvClick();
    EXPECT_EQ(record().Coin, coins + gathered + 100);
    EXPECT_TRUE(game->BattleSceneComp->isloodedadv) << "no interstitial after an ad button";
}

TEST_F(BattleView, TheLosePanelPaysOnlyAfterAnAdvertisement) {
    struct Case {
        bool adv, watched;
        int paid;
    };
    // Closing pays 0, an advertisement that is not watched pays 0, and a watched one pays 100.
    for (const Case& c :
         std::vector<Case>{{false, false, 0}, {true, false, 0}, {true, true, 100}}) {
        SCOPED_TRACE(c.paid);
        Tuoluo_AdvMgr_Comp::RewardOverride = [&] { return c.watched; };
        ASSERT_TRUE(gametest::StartBattle(t, game));
        game->BattleSceneComp->PlayerTuoLuo()->OnDie();
        t.RunFor(1.3);
        ASSERT_TRUE(view().smt_lose->activeSelf());
        int coins = record().Coin;
        if (c.adv)
            view().LoseAdvClick();
        else
            view().CloseClick();
        // A press after the panel has been used must neither pay nor set the flag. In the first
        // case CloseClick came before it, so isloodedadv has to stay false.
        view().LoseAdvClick();
        EXPECT_EQ(record().Coin, coins + c.paid);
        EXPECT_EQ(game->BattleSceneComp->isloodedadv, c.adv);
        // The next case starts a new battle from the home scene, so the game has to be back there
        // first.
        ASSERT_TRUE(t.RunUntil([&] { return gametest::AtHome(game); }, 20));
    }
}

TEST_F(BattleView, TheBombButtonDropsABombOnlyWhileTheBattleRuns) {
    gametest::PressPlay(game);
    // Stops in the gap where the player's top exists but the battle has not begun, which is the
    // state the first click needs.
    ASSERT_TRUE(t.RunUntil([&] { return game->BattleSceneComp->PlayerTuoLuo() != nullptr; }, 30));
    ASSERT_FALSE(game->IsBattle());
    view().TimeBombClick();
    EXPECT_EQ(record().TimeBombAmount, 1) << "nothing spent during the opening";
    ASSERT_TRUE(t.RunUntil([&] { return game->IsBattle(); }, 30));
    view().TimeBombClick();
    EXPECT_EQ(record().TimeBombAmount, 0);
    EXPECT_EQ(view().bombValue->text(), "x0");
    EXPECT_NE(engine::GameObject::Find("item_bomb(Clone)"), nullptr);
    // The amount goes 1, 1, 0, 0 over the three clicks: refused in the opening, spent in the
    // battle, and not taken below zero here.
    view().TimeBombClick();
    EXPECT_EQ(record().TimeBombAmount, 0) << "none left: a tip, no bomb";
}
