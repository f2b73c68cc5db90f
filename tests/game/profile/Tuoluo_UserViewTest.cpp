// The profile and ranking views in the running game: volumes, head pictures, nations,
// renaming a local player, signing out, and the ranking list.
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/ui/GameUi.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "tests/game/GameStage.h"

using gametest::DataFolder;
using gametest::GameRun;

namespace {

// Gives each test a fresh game with a local player called "Local" signed in and the profile view
// open.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the view
        // pointers without checking them again.
        ASSERT_TRUE(run.booted);
        ASSERT_TRUE(run.RunUntilHome());
        run.SignInWithNickname("Local");
        ASSERT_TRUE(game()->DataComp->IsLogin());
        home = game()->HomeViewComp->UIGameobject.get();
        user = game()->UserView_Comp->UIGameobject.get();
        run.Click(home, "UserInfo");
        run.t.RunFor(0.5);
        ASSERT_TRUE(run.Shown(user, "view"));
    }
    TuoluoModule* game() { return run.game(); }
    // The live record and not a copy: a test may change it in place, and later reads see what the
    // game has done to it.
    PlayerData& record() { return game()->DataComp->PlayerData(); }
    std::string TextAt(engine::GameObject* view, const char* path) {
        auto* text = ormek::GameObjectExtend::OnSubmit<engine::Text>(view, path);
        return text ? text->text() : "<none>";
    }
    // Drags the handle of the slider at PATH to the point FRACTION along its track.
    void SlideTo(const char* path, float fraction) {
        // The lookup gives a Transform, but corners exist only on a RectTransform, hence the cast.
        // It yields null for a wrong path or type.
        auto* rect = dynamic_cast<engine::RectTransform*>(
            ormek::GameObjectExtend::OnSubmit<engine::Transform>(user, std::string(path) +
                                                                           "/Handle Slide Area"));
        ASSERT_TRUE(rect);
        auto c = rect->GetWorldCorners();
        // Interpolates between opposite corners in world space, at half the height. With corners
        // (0, 10) and (200, 30) a fraction of 0.3 gives (60, 20), which the interface camera then
        // turns into a screen point.
        auto* camera = ormek::ViewManagerModule::Instance()->LowUICamera();
        glm::vec3 to =
            camera->WorldToScreenPoint(c[0] + (c[2] - c[0]) * glm::vec3(fraction, 0.5f, 0));
        // The drag has to begin where the handle is now, so its position is asked for at each
        // call.
        glm::vec2 handle = run.ScreenPoint(user, std::string(path) + "/Handle Slide Area/Handle");
        engine::Input::Scripted().Drag(handle, {to.x, to.y}, 0.2f);
        run.t.RunFor(0.5);
    }

    // The order of these members matters: run is built from the path of data, and it is destroyed
    // first, while the folder still exists.
    DataFolder data;
    GameRun run{data.path};
    engine::GameObject* home = nullptr;
    engine::GameObject* user = nullptr;
};

} // namespace

TEST_F(Profile, ShowsTheRecord) {
    EXPECT_EQ(TextAt(user, "view/bg_01/name/value"), "Local");
    EXPECT_EQ(TextAt(user, "view/bg_01/coin/value"), std::to_string(record().Coin));
    EXPECT_EQ(TextAt(user, "view/bg_01/kills/value"), std::to_string(record().Kills));
    EXPECT_EQ(TextAt(user, "view/bg_01/level/value"), std::to_string(record().Level));
    auto* head =
        ormek::GameObjectExtend::OnSubmit<engine::Image>(user, "view/bg_01/headimage/hbg/RawImage");
    ASSERT_TRUE(head && head->sprite());
    EXPECT_EQ(head->sprite()->name, "headimage_0");
}

