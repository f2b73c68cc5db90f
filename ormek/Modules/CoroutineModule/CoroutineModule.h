#pragma once
// Runs tasks: routines over several frames that can be paused, resumed and stopped
// (CoroutineTask). Every task is hosted by the root manager's scene object, which persists
// across scene loads, so tasks survive scene changes. Modules normally start tasks through
// their Module_CoroutineComp.
#include <memory>

#include "engine/core/Routine.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/CoroutineModule/CoroutineModuleDataComp.h"
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"

namespace ormek {

class CoroutineModule : public ManagerContorBase<CoroutineModule> {
public:
    std::shared_ptr<CoroutineModuleDataComp> DataComp;

    using ManagerContorBase<CoroutineModule>::Load;
    // Adds the data component, then loads as every module does.
    void Load(const Args& agr) override;

    // A new task for ROUTINE, listed until it finishes and started at once.
    std::shared_ptr<CoroutineTask> StartCoroutineTask(engine::Routine routine);
    // Starts the task's wrapper routine on the root manager.
    void StartTask(const std::shared_ptr<CoroutineTask>& Task);
};

} // namespace ormek
