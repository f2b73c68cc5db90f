#pragma once
// A module's access to the routine module: tasks started through this component are listed in
// CoroutineTasks until they finish. Closing the component does not stop its tasks;
// StopAllCoroutine does.
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"

namespace ormek {

class Module_CoroutineComp : public ModelCompBase<> {
public:
    std::vector<std::shared_ptr<CoroutineTask>> CoroutineTasks;

    // Needs a running routine module: without one it logs "CoroutineModule User but No Load"
    // and stays unloaded.
    void Load(ModelBase* module, const Args& agr) override;

    // A started task for ROUTINE; nullptr without a routine module.
    std::shared_ptr<CoroutineTask> StartCoroutine(engine::Routine routine);
    void StopCoroutine(const std::shared_ptr<CoroutineTask>& task);
    void StopAllCoroutine();
    // Subscribed to every task's Finished: drops the task from the list.
    void TaskFinshed(const std::shared_ptr<CoroutineTask>& task, bool IsFinsh);
};

} // namespace ormek
