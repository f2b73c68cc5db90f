// The home, login, profile and ranking views drawn in a window in each of the eight
// languages. Each picture goes to test-artifacts/ for a person to look at; the test checks
// what a person would: every text fits its box at a readable size, and the flags and head
// pictures are drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Sprite.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/game/GameStage.h"

using gametest::DataFolder;
using gametest::GameRun;
using ormek::LanguageType;

namespace {

// Every text shown in VIEW fits its rectangle at 28 px or more of the 1080 x 1920 layout.
void ExpectTextsFit(engine::GameObject* view) {
    for (auto* text : view->GetComponentsInChildren<engine::Text>()) {
        if (!text->gameObject()->activeInHierarchy() || text->text().empty()) continue;
        SCOPED_TRACE(ormek::GameObjectExtend::GetPath(text->gameObject()) + ": " + text->text());
        EXPECT_FALSE(text->overflowing());
        EXPECT_GE(text->resolvedFontSize(), 28);
    }
}

// The image at PATH of VIEW shows the sprite NAME.
void ExpectSprite(engine::GameObject* view, const std::string& path, const std::string& name) {
    auto* image = ormek::GameObjectExtend::OnSubmit<engine::Image>(view, path);
    ASSERT_TRUE(image) << path;
    ASSERT_TRUE(image->sprite()) << path;
    EXPECT_EQ(image->sprite()->name, name) << path;
}

} // namespace

TEST(TuoluoScreens, HomeLoginProfileAndRankingInEveryLanguage) {
    DataFolder data;
    GameRun run(data.path, false);
    OPEN_WINDOW_OR_SKIP(backend, 1080, 1920);
    auto* render = engine::RenderSystem::Find();
    ASSERT_TRUE(render);
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    run.Boot();
    ASSERT_TRUE(run.RunUntilHome());
    run.t.RunFor(2.5); // the camera's swing and the panels' entries
    TuoluoModule* game = run.game();
    engine::GameObject* login = game->LoginView_Comp->UIGameobject.get();
    engine::GameObject* home = game->HomeViewComp->UIGameobject.get();
    engine::GameObject* user = game->UserView_Comp->UIGameobject.get();
    engine::GameObject* ranking = game->RankingView_Comp->UIGameobject.get();
    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    auto shoot = [&](const std::string& file) {
        run.t.RunFrames(3);
        ASSERT_TRUE(engine::SavePng(render->ReadPixels(), windowtest::ArtifactPath(file)));
    };
    const std::pair<LanguageType, const char*> all[] = {
        {LanguageType::ZH, "ZH"}, {LanguageType::EN, "EN"}, {LanguageType::ES, "ES"},
        {LanguageType::HI, "HI"}, {LanguageType::ID, "ID"}, {LanguageType::VI, "VI"},
        {LanguageType::RU, "RU"}, {LanguageType::JA, "JA"}};
    auto* languages = ormek::LanguageModule::Instance();
    for (auto [lang, name] : all) {
        SCOPED_TRACE(name);
        languages->ChanageLanguage(lang);
        shoot(std::string("login_") + name + ".png");
        ExpectTextsFit(login);
        ExpectSprite(login, "nation_butt", "nation_51");
        // The e-mail panels and the nations.
        for (auto [button, panel] : {std::pair{"butts/email_login_butt", "login_email_"},
                                     std::pair{"email_login_view/register_butt", "login_register_"},
                                     std::pair{"back_butt", static_cast<const char*>(nullptr)},
                                     std::pair{"nation_butt", "login_nations_"},
                                     std::pair{"back_butt", static_cast<const char*>(nullptr)}}) {
            run.Click(login, button);
            run.t.RunFor(0.5);
            // Back on the main panel the language follows the stored nation again.
            languages->ChanageLanguage(lang);
            if (!panel) continue;
            shoot(std::string(panel) + name + ".png");
            ExpectTextsFit(login);
        }
        ExpectSprite(login, "select_nation_view/nation_23", "nation_23");
    }
    run.SignInWithNickname("Sunita Ramaswamy");
    ASSERT_TRUE(game->DataComp->IsLogin());
    for (auto [id, kills, nation, head] : std::vector<std::tuple<const char*, int, int, int>>{
             {"Aleksandr Konstantinopolsky", 41, 87, 3},
             {"Nguyễn Thị Minh Khai", 17, 28, 5},
             {"王小明", 9, 20, 8}}) {
        PlayerData p(id, id, nation, head);
        p.Kills = kills;
        game->DataComp->RankData().insert_or_assign(id, p);
    }
    game->DataComp->AddKills(12);
    game->DataComp->AddCoin(12345);
    game->DataComp->PushRecord();
    for (auto [lang, name] : all) {
        SCOPED_TRACE(name);
        languages->ChanageLanguage(lang);
        game->HomeViewComp->Show(); // the top's name and description in the language
        run.t.RunFor(1.5);
        shoot(std::string("home_") + name + ".png");
        ExpectTextsFit(home);
        ExpectSprite(home, "UserInfo/flag", "nation_51");
        ExpectSprite(home, "UserInfo/hbg/RawImage", "headimage_0");
        ExpectSprite(home, "Ranking/user_1/nation", "nation_87");

        run.Click(home, "UserInfo");
        run.t.RunFor(0.6);
        shoot(std::string("profile_") + name + ".png");
        ExpectTextsFit(user);
        ExpectSprite(user, "view/bg_01/nation/value", "nation_51");
        run.Click(user, "view/bg_01/close");

        run.Click(home, "Ranking");
        run.t.RunFor(0.6);
        shoot(std::string("ranking_") + name + ".png");
        ExpectTextsFit(ranking);
        ExpectSprite(ranking, "Scroll View/Viewport/Content/rank_tiem_0/nation", "nation_87");
        ExpectSprite(ranking, "Scroll View/Viewport/Content/rank_tiem_2/hbg/RawImage",
                     "headimage_0");
        run.Click(ranking, "back_buut");
    }
}
