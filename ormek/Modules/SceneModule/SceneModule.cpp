/*
 * Sets up the components a scene change needs and starts each change as a coroutine, which
 * SceneChedulerComp then runs. The scheduler can be replaced later, as the running change reads it
 * from the component at each report.
 */
#include "ormek/Modules/SceneModule/SceneModule.h"

#include "engine/core/Debug.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/SceneModule/ScenesDefaultCheduler.h"

namespace ormek {

// Pairs with the extern template declaration in SceneChedulerComp.h; without it the linker would
// not find the members.
template class ModelCompBase<SceneModule>;

void SceneModule::Load(const Args& agr) {
    std::shared_ptr<IScenesChedulerBase> cheduler;
    if (agr.size() == 1)
        if (auto* given = std::any_cast<std::shared_ptr<IScenesChedulerBase>>(&agr[0]))
            cheduler = *given;
    if (!cheduler) cheduler = std::make_shared<ScenesDefaultCheduler>();
    // Passed on in place of agr, so slot 0 holds a scheduler even when the caller gave none.
    const Args args{cheduler};
    CoroutineComp = AddComp<Module_CoroutineComp>();
    ResourceComp = AddComp<Module_ResourceComp>();
    ChangeSceneComp = AddComp<SceneChedulerComp>();
    ManagerContorBase<SceneModule>::Load(args);
}

void SceneModule::ChangeScene(std::shared_ptr<ISceneLoadCompBase> SceneLoadComp) {
    if (!SceneLoadComp || !ChangeSceneComp) {
        engine::Debug::LogError("SceneModule.ChangeScene: no scene to change to");
        return;
    }
    // A finished change leaves this at 1, and FollowScene, which runs while it is below 0.3, would
    // end the tear-down phase at once.
    ChangeSceneComp->LoadSceneProgress = 0;
    StartCoroutine(SceneChedulerComp::ChangeRoutine(ChangeSceneComp, std::move(SceneLoadComp)));
}

void SceneModule::SetSceneCheduler(std::shared_ptr<IScenesChedulerBase> Cheduler) {
    if (!Cheduler) Cheduler = std::make_shared<ScenesDefaultCheduler>();
    if (ChangeSceneComp) ChangeSceneComp->Cheduler = std::move(Cheduler);
}

std::shared_ptr<SceneLoadingViewComp> SceneModule::GetLoadingViewComp() {
    if (!LoadingViewComp) LoadingViewComp = AddComp<SceneLoadingViewComp>();
    return LoadingViewComp;
}

} // namespace ormek
