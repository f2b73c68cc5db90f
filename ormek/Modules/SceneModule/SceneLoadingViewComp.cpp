/*
 * Loads the module's loading view and forwards progress to its bar. The bar is optional: without
 * it Load only warns and still reports load end, and UpdataProgress does nothing.
 */
#include "ormek/Modules/SceneModule/SceneLoadingViewComp.h"

#include "engine/core/Debug.h"

namespace ormek {

void SceneLoadingViewComp::Load(ModelBase* module, const Args&) {
    ShowLevel = UILevel::HightUI;
    Module_BaseViewComp::Load(module, {std::string("LoadingView")});
    engine::GameObject* go = UIGameobject.get();
    // Without the view's object, the LoadEnd call below is not reached.
    if (!go) return;
    if (engine::Transform* bar = go->transform()->Find("LoadProgress"))
        LoadProgress = bar->GetComponent<engine::Slider>();
    if (!LoadProgress)
        engine::Debug::LogWarning("SceneLoadingViewComp: LoadingView has no LoadProgress");
    ModelCompBase<>::LoadEnd();
}

void SceneLoadingViewComp::UpdataProgress(float _Progress) {
    if (auto* slider = LoadProgress.get()) slider->SetValue(_Progress);
}

} // namespace ormek