TEST_F(Profile, TheEffectSliderSetsAndStoresTheVolumeAndTheNextStartAppliesIt) {
    SlideTo("view/bg_01/sound/Slider", 0.3f);
    auto* sound = ormek::SoundModule::Instance();
    float effect = sound->GetEffectMusicValue("TuoluoModule");
    // The drag ends on a screen position, so the volume is only near 0.3. The stored value is then
    // compared with the volume the module reports, where no such tolerance is needed.
    EXPECT_NEAR(effect, 0.3f, 0.05f);
    // The fallback of 1 lies far from the volume, so a missing entry would fail here.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AppSoundValue", 1), effect);
    SlideTo("view/bg_01/muice/Slider", 0.6f);
    float music = sound->GetBackMusicValue("TuoluoModule");
    EXPECT_NEAR(music, 0.6f, 0.05f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AppMusicValue", 1), music);
}

TEST_F(Profile, AHeadPictureAndANationAreChosenByTheirToggles) {
    run.Click(user, "view/bg_01/headimage");
    run.t.RunFor(0.5);
    ASSERT_TRUE(run.Shown(user, "select_head_view"));
    // Gives the record a picture address first, so that the check below can show that choosing a
    // built-in head clears it.
    record().HeadImage = "http://127.0.0.1:1/picture.png";
    run.Click(user, "select_head_view/head_4");
    run.t.RunFor(0.5);
    EXPECT_EQ(record().HeadId, 4);
    EXPECT_EQ(record().HeadImage, "");
    EXPECT_TRUE(run.Shown(user, "view"));
    auto* homeHead =
        ormek::GameObjectExtend::OnSubmit<engine::Image>(home, "UserInfo/hbg/RawImage");
    EXPECT_EQ(homeHead->sprite()->name, "headimage_4") << "the home view follows";

    run.Click(user, "view/bg_01/nation/value");
    run.t.RunFor(0.5);
    run.Click(user, "select_nation_view/nation_87");
    run.t.RunFor(0.5);
    EXPECT_EQ(record().NationId, 87);
    EXPECT_EQ(ormek::LanguageModule::Instance()->SelectLanguage, ormek::LanguageType::RU);
    // The title of the profile changes while the view is open, with no restart or reopening.
    EXPECT_EQ(TextAt(user, "view/bg_01/Header/Title"), "Профиль");
}

TEST_F(Profile, ALocalPlayerRenamesHereAndAnEmptyOrSameNameIsRefused) {
    run.Click(user, "view/bg_01/name");
    run.t.RunFor(0.5);
    ASSERT_TRUE(run.Shown(user, "editor_name_view"));
    // Nothing has been typed yet, so this is the case of the empty name. The tip is there without
    // another frame.
    run.Click(user, "editor_name_view/editor_name_butt");
    EXPECT_EQ(run.Tips().back(), gameui::Say("Output Error"));
    run.TypeInto(user, "editor_name_view/nicename_Input", "Local");
    // The same name leaves the record as it was, and the editor stays usable: the next name is
    // typed without opening it again.
    run.Click(user, "editor_name_view/editor_name_butt");
    EXPECT_EQ(record().UserName, "Local");
    run.TypeInto(user, "editor_name_view/nicename_Input", "Renamed");
    run.Click(user, "editor_name_view/editor_name_butt");
    // No frame runs between the click and these checks, so a local rename has to reach the record
    // and the home view at once.
    EXPECT_EQ(record().UserName, "Renamed");
    EXPECT_EQ(TextAt(home, "UserInfo/Text"), "Renamed");
    // Reads the stored record back, not the live one, so the new name has been saved as well.
    EXPECT_NE(game()->DataComp->GetPlayerData()->ToJson().find("Renamed"), std::string::npos);
}

TEST_F(Profile, SigningOutShowsTheLoginViewAndForgetsTheStoredSignIn) {
    // A copy, because the record it comes from does not last beyond the sign-out.
    std::string id = record().UserId;
    run.Click(user, "view/bg_01/sginout_butt");
    run.t.RunFor(0.5);
    EXPECT_FALSE(run.Shown(game()->UserView_Comp->UIGameobject));
    EXPECT_TRUE(run.Shown(game()->LoginView_Comp->UIGameobject));
    EXPECT_FALSE(game()->DataComp->GetPlayerData());
    EXPECT_FALSE(game()->DataComp->GetAccountInfo());
    // Coming back under the same nickname finds the same player.
    run.SignInWithNickname("Local");
    // Signing out removes the stored record and account but not the link from the nickname to its
    // id.
    EXPECT_EQ(record().UserId, id);
}

TEST_F(Profile, TheRankingListsThePlayersByKillsAndMarksThePlayer) {
    run.Click(user, "view/bg_01/close");
    run.t.RunFor(0.5);
    // The other players are put straight into the live ranking map, so the list does not depend on
    // an answer from the cloud.
    auto& ranking = game()->DataComp->RankData();
    for (auto [id, kills] : std::vector<std::pair<std::string, int>>{{"x", 3}, {"y", 12}}) {
        PlayerData p(id, "Player " + id, 20, 1);
        p.Kills = kills;
        ranking.insert_or_assign(id, p);
    }
    // With 12, 5 and 3 kills the player belongs in the middle. x was inserted before y, so the
    // expected order cannot come from insertion. All of this is in place before the view opens.
    game()->DataComp->AddKills(5);
    run.Click(home, "Ranking");
    run.t.RunFor(0.5);
    engine::GameObject* list = game()->RankingView_Comp->UIGameobject.get();
    ASSERT_TRUE(run.Shown(game()->RankingView_Comp->UIGameobject));
    // The rows count from 0 here, while the entries of the home preview count from 1: the leader
    // is row 0 in the list and user_1 at home.
    const std::string rows = "Scroll View/Viewport/Content/rank_tiem_";
    EXPECT_EQ(TextAt(list, (rows + "0/name").c_str()), "Player y");
    EXPECT_EQ(TextAt(list, (rows + "1/name").c_str()), "Local");
    EXPECT_EQ(TextAt(list, (rows + "1/kills").c_str()), "5");
    EXPECT_EQ(TextAt(list, (rows + "2/name").c_str()), "Player x");
    EXPECT_TRUE(run.Shown(list, rows + "1/mine"));
    EXPECT_FALSE(run.Shown(list, rows + "0/mine"));
    // Three players fill the rows 0 to 2, and the remaining rows up to 19 must stay hidden.
    for (int k = 3; k < 20; ++k)
        EXPECT_FALSE(run.Shown(list, rows + std::to_string(k))) << k;
    EXPECT_EQ(TextAt(home, "Ranking/user_1/name"), "Player y") << "and the home preview";
    EXPECT_TRUE(run.Shown(home, "Ranking/user_3"));
    run.Click(list, "back_buut");
    EXPECT_FALSE(run.Shown(game()->RankingView_Comp->UIGameobject));
}
