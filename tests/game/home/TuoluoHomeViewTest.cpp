// The home view in the running game, driven by pointer clicks: browsing, buying, unlocking by
// advertisement, time bombs and play.
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/ui/GameUi.h"
#include "tests/game/GameStage.h"

using gametest::DataFolder;
using gametest::GameRun;

namespace {

// Drives the home view by pointer clicks in the running game and checks both the screen and the
// player's record. Every test starts from SetUp: a new data folder, the game run to its home, a
// nickname sign-in and the view on display with the starter top. Several tests then browse to the
// second top, with coins set through SetCoins and advertisements answered by RewardOverride
// instead of a real one. Browsing goes through Click, which waits for the display to change; other
// presses use run.Click and can be checked sooner.
class HomeView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.booted);
        ASSERT_TRUE(run.RunUntilHome());
        run.SignInWithNickname("Tester");
        ASSERT_TRUE(game()->DataComp->IsLogin());
        view = game()->HomeViewComp->UIGameobject.get();
        ASSERT_TRUE(run.Shown(view));
    }
    // The override is static, so one left set would answer the advertisements of later tests.
    void TearDown() override { Tuoluo_AdvMgr_Comp::RewardOverride = nullptr; }

    TuoluoModule* game() { return run.game(); }
    PlayerData& record() { return game()->DataComp->PlayerData(); }
    void Click(const char* path) {
        run.Click(view, path);
        run.t.RunFor(1.2); // the display change has run
    }
    std::string TextAt(const char* path) {
        auto* text = ormek::GameObjectExtend::OnSubmit<engine::Text>(view, path);
        return text ? text->text() : "<none>";
    }
    float LocalX(const char* path) {
        return ormek::GameObjectExtend::OnSubmit<engine::Transform>(view, path)->localPosition().x;
    }
    // Adds the difference through AddCoin, so the balance is saved like any other change; going
    // from 50 to 200 adds 150.
    void SetCoins(int coins) { game()->DataComp->AddCoin(coins - record().Coin); }
    // Tips are compared with what gameui::Say returns for the statement, not with the bare
    // statement.
    bool HasTip(const std::string& statement) {
        for (auto& tip : run.Tips())
            if (tip == gameui::Say(statement)) return true;
        return false;
    }

    // Declared before run, which takes its path and so must be destroyed first.
    DataFolder data;
    GameRun run{data.path};
    engine::GameObject* view = nullptr;
};

} // namespace

TEST_F(HomeView, AFirstSignInShowsTheStarterTopReadyToPlay) {
    EXPECT_EQ(game()->HomeViewComp->currshowindex, 0);
    EXPECT_EQ(record().HasTuoLuo, std::vector<int32_t>{1});
    EXPECT_TRUE(run.Shown(view, "Play"));
    EXPECT_FALSE(run.Shown(view, "Buy"));
    EXPECT_FALSE(run.Shown(view, "Adv"));
    EXPECT_EQ(TextAt("UserInfo/Text"), "Tester");
    EXPECT_EQ(TextAt("UserInfo/Level"), "0") << "the kill count";
    EXPECT_EQ(TextAt("UserInfo/Lv"), "Lv.0");
    EXPECT_EQ(TextAt("TimeBomb/value"), "x1");
    auto* flag = ormek::GameObjectExtend::OnSubmit<engine::Image>(view, "UserInfo/flag");
    ASSERT_TRUE(flag && flag->sprite());
    EXPECT_EQ(flag->sprite()->name, "nation_51");
}

