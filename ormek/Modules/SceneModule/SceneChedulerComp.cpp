#include "ormek/Modules/SceneModule/SceneChedulerComp.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "ormek/Modules/SceneModule/SceneModule.h"

namespace ormek {

void SceneChedulerComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<SceneModule>::Load(module, agr);
    if (!agr.empty())
        if (auto* cheduler = std::any_cast<std::shared_ptr<IScenesChedulerBase>>(&agr[0]))
            Cheduler = *cheduler;
    ModelCompBase<>::LoadEnd();
}

void SceneChedulerComp::Step(int& currProcess, float start, float target) {
    // A step below one percent would never reach its goal.
    currProcess += std::max(1, MyModule ? MyModule->LoadingSteps : 100);
    float fraction = std::clamp(float(currProcess) / 100.0f, 0.0f, 1.0f);
    LoadSceneProgress = fraction >= 1 ? target : start + (target - start) * fraction;
    if (Cheduler) Cheduler->UpdataProgress(LoadSceneProgress);
}

engine::Routine
SceneChedulerComp::ChangeRoutine(std::shared_ptr<SceneChedulerComp> self,
                                 std::shared_ptr<ISceneLoadCompBase> SceneLoadComp) {
    if (self->Cheduler) self->Cheduler->StartLoadChanage();
    // Each phase is made before its co_yield: temporaries inside a co_yield expression (the
    // argument copies, the routine itself) are not safe with every compiler (some are
    // destroyed twice).
    engine::Routine unload = self->UnloadPhase(0.0f, 0.3f);
    co_yield std::move(unload);
    bool activated = false;
    std::string sceneName = SceneLoadComp->GetSceneName();
    engine::Routine load = self->EngineLoadPhase(sceneName, 0.3f, 0.7f, &activated);
    co_yield std::move(load);
    if (!activated) co_return;
    engine::Routine setup = self->SetupPhase(SceneLoadComp, 0.7f, 1.0f);
    co_yield std::move(setup);
    if (self->Cheduler) self->Cheduler->EndLoadChanage();
}

engine::Routine SceneChedulerComp::UnloadPhase(float start, float target) {
    std::shared_ptr<ISceneLoadCompBase> scene = CurrSceneLoadComp;
    // The tear-down runs as a task of its own, so its first step comes a frame later: a scene
    // whose Process still reads 1 from its set-up ends this phase at once.
    if (scene && MyModule) MyModule->StartCoroutine(scene->UnloadScene());
    engine::Routine follow = FollowScene(scene, start, target);
    co_yield std::move(follow);
}

engine::Routine SceneChedulerComp::EngineLoadPhase(std::string sceneName, float start, float target,
                                                   bool* activated) {
    int currProcess = 0;
    auto load = engine::SceneManager::LoadSceneAsync(sceneName);
    load->allowActivation = false;
    // A load that fails completes at once (the engine logs why); the change ends there.
    while (!load->failed && load->progress() < 0.9f) {
        int toProcess = int(load->progress() * 100.0f);
        while (currProcess < toProcess) {
            Step(currProcess, start, target);
            co_yield engine::EndOfFrame{};
        }
        co_yield engine::EndOfFrame{};
    }
    if (load->failed) co_return;
    while (currProcess < 100) {
        Step(currProcess, start, target);
        co_yield engine::EndOfFrame{};
    }
    load->allowActivation = true;
    while (!load->isDone())
        co_yield engine::EndOfFrame{};
    *activated = !load->failed;
}

engine::Routine SceneChedulerComp::SetupPhase(std::shared_ptr<ISceneLoadCompBase> scene,
                                              float start, float target) {
    CurrSceneLoadComp = scene;
    if (scene && MyModule) MyModule->StartCoroutine(scene->LoadScene());
    engine::Routine follow = FollowScene(scene, start, target);
    co_yield std::move(follow);
}

engine::Routine SceneChedulerComp::FollowScene(std::shared_ptr<ISceneLoadCompBase> scene,
                                               float start, float target) {
    int currProcess = 0;
    while (LoadSceneProgress < target) {
        int toProcess = scene ? int(scene->GetProcess() * 100.0f) : 100;
        while (currProcess < toProcess) {
            Step(currProcess, start, target);
            co_yield engine::EndOfFrame{};
        }
        co_yield engine::EndOfFrame{};
    }
}

} // namespace ormek
