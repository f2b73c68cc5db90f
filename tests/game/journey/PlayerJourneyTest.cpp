// The whole journey as a new player makes it, by pointer clicks on the headless backend with
// every real module: sign in, buy and unlock tops, win a battle (the bot's drags), see the
// ranking, change the nation, quit and come back. The e-mail player signs up against a real
// cloud server and finds the record again from a second data folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/TuoluoRandom.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/bot/BattleBot.h"
#include "game/ui/GameUi.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "sdk/mobileads/HouseAdTestController.h"
#include "tests/game/GameStage.h"
#include "tools/cloud/testing/ServerProcess.h"

using gametest::DataFolder;
using gametest::GameRun;

namespace {

const char* kEmail = "journey@example.com";
const char* kPassword = "spin-to-win-7";

struct Kept {
    int coins = 0, kills = 0, level = 0, exp = 0;
    std::vector<int32_t> tops;
    std::string id;
};

Kept Keep(const PlayerData& p) {
    return {p.Coin, p.Kills, p.Level, p.Exp, p.HasTuoLuo, p.UserId};
}

// Watches a rewarded advertisement of the house-ad network to its reward, opened by the
// button at PATH of VIEW: waits until one is loaded, then presses.
void WatchAd(GameRun& run, engine::GameObject* view, const char* path) {
    auto* ads = ormek::AdmobModule::InstanceOrNull();
    ASSERT_TRUE(ads);
    ASSERT_TRUE(
        run.WaitFor([&] { return ads->Video_RewardedAd_State() == ormek::AdvState::Loaded; }));
    mobileads::HouseAdTestController::ForceNextPresent(mobileads::PresentOutcome::Reward);
    run.Click(view, path);
    ASSERT_TRUE(run.WaitFor([&] {
        mobileads::HouseAdTestController::Settle();
        return !mobileads::HouseAdTestController::Status().showing &&
               ads->Video_RewardedAd_State() != ormek::AdvState::Playing;
    }));
    run.t.RunFrames(3);
}

bool HasTip(GameRun& run, const std::string& statement) {
    for (auto& tip : run.Tips())
        if (tip == gameui::Say(statement)) return true;
    return false;
}

void SignUpByEmail(GameRun& run) {
    engine::GameObject* login = run.game()->LoginView_Comp->UIGameobject.get();
    run.t.RunFor(0.5);
    run.Click(login, "butts/email_login_butt");
    run.t.RunFor(0.5);
    run.Click(login, "email_login_view/register_butt");
    run.t.RunFor(0.5);
    run.TypeInto(login, "email_register_view/nicename_Input", "Journey");
    run.TypeInto(login, "email_register_view/eamil_Input", kEmail);
    run.TypeInto(login, "email_register_view/password_Input", kPassword);
    run.Click(login, "email_register_view/email_register_butt");
    ASSERT_TRUE(run.WaitFor([&] {
        return run.game()->DataComp->IsLogin() &&
               !run.Shown(run.game()->LoginView_Comp->UIGameobject);
    }));
    run.t.RunFor(1.5);
}

void SignInByEmail(GameRun& run) {
    engine::GameObject* login = run.game()->LoginView_Comp->UIGameobject.get();
    run.t.RunFor(0.5);
    run.Click(login, "butts/email_login_butt");
    run.t.RunFor(0.5);
    run.TypeInto(login, "email_login_view/eamil_Input", kEmail);
    run.TypeInto(login, "email_login_view/password_Input", kPassword);
    run.Click(login, "email_login_view/email_login_butt");
    ASSERT_TRUE(run.WaitFor([&] {
        return run.game()->DataComp->IsLogin() &&
               !run.Shown(run.game()->LoginView_Comp->UIGameobject);
    }));
    run.t.RunFor(1.5);
}

// From a fresh sign-in: shop, play one battle to a win, look at the ranking, change the nation.
// Returns what the record holds at the end.
Kept PlayTheGame(GameRun& run) {
    TuoluoModule* game = run.game();
    PlayerData& record = game->DataComp->PlayerData();
    engine::GameObject* home = game->HomeViewComp->UIGameobject.get();
    auto click = [&](const char* path) {
        run.Click(home, path);
        run.t.RunFor(1.2);
    };
    // The starter top is on display, ready to play.
    EXPECT_EQ(game->HomeViewComp->currshowindex, 0);
    EXPECT_TRUE(run.Shown(home, "Play"));
    EXPECT_EQ(record.HasTuoLuo, std::vector<int32_t>{1});

    // The next top is for sale; without coins the purchase is refused.
    click("LeftButt");
    const auto& rows = game->DataComp->TuoluoDatas()->Datas;
    const TuoluoData& second = rows[1];
    EXPECT_TRUE(run.Shown(home, "Buy"));
    run.Click(home, "Buy");
    EXPECT_TRUE(HasTip(run, "Gold inadequate"));
    EXPECT_FALSE(record.IsHaveTuoluo(second.Id));

    // Coins for advertisements, then the purchase.
    for (int ads = 0; record.Coin < second.Price && ads < 4; ++ads) {
        int coins = record.Coin;
        WatchAd(run, home, "GetCoin");
        EXPECT_EQ(record.Coin, coins + 500);
    }
    int before = record.Coin;
    run.Click(home, "Buy");
    EXPECT_TRUE(record.IsHaveTuoluo(second.Id));
    EXPECT_EQ(record.Coin, before - second.Price);

    // Another one unlocked by an advertisement.
    size_t adv = 2;
    while (adv < rows.size() && !rows[adv].IsAdv)
        ++adv;
    EXPECT_LT(adv, rows.size());
    for (size_t i = 1; i < adv; ++i)
        click("LeftButt");
    EXPECT_TRUE(run.Shown(home, "Adv"));
    WatchAd(run, home, "Adv");
    EXPECT_TRUE(record.IsHaveTuoluo(rows[adv].Id));

    // Back to the bought top and into battle; the bot's drags steer it.
    for (size_t i = adv; i > 1; --i)
        click("RightButt");
    EXPECT_EQ(game->HomeViewComp->currshowindex, 1);
    int coinsBefore = record.Coin, killsBefore = record.Kills;
    TuoluoRandom::Seed(3000009);
    BattleBot steering(0, 3);
    run.Click(home, "Play");
    EXPECT_TRUE(run.t.RunUntil([&] { return game->IsBattle(); }, 30));
    EXPECT_EQ(record.SelectTL, second.Id) << "the battle takes the top on display";
    EXPECT_TRUE(run.t.RunUntil([&] { return game->BattleSceneComp->result != 0; }, 600));
    EXPECT_EQ(game->BattleSceneComp->result, 1) << "the bot's battle is won";
    engine::GameObject* battleView = game->BattleView_Comp->UIGameobject.get();
    EXPECT_TRUE(run.t.RunUntil([&] { return run.Shown(battleView, "WinVide/Cancel"); }, 30));
    run.Click(battleView, "WinVide/Cancel");
    EXPECT_TRUE(run.RunUntilHome());
    run.t.RunFor(1.5);
    EXPECT_GT(record.Kills, killsBefore);
    EXPECT_GE(record.Coin, coinsBefore + 100) << "the reward is paid";
    EXPECT_EQ(ormek::GameObjectExtend::OnSubmit<engine::Text>(home, "UserCoin/Text")->text(),
              std::to_string(record.Coin));

    // The ranking shows the player.
    run.Click(home, "Ranking");
    engine::GameObject* list = game->RankingView_Comp->UIGameobject.get();
    // The own row's kills, once the ranking entry written after the battle has reached the
    // server and come back (a busy machine may need the write's retry); null without a row.
    auto ownKills = [&]() -> engine::Text* {
        for (int k = 0; k < 20; ++k) {
            std::string row = "Scroll View/Viewport/Content/rank_tiem_" + std::to_string(k);
            if (run.Shown(list, row + "/mine"))
                return ormek::GameObjectExtend::OnSubmit<engine::Text>(list, row + "/kills");
        }
        return nullptr;
    };
    run.WaitFor(
        [&] {
            auto* kills = ownKills();
            return kills && kills->text() == std::to_string(record.Kills);
        },
        40);
    engine::Text* kills = ownKills();
    EXPECT_TRUE(kills != nullptr) << "the player's own row";
    if (kills) EXPECT_EQ(kills->text(), std::to_string(record.Kills));
    run.Click(list, "back_buut");

    // A new nation on the profile switches the language.
    engine::GameObject* user = game->UserView_Comp->UIGameobject.get();
    run.Click(home, "UserInfo");
    run.t.RunFor(0.5);
    run.Click(user, "view/bg_01/nation/value");
    run.t.RunFor(0.5);
    run.Click(user, "select_nation_view/nation_87");
    run.t.RunFor(0.5);
    EXPECT_EQ(record.NationId, 87);
    EXPECT_EQ(ormek::LanguageModule::Instance()->SelectLanguage, ormek::LanguageType::RU);
    EXPECT_EQ(ormek::GameObjectExtend::OnSubmit<engine::Text>(home, "Play/Text")->text(), "Играть");
    // Quieter effects, kept for the next start.
    auto* effects =
        ormek::GameObjectExtend::OnSubmit<engine::Slider>(user, "view/bg_01/sound/Slider");
    effects->SetValue(0.25f);
    run.Click(user, "view/bg_01/close");
    return Keep(record);
}

// A restart over the same folder: signed in at once, everything as it was.
void ExpectKeptAfterRestart(const std::filesystem::path& folder, const Kept& kept) {
    GameRun run(folder);
    ASSERT_TRUE(run.RunUntilHome());
    run.t.RunFor(1);
    auto* game = run.game();
    EXPECT_TRUE(game->DataComp->IsLogin());
    EXPECT_FALSE(run.Shown(game->LoginView_Comp->UIGameobject));
    Kept now = Keep(game->DataComp->PlayerData());
    EXPECT_EQ(now.id, kept.id);
    EXPECT_EQ(now.coins, kept.coins);
    EXPECT_EQ(now.kills, kept.kills);
    EXPECT_EQ(now.level, kept.level);
    EXPECT_EQ(now.exp, kept.exp);
    EXPECT_EQ(now.tops, kept.tops);
    EXPECT_EQ(ormek::LanguageModule::Instance()->SelectLanguage, ormek::LanguageType::RU);
    EXPECT_FLOAT_EQ(ormek::SoundModule::Instance()->GetEffectMusicValue("TuoluoModule"), 0.25f);
}

// Ads that always fill, load at once and play briefly, so the journey waits on nothing else.
void QuickAds() {
    ::setenv("TUOLUO_MOBILEADS_FILL_RATE", "1", 1);
    ::setenv("TUOLUO_MOBILEADS_FAILURE_RATE", "0", 1);
    ::setenv("TUOLUO_MOBILEADS_LATENCY", "0.1", 1);
    ::setenv("TUOLUO_MOBILEADS_DURATION", "0.5", 1);
}

} // namespace