TEST_F(HomeView, EachShowBuildsOneSetOfTopsOnTheStage) {
    engine::Transform* stage = game()->HomeSceneComp->TuoLuoTran();
    ASSERT_TRUE(stage);
    // The home scene's own stage and camera, not the backdrop arena's.
    EXPECT_EQ(stage->parent(), nullptr);
    ASSERT_TRUE(game()->HomeSceneComp->camera);
    EXPECT_EQ(game()->HomeSceneComp->camera->transform()->parent(), nullptr);
    engine::GameObject* backdrop = game()->HomeSceneComp->scene.get();
    ASSERT_TRUE(backdrop);
    EXPECT_FALSE(backdrop->transform()->Find("Main Camera")->gameObject()->activeSelf());
    const size_t rows = game()->DataComp->TuoluoDatas()->Datas.size();
    // Showing again must replace the tops: if the old ones were kept, the second pass would find
    // twice as many as there are rows.
    for (int show = 0; show < 3; ++show) {
        game()->HomeViewComp->Show();
        run.t.RunFor(1.2);
        size_t live = 0;
        // Destroyed children can still be listed until the engine removes them, so the pending
        // ones are not counted.
        for (auto& child : stage->gameObject()->children())
            if (!child->IsDestroyPending()) ++live;
        EXPECT_EQ(live, rows) << "show " << show;
    }
    EXPECT_TRUE(game()->HomeViewComp->currtuoluo);
}

TEST_F(HomeView, BrowsingWrapsBothWaysAndShowsTheRightButtons) {
    const int rows = int(game()->DataComp->TuoluoDatas()->Datas.size());
    ASSERT_GT(rows, 2);
    Click("RightButt");
    EXPECT_EQ(game()->HomeViewComp->currshowindex, rows - 1) << "below the first: the last";
    const auto& last = game()->DataComp->TuoluoDatas()->Datas.back();
    EXPECT_EQ(TextAt("TuoLuoInfo/SellPrice/value"), std::to_string(last.Price));
    EXPECT_FALSE(run.Shown(view, "Play"));
    EXPECT_TRUE(run.Shown(view, "Buy"));
    // For a top that is not owned, Buy is shown and Adv follows the row's flag.
    EXPECT_EQ(run.Shown(view, "Adv"), last.IsAdv);
    Click("LeftButt");
    EXPECT_EQ(game()->HomeViewComp->currshowindex, 0) << "past the last: the first";
    EXPECT_TRUE(run.Shown(view, "Play"));
    Click("LeftButt");
    EXPECT_EQ(game()->HomeViewComp->currshowindex, 1);
    const auto& second = game()->DataComp->TuoluoDatas()->Datas[1];
    // Two buttons share the space, 180 to each side of the centre.
    if (second.IsAdv) {
        EXPECT_TRUE(run.Shown(view, "Adv"));
        EXPECT_EQ(LocalX("Buy"), -180);
        EXPECT_EQ(LocalX("Adv"), 180);
    }
    for (int i = 1; i < rows; ++i) {
        Click("LeftButt");
        // The loop begins with index 1 on display, so click i shows i + 1, wrapping at the end;
        // with five rows it visits 2, 3, 4 and 0.
        const auto& row = game()->DataComp->TuoluoDatas()->Datas[size_t((i + 1) % rows)];
        if (!row.IsAdv && !record().IsHaveTuoluo(row.Id)) {
            EXPECT_FALSE(run.Shown(view, "Adv")) << row.Id;
            EXPECT_EQ(LocalX("Buy"), 0) << "a top without an advertisement: Buy centred";
        }
    }
    EXPECT_EQ(game()->HomeViewComp->currshowindex, 0);
}

