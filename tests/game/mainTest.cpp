// The entry component: its settings, the start-up language and the start-up order from the
// boot scene that ships with the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/testing/TestEngine.h"
#include "game/main.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"

using ormek::LanguageType;

namespace {

// Player preferences in a fresh folder for the test.
struct PrefsFolder {
    std::filesystem::path path;
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // string and not a literal.
    PrefsFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuoluo-main-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        engine::PlayerPrefs::SetFolder(path.string());
    }
    // The preferences are static and outlive the test, so their folder setting is changed before
    // the directory is removed.
    ~PrefsFolder() {
        engine::PlayerPrefs::SetFolder("");
        // The cloud module's SDK thread may still be making its store here.
        std::error_code ec;
        // The overload with an error code reports a failed removal instead of throwing. An
        // exception leaving a destructor would end the whole test program, and a file that appears
        // during the removal can cause such a failure.
        std::filesystem::remove_all(path, ec);
    }
};

// Lists the modules in the order in which the registry holds them; the tests below read that as
// the start order.
std::vector<std::string> RegistryNames() {
    std::vector<std::string> names;
    for (auto& [name, module] : ormek::Manager_ManagerModel::Instance()->Modules)
        names.push_back(name);
    return names;
}

} // namespace

TEST(main, LanguageFollowsTheStoredNation) {
    PrefsFolder prefs;
    EXPECT_EQ(main::GetLanguage(), LanguageType::EN); // nothing stored: nation 51
    struct Case {
        int nation;
        LanguageType language;
    };
    // Six nations have a language of their own. The rows 51, 2 and 0 all give English, which shows
    // that it is the fallback for a nation without a language and not tied to 51.
    for (const Case& c : std::vector<Case>{{14, LanguageType::HI},
                                           {15, LanguageType::ID},
                                           {20, LanguageType::ZH},
                                           {23, LanguageType::JA},
                                           {28, LanguageType::VI},
                                           {87, LanguageType::RU},
                                           {51, LanguageType::EN},
                                           {2, LanguageType::EN},
                                           {0, LanguageType::EN}}) {
        SCOPED_TRACE(c.nation);
        // A failed write would leave the nation of the previous row in place and make the language
        // check misleading, so the test stops here.
        ASSERT_TRUE(engine::PlayerPrefs::SetInt("NationId", c.nation));
        EXPECT_EQ(main::GetLanguage(), c.language);
    }
}

