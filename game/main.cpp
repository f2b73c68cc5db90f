#include "game/main.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Prefab.h"
#include "engine/core/Settings.h"
#include "game/TuoluoModule.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/SceneModule/SceneModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "ormek/Modules/UmengModule/UmengModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"

ENGINE_REGISTER_COMPONENT(main, "main");

// Phase 1 starts, in this order, with their loads running side by side:
//   FirebaseModule                            (no arguments)
//   GoogleSignInModule  [web client id]       setting "google.web-client-id"
//   AdmobModule         [AdvType -> ad unit]  settings "admob.interstitial-id",
//                                             "admob.rewarded-id", "admob.rewarded-interstitial-id"
//   ViewManagerModule   [glm::vec2(1080, 1920)], the UI reference resolution
//   ResourceModule      [a new ResLoadViewComp], with StartServices as its BackCall, so that
//                       phase 2 runs at the end of the frame in which the resources are ready.
// Each is one StartModule line below, added when the module exists.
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
// and the timer module first in the frame dispatch. The game module comes last.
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
    root->StartModule<TuoluoModule>();
}

ormek::AdvUnitIds main::AdmobUnitIds() {
    return {{ormek::AdvType::IntersitialAd, engine::Settings::Get("admob.interstitial-id")},
            {ormek::AdvType::Video_RewardedAd, engine::Settings::Get("admob.rewarded-id")},
            {ormek::AdvType::IntersitialAd_RewardedAd,
             engine::Settings::Get("admob.rewarded-interstitial-id")}};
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
