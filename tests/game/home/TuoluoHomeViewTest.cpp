// The home view in the running game: browsing, buying, unlocking, time bombs, play.
#include <gtest/gtest.h>

#include "tests/game/GameStage.h"

using gametest::DataFolder;
using gametest::GameRun;

TEST(TuoluoHomeView, FirstStartShowsTheLoginViewOverHome) {
    DataFolder data;
    GameRun run(data.path);
    ASSERT_TRUE(run.booted);
    ASSERT_TRUE(run.RunUntilHome());
    auto* game = run.game();
    EXPECT_TRUE(game->HomeViewComp->UIGameobject->activeSelf());
    EXPECT_TRUE(game->LoginView_Comp->UIGameobject->activeSelf());
    EXPECT_FALSE(game->DataComp->IsLogin());
}
