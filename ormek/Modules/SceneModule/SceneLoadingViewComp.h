#pragma once
// The scene module's own loading view: the template "LoadingView" of the module's bundle
// "Prefab" on the high UI layer, with its progress bar at "LoadProgress".
#include "engine/core/Object.h"
#include "engine/ui/Slider.h"
#include "ormek/Modules/ViewManagerModule/Module_BaseViewComp.h"

namespace ormek {

class SceneLoadingViewComp : public Module_BaseViewComp {
public:
    engine::Ref<engine::Slider> LoadProgress;

    // Creates the view; reports load end once it exists.
    void Load(ModelBase* module, const Args& agr) override;
    void UpdataProgress(float _Progress);
};

} // namespace ormek
