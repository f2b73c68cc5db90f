#pragma once
// The scene module's change runner. A change runs in three phases, each driving the overall
// progress from its start to its target: the current scene's tear-down (0 to 0.3), the
// engine's load of the next scene (0.3 to 0.7), and the next scene's set-up (0.7 to 1). A
// phase keeps a whole-percent counter; each step adds the module's LoadingSteps to it, maps
// it onto the phase's range and reports the result to the scheduler. The counter never runs
// ahead of what the phase is waiting for (the scene's own Process, or the engine's load
// progress), so small steps make the display creep after it. Every step and every wait lasts
// until the end of the frame.
//
// Load arguments: [0] the scheduler (std::shared_ptr<IScenesChedulerBase>).
#include <memory>

#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/SceneModule/ISceneLoadCompBase.h"
#include "ormek/Modules/SceneModule/IScenesChedulerBase.h"

namespace ormek {

class SceneModule;
extern template class ModelCompBase<SceneModule>;

class SceneChedulerComp : public ModelCompBase<SceneModule> {
public:
    float LoadSceneProgress = 0;
    std::shared_ptr<IScenesChedulerBase> Cheduler;
    // The scene now shown; empty before the first change.
    std::shared_ptr<ISceneLoadCompBase> CurrSceneLoadComp;

    // Takes the scheduler and reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;

    // The whole change to SCENELOADCOMP, from StartLoadChanage to EndLoadChanage. When the
    // engine cannot load the scene the change stops after the engine's error, without
    // EndLoadChanage.
    static engine::Routine ChangeRoutine(std::shared_ptr<SceneChedulerComp> self,
                                         std::shared_ptr<ISceneLoadCompBase> SceneLoadComp);

private:
    engine::Routine UnloadPhase(float start, float target);
    engine::Routine EngineLoadPhase(std::string sceneName, float start, float target,
                                    bool* activated);
    engine::Routine SetupPhase(std::shared_ptr<ISceneLoadCompBase> scene, float start,
                               float target);
    // Steps towards what SCENE reports (or straight to 100 without a scene) until the
    // progress has reached TARGET.
    engine::Routine FollowScene(std::shared_ptr<ISceneLoadCompBase> scene, float start,
                                float target);
    // One step of CURRPROCESS within [START, TARGET], reported to the scheduler.
    void Step(int& currProcess, float start, float target);
};

} // namespace ormek