TEST(PlayerJourney, ANicknamePlayerOnThisDeviceOnly) {
    QuickAds();
    DataFolder data;
    Kept kept;
    {
        GameRun run(data.path);
        ASSERT_TRUE(run.RunUntilHome());
        EXPECT_TRUE(run.Shown(run.game()->LoginView_Comp->UIGameobject)) << "first start";
        run.SignInWithNickname("Wanderer");
        ASSERT_TRUE(run.game()->DataComp->IsLogin());
        kept = PlayTheGame(run);
    }
    ExpectKeptAfterRestart(data.path, kept);
}

TEST(PlayerJourney, AnEmailPlayerAgainstTheCloudServer) {
    QuickAds();
    cloud::testing::TempDir serverData("tuoluo-journey-server-");
    cloud::testing::ServerOptions options;
    options.dataDir = serverData.path();
    options.env = {{"TUOLUO_GOOGLE_WEB_CLIENT_ID",
                    "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com"}};
    cloud::testing::ServerProcess server(options);
    ::setenv("TUOLUO_CLOUD_URL", (server.url() + "/").c_str(), 1);
    DataFolder data;
    Kept kept;
    {
        GameRun run(data.path);
        ASSERT_TRUE(run.RunUntilHomeAndCloud());
        EXPECT_TRUE(run.Shown(run.game()->LoginView_Comp->UIGameobject)) << "first start";
        SignUpByEmail(run);
        kept = PlayTheGame(run);
        // The last cloud writes go out in real time; give them a moment before quitting.
        run.WaitFor([] { return false; }, 2);
    }
    ExpectKeptAfterRestart(data.path, kept);

    // Another device: the same account finds its record in the cloud.
    DataFolder other;
    GameRun run(other.path);
    ASSERT_TRUE(run.RunUntilHomeAndCloud());
    SignInByEmail(run);
    Kept restored = Keep(run.game()->DataComp->PlayerData());
    EXPECT_EQ(restored.id, kept.id);
    EXPECT_EQ(restored.coins, kept.coins);
    EXPECT_EQ(restored.kills, kept.kills);
    EXPECT_EQ(restored.level, kept.level);
    EXPECT_EQ(restored.tops, kept.tops);
    ::unsetenv("TUOLUO_CLOUD_URL");
}
