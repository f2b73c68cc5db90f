#pragma once
// The application's loading view while the resources are prepared: the object "LoadingView"
// that the boot scene already holds on the high UI layer (it is found, not created, since no
// bundle is readable yet), with the progress bar "Progress" and a gameplay tip at
// "bg/Image/Text" in the player's language.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/LanguageModule/LanguageType.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace ormek {

class ResLoadViewComp : public Model_BaseViewComp<ResourceModule>, public ILoadViewComp {
public:
    // LANGUAGE says which language the player reads (the application's start-up rule); without
    // it the tip is English.
    explicit ResLoadViewComp(std::function<LanguageType()> language = {})
        : language_(std::move(language)) {}

    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> des;
    LanguageType languageType = LanguageType::EN; // of the tip shown last

    // Finds the view and its widgets, puts the tip in, and reports load end.
    void Load(ModelBase* module, const Args& agr) override;
    // The tip in the player's language, then the view on top of its layer.
    void Show() override;
    void Hide() override;
    // The bar follows PROGRESS; the tip stays.
    void UpdateProgress(float progress, const std::string& describe) override;

    // The loading tip in LANGUAGE (English for the languages without one of their own).
    static const char* Tip(LanguageType language);

private:
    void PutTip();
    std::function<LanguageType()> language_;
};

} // namespace ormek
