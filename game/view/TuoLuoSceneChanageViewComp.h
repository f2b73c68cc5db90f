#pragma once
// The game's loading screen, installed as the scene module's scheduler: shown at the start of
// every scene change with a gameplay tip in the player's language, the change's progress on a
// bar, gone when the change is complete.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/LanguageModule/LanguageType.h"
#include "ormek/Modules/SceneModule/IScenesChedulerBase.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLuoSceneChanageViewComp : public ormek::Model_BaseViewComp<TuoluoModule>,
                                   public ormek::IScenesChedulerBase {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> des;
    ormek::LanguageType languageType = ormek::LanguageType::EN;
    // A scene change is under way (from its start to its end).
    bool IsChanging() const { return changing_; }

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Show() override;

    void StartLoadChanage() override;
    void UpdataProgress(float Progress) override;
    void EndLoadChanage() override;

    // The tip shown for LANGUAGE.
    static const char* Tip(ormek::LanguageType language);

private:
    bool resLoadHidden_ = false;
    bool changing_ = false;
};