// The shipped boot scene starts the services in order, with no error or warning on the way:
// the resource module first (it unpacks the shipped archive into an empty data folder), the
// other services once it has started.
TEST(main, BootSceneStartsTheModulesInOrder) {
    // Declared ahead of the engine and so destroyed after it; the modules work in this folder as
    // long as the engine lives.
    PrefsFolder data;
    // Has to come before the scene is loaded, because the resource module unpacks the archive into
    // this folder.
    engine::Application::SetPersistentDataPath(data.path.string());
    engine::TestEngine t;
    // Read before and after the load, this setting shows that the value comes from the scene and
    // not from the default in AppConfig.
    EXPECT_EQ(ormek::AppConfig::TargetPlatform, ormek::AppPlatform::Windows);
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                        "/data/Boot.scene.json"));
    EXPECT_EQ(ormek::AppConfig::TargetPlatform, ormek::AppPlatform::Android);
    // No frame has run yet: loading the scene alone registers these five, with the resource module
    // as the last.
    EXPECT_EQ(RegistryNames(),
              (std::vector<std::string>{"FirebaseModule", "GoogleSignInModule", "AdmobModule",
                                        "ViewManagerModule", "ResourceModule"}));
    // The thirteen are the five from above and eight more that follow the resource module. The
    // names are compared after the wait, so a wrong order shows up as a list and not as a timeout.
    ASSERT_TRUE(t.RunUntil([] { return RegistryNames().size() == 13; }, 10.0));
    EXPECT_EQ(RegistryNames(),
              (std::vector<std::string>{"FirebaseModule", "GoogleSignInModule", "AdmobModule",
                                        "ViewManagerModule", "ResourceModule", "TimerModule",
                                        "CoroutineModule", "SoundModule", "LanguageModule",
                                        "SceneModule", "CommonModule", "UmengModule",
                                        "TuoluoModule"}));
    t.RunFrames(2);
    auto* root = ormek::Manager_ManagerModel::Instance();
    // The cloud module's dependency check answers from an SDK thread, in real time.
    for (int i = 0;
         i < 5000 && root->Models().front().second->State != ormek::ModelBaseState::Start; ++i) {
        // Game time alone does not help, as the answer comes from another thread. Each pass sleeps
        // 2 ms and ticks once, so 5000 passes allow at least 10 seconds before the state check
        // below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        t.Tick();
    }
    std::vector<std::string> dispatch;
    for (auto& [name, module] : root->Models()) {
        dispatch.push_back(name);
        EXPECT_EQ(module->State, ormek::ModelBaseState::Start) << name;
    }
    // The list of models must follow the same order as the registry, not just hold the same names.
    EXPECT_EQ(dispatch, RegistryNames());
    // The ad-unit ids of the three kinds the game shows, from the settings.
    auto* adv = ormek::AdmobModule::Instance();
    ASSERT_NE(adv, nullptr);
    // Compares the whole map, so an additional kind of advertisement would fail as well as a wrong
    // id.
    EXPECT_EQ(adv->advs,
              (ormek::AdvUnitIds{
                  {ormek::AdvType::IntersitialAd, engine::Settings::Get("admob.interstitial-id")},
                  {ormek::AdvType::Video_RewardedAd, engine::Settings::Get("admob.rewarded-id")},
                  {ormek::AdvType::IntersitialAd_RewardedAd,
                   engine::Settings::Get("admob.rewarded-interstitial-id")}}));
    EXPECT_FALSE(adv->InterstitialAd_Comp->adUnitId.empty());
    // No nation stored: English, from the shipped language table.
    auto* language = ormek::LanguageModule::Instance();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->SelectLanguage, LanguageType::EN);
    EXPECT_EQ(language->GetStatement("Gold inadequate"), "Not enough coins");
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(main, TheLanguageModuleStartsInTheLanguageOfTheStoredNation) {
    PrefsFolder data;
    engine::Application::SetPersistentDataPath(data.path.string());
    // The nation must be stored before the scene is loaded, since the language module takes its
    // language while starting.
    ASSERT_TRUE(engine::PlayerPrefs::SetInt("NationId", 87));
    engine::TestEngine t;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                        "/data/Boot.scene.json"));
    ASSERT_TRUE(t.RunUntil(
        [] {
            // The module does not exist until the resource module has started, so the poll uses
            // the accessor that may give null. Once this has succeeded, Instance can be used
            // without a check.
            auto* language = ormek::LanguageModule::InstanceOrNull();
            return language && language->State == ormek::ModelBaseState::Start;
        },
        10.0));
    auto* language = ormek::LanguageModule::Instance();
    EXPECT_EQ(language->SelectLanguage, LanguageType::RU);
    EXPECT_EQ(language->GetStatement("Gold inadequate"), "Недостаточно монет");
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(main, EditorSettingsReachAppConfigAndTheEntryOutlivesSceneLoads) {
    PrefsFolder data;
    engine::Application::SetPersistentDataPath(data.path.string());
    engine::TestEngine t;
    // The fields next to "type" are the entry component's settings as a scene stores them; the 1
    // for AppResModel is read back below as release.
    engine::SceneManager::RegisterScene("boot", R"({"objects": [{"name": "Main", "components": [
        {"type": "main", "IsOpenVersionCheck": true, "AppResModel": 1}]}]})",
                                        "test");
    engine::SceneManager::RegisterScene("home", R"({"objects": []})", "test");
    engine::SceneManager::LoadScene("boot");
    // The checks follow a tick, which gives the requested scene the chance to load.
    t.Tick();
    EXPECT_TRUE(ormek::AppConfig::IsOpenVersionCheck);
    EXPECT_EQ(ormek::AppConfig::AppResModel, ormek::AppResModel::release);
    engine::SceneManager::LoadScene("home");
    t.RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "home");
    // The home scene has no objects at all, so a "Main" found now can only be the one from the
    // boot scene, carried over the load together with its component.
    EXPECT_NE(engine::GameObject::Find("Main"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Main")->GetComponent<main>(), nullptr);
}
