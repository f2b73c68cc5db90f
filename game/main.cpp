#include "game/main.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "game/TuoluoModule.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ActorModule/ActorModule.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/SceneModule/SceneModule.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "ormek/Modules/UmengModule/UmengModule.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"

std::string main::Sample;

namespace {

// The actors sample: the actor and skill modules, then the sample's own module (in its own
// library, started by name), which hides the boot loading view once it stands.
void StartActorsSample() {
    auto* root = ormek::Manager_ManagerModel::Instance();
    root->StartModule<ormek::ActorModule>();
    root->StartModule<ormek::SkillModule>();
    root->StartModuleForName("sample", "ActorSampleModule", [](ormek::ManagerContorBase<>*) {
        if (auto* res = ormek::ResourceModule::InstanceOrNull(); res && res->LoadViewComp)
            res->LoadViewComp->Hide();
    });
}

} // namespace

// Phase 1 starts, in this order, with their loads running side by side:
//   FirebaseModule                            (no arguments)
//   GoogleSignInModule  [web client id]       setting "google.web-client-id"
//   AdmobModule         [AdvType -> ad unit]  settings "admob.interstitial-id",
//                                             "admob.rewarded-id", "admob.rewarded-interstitial-id"
//   ViewManagerModule   [glm::vec2(1080, 1920)], the UI reference resolution
//   ResourceModule      [a new ResLoadViewComp], with StartServices as its BackCall, so that
//                       phase 2 runs at the end of the frame in which the resources are ready.
void main::StartApp() {
    auto* root = ormek::Manager_ManagerModel::Instance();
    root->StartModule<ormek::FirebaseModule>();
    root->StartModule<ormek::GoogleSignInModule>({},
                                                 {engine::Settings::Get("google.web-client-id")});
    root->StartModule<ormek::AdmobModule>({}, {AdmobUnitIds()});
    root->StartModule<ormek::ViewManagerModule>({}, {glm::vec2(1080, 1920)});
    root->StartModule<ormek::ResourceModule>(
        [](ormek::ResourceModule*) { StartServices(); },
        {std::shared_ptr<ormek::ILoadViewComp>(
            std::make_shared<ormek::ResLoadViewComp>(&main::GetLanguage))});
}

// Phase 2: services before the game module, so that the game's components find them loaded,
// and the timer module first in the frame dispatch. The game module, TuoluoModule, comes last,
// in StartGame: after the version check when a resource server is set.
void main::StartServices() {
    auto* root = ormek::Manager_ManagerModel::Instance();
    root->StartModule<ormek::TimerModule>();
    root->StartModule<ormek::CoroutineModule>();
    root->StartModule<ormek::SoundModule>();
    root->StartModule<ormek::LanguageModule>({}, {GetLanguage()});
    root->StartModule<ormek::SceneModule>(); // its default scheduler
    root->StartModule<ormek::CommonModule>();
    // Analytics for the game's levels, purchases and rewards; nothing of it is needed to play.
    root->StartModule<ormek::UmengModule>();
    if (!StartVersionCheck(&main::StartGame)) StartGame();
}

ormek::AdvUnitIds main::AdmobUnitIds() {
    return {{ormek::AdvType::IntersitialAd, engine::Settings::Get("admob.interstitial-id")},
            {ormek::AdvType::Video_RewardedAd, engine::Settings::Get("admob.rewarded-id")},
            {ormek::AdvType::IntersitialAd_RewardedAd,
             engine::Settings::Get("admob.rewarded-interstitial-id")}};
}

// With a resource server set (setting "update.url"), the version manager brings the
// resources up to date before THEN runs, so the game module reads the updated bundles.
bool main::StartVersionCheck(void (*then)()) {
    std::string url = engine::Settings::Get("update.url");
    if (url.empty()) return false;
    auto* root = ormek::Manager_ManagerModel::Instance();
    if (root->Modules.find("WebServiceModule") == root->Modules.end())
        root->StartModule<ormek::WebServiceModule>();
    root->StartModule<ormek::VersionManagerModule>(
        [then](ormek::VersionManagerModule* m) {
            m->StartAppVersionCheck([then](bool) { then(); });
        },
        {url});
    return true;
}

// The game module, once the resources are current.
void main::StartGame() {
    if (Sample == "actors") {
        StartActorsSample();
        return;
    }
    auto* root = ormek::Manager_ManagerModel::Instance();
    // The script host and the game's script modules, read from their bundles after any update.
    root->StartModule<ormek::LuaManagerModule>([](ormek::LuaManagerModule* lua) {
        lua->StartLuaUpDataModule("TipOfTheDayModule", {}, {});
    });
    root->StartModule<TuoluoModule>();
}

ormek::LanguageType main::GetLanguage() {
    using ormek::LanguageType;
    switch (engine::PlayerPrefs::GetInt("NationId", 51)) {
    case 14:
        return LanguageType::HI;
    case 15:
        return LanguageType::ID;
    case 20:
        return LanguageType::ZH;
    case 23:
        return LanguageType::JA;
    case 28:
        return LanguageType::VI;
    case 87:
        return LanguageType::RU;
    default:
        return LanguageType::EN;
    }
}