TEST_F(HomeView, BuyingTakesThePriceAndTooFewCoinsOnlyTellsSo) {
    Click("LeftButt");
    const auto& row = game()->DataComp->TuoluoDatas()->Datas[1];
    ASSERT_GT(row.Price, 0);
    // One coin short is the closest balance that must still be refused, and neither coins nor tops
    // may change.
    SetCoins(row.Price - 1);
    run.Click(view, "Buy");
    EXPECT_TRUE(HasTip("Gold inadequate"));
    EXPECT_EQ(record().Coin, row.Price - 1);
    EXPECT_FALSE(record().IsHaveTuoluo(row.Id));
    EXPECT_TRUE(run.Shown(view, "Buy"));

    SetCoins(row.Price);
    run.Click(view, "Buy");
    EXPECT_EQ(record().Coin, 0) << "exactly the price";
    EXPECT_TRUE(record().IsHaveTuoluo(row.Id));
    EXPECT_EQ(TextAt("UserCoin/Text"), "0");
    EXPECT_TRUE(run.Shown(view, "Play"));
    EXPECT_FALSE(run.Shown(view, "Buy"));
    EXPECT_FALSE(run.Shown(view, "Adv"));
    // Saved at once: the stored record owns it too.
    auto stored = game()->DataComp->GetPlayerData();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->IsHaveTuoluo(row.Id));
}

TEST_F(HomeView, AnAdvertisementUnlocksTheTopOrSaysItIsUnavailable) {
    Click("LeftButt");
    const auto& row = game()->DataComp->TuoluoDatas()->Datas[1];
    ASSERT_TRUE(row.IsAdv);
    SetCoins(50);
    // Stands for an advertisement that brings no reward: the player gets a tip and no top.
    Tuoluo_AdvMgr_Comp::RewardOverride = [] { return false; };
    run.Click(view, "Adv");
    run.t.RunFrames(3);
    EXPECT_TRUE(HasTip("Adv no load"));
    EXPECT_FALSE(record().IsHaveTuoluo(row.Id));

    Tuoluo_AdvMgr_Comp::RewardOverride = [] { return true; };
    run.Click(view, "Adv");
    run.t.RunFrames(3);
    EXPECT_TRUE(record().IsHaveTuoluo(row.Id));
    EXPECT_EQ(record().Coin, 50) << "no coins taken";
    EXPECT_TRUE(run.Shown(view, "Play"));
}

// The first click spends all 200 and raises the starting bomb count to 2; the second finds 0 coins
// and must change nothing.
TEST_F(HomeView, ATimeBombCostsTwoHundredAndExactlyTwoHundredIsEnough) {
    SetCoins(200);
    run.Click(view, "TimeBomb");
    EXPECT_EQ(record().Coin, 0);
    EXPECT_EQ(record().TimeBombAmount, 2);
    EXPECT_EQ(TextAt("TimeBomb/value"), "x2");
    EXPECT_EQ(TextAt("UserCoin/Text"), "0");
    run.Click(view, "TimeBomb");
    EXPECT_TRUE(HasTip("Gold inadequate"));
    EXPECT_EQ(record().TimeBombAmount, 2);
}

TEST_F(HomeView, CoinsForAnAdvertisementArePaidAndShown) {
    SetCoins(10);
    Tuoluo_AdvMgr_Comp::RewardOverride = [] { return true; };
    run.Click(view, "GetCoin");
    run.t.RunFrames(3);
    // The 10 coins set above plus 500 for one advertisement.
    EXPECT_EQ(record().Coin, 510);
    EXPECT_EQ(TextAt("UserCoin/Text"), "510");
}

TEST_F(HomeView, PlayIsTakenOnceAndTheBattleGetsTheTopOnDisplay) {
    Click("LeftButt"); // a top the player does not own
    EXPECT_FALSE(run.Shown(view, "Play"));
    game()->HomeViewComp->playButtClick(); // even called directly it does nothing
    run.t.RunFor(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "home");
    Click("RightButt");
    run.Click(view, "Play", 1);
    // A second press must not start the battle again or alter the choice.
    run.Click(view, "Play", 1);
    // SelectTL holds the id of the top, 1, while GotowarIndex gives its position, 0.
    EXPECT_EQ(record().SelectTL, 1);
    EXPECT_EQ(game()->GotowarIndex(), 0);
    ASSERT_TRUE(
        run.t.RunUntil([] { return engine::SceneManager::GetActiveScene().name == "battle"; }, 10));
    EXPECT_FALSE(run.Shown(game()->HomeViewComp->UIGameobject));
}
