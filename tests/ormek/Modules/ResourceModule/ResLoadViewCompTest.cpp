// The application's loading view: found in the boot scene's UI, shown with the tip of the
// player's language while the archive unpacks, its bar following the unpacking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/SceneManager.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"

using ormek::LanguageType;
using ormek::ResLoadViewComp;

namespace {

class ResLoadView : public viewtest::UiStage {
protected:
    // The shipped boot scene without its entry object: the UI root and the first loading view.
    void LoadBootUi() {
        auto scene = nlohmann::json::parse(
            viewtest::Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/App/Boot.scene.json"));
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end();)
            it = (*it)["name"] == "Main" ? objects.erase(it) : it + 1;
        engine::SceneManager::RegisterScene("bootui", scene.dump(), "Boot.scene.json");
        engine::SceneManager::LoadScene("bootui");
        t.Tick();
    }
};

TEST_F(ResLoadView, ShowsTheBootSceneViewWithTheTipWhileTheArchiveUnpacks) {
    LoadBootUi();
    engine::GameObject* bootView = engine::GameObject::Find("UIRoot/HightUIRoot/LoadingView");
    ASSERT_TRUE(bootView);
    auto* views = StartViews();
    EXPECT_EQ(views->mUIRoot.get(), engine::GameObject::Find("UIRoot"));

    LanguageType language = LanguageType::RU;
    auto view = std::make_shared<ResLoadViewComp>([&] { return language; });
    BuildArchive();
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::ResourceModule>(
        nullptr, {std::shared_ptr<ormek::ILoadViewComp>(view)});
    ASSERT_EQ(view->UIGameobject.get(), bootView); // found, not created
    EXPECT_EQ(bootView->transform()->parent(), views->HightUIRoot());
    EXPECT_EQ(views->mHightViewComps, std::vector<ormek::ViewComp*>{view.get()});
    ASSERT_TRUE(view->slider && view->des);
    EXPECT_EQ(view->des->text(), ResLoadViewComp::Tip(LanguageType::RU));

    language = LanguageType::HI; // the player's nation changed before the unpacking
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_TRUE(bootView->activeSelf());
    EXPECT_EQ(view->languageType, LanguageType::HI);
    EXPECT_EQ(view->des->text(), ResLoadViewComp::Tip(LanguageType::HI));
    EXPECT_GE(view->slider->value(), 0.99f); // the bar has followed the unpacking
    t.RunFrames(2);
    EXPECT_EQ(view.use_count(), 2); // this test and the module: the unpacking let go of its own
    view->Hide();
    EXPECT_FALSE(bootView->activeSelf());
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Log, "ResLoadViewComp HIde"));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(ResLoadViewCompTip, SpeaksTheLanguagesThatHaveATip) {
    struct Case {
        LanguageType language;
        const char* tip;
    };
    const char* english =
        "The attack is launched from the rear side, and the attack burst rate is higher!";
    for (const Case& c : std::vector<Case>{
             {LanguageType::ZH, "侧后方发起进攻,攻击爆发率更高!"},
             {LanguageType::HI, "हमले को पीछे की ओर से लॉन्च किया गया है, और हमले के फटने की दर अधिक है!"},
             {LanguageType::ID, "Serangan diluncurkan dari sisi belakang, dan tingkat ledakan "
                                "serangan lebih tinggi!"},
             {LanguageType::VI,
              "Đòn tấn công được tung ra từ phía sau và tỷ lệ bùng nổ cuộc tấn công cao hơn!"},
             {LanguageType::RU, "Атака начинается с тыльной стороны, и скорость атаки выше!"},
             {LanguageType::EN, english},
             {LanguageType::ES, english},
             {LanguageType::JA, english}}) {
        EXPECT_STREQ(ResLoadViewComp::Tip(c.language), c.tip) << int(c.language);
    }
}

} // namespace
