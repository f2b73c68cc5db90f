#pragma once
// The game's entry component, placed in the boot scene (content/App/Boot.scene.json). It
// starts the modules in two phases: the platform services, the view manager and the resource
// module first; the other services and the game module once the resources are ready.
#include "ormek/Main.h"
#include "ormek/Modules/AdmobModule/AdvType.h"
#include "ormek/Modules/LanguageModule/LanguageType.h"

class main : public ormek::Main {
public:
    void StartApp() override;

    // The start-up language for the player's nation (player preference "NationId", 51 when
    // none is stored): 14 HI, 15 ID, 20 ZH, 23 JA, 28 VI, 87 RU, any other EN.
    static ormek::LanguageType GetLanguage();

    // AdmobModule's argument: the three kinds the game shows, ids from the settings
    // "admob.interstitial-id", "admob.rewarded-id", "admob.rewarded-interstitial-id".
    static ormek::AdvUnitIds AdmobUnitIds();

    // Phase 2, in this order; no BackCalls.
    static void StartServices();
};
