#pragma once
// The scene module: switches from one scene to the next (tear down the current scene's
// content, load the next engine scene, let its content build itself), with one progress
// value from 0 to 1 across the three phases shown by a scheduler (see SceneChedulerComp).
//
// Load arguments: optionally one, the scheduler (std::shared_ptr<IScenesChedulerBase>);
// anything else gives the module a scheduler that shows nothing.
#include <cstdint>
#include <memory>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/SceneModule/ISceneLoadCompBase.h"
#include "ormek/Modules/SceneModule/IScenesChedulerBase.h"
#include "ormek/Modules/SceneModule/SceneChedulerComp.h"
#include "ormek/Modules/SceneModule/SceneLoadingViewComp.h"

namespace ormek {

class SceneModule : public ManagerContorBase<SceneModule> {
public:
    std::shared_ptr<SceneChedulerComp> ChangeSceneComp;
    std::shared_ptr<SceneLoadingViewComp> LoadingViewComp;
    // How many percent of a phase the shown progress may advance per frame (at least 1).
    int32_t LoadingSteps = 100;

    using ManagerContorBase<SceneModule>::Load;
    // Adds the routine, resource and scheduler components (needs the routine module).
    void Load(const Args& agr) override;

    // Starts a change to SCENELOADCOMP (a scene component of some module).
    void ChangeScene(std::shared_ptr<ISceneLoadCompBase> SceneLoadComp);
    // The scheduler for the following progress reports; nullptr shows nothing.
    void SetSceneCheduler(std::shared_ptr<IScenesChedulerBase> Cheduler);
    // The module's own loading view, made on the first call.
    std::shared_ptr<SceneLoadingViewComp> GetLoadingViewComp();
};

} // namespace ormek
