#pragma once
// The routine module's list of the tasks started through it and not yet finished.
#include <memory>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"

namespace ormek {

class CoroutineModule;
extern template class ModelCompBase<CoroutineModule>;

class CoroutineModuleDataComp : public ModelCompBase<CoroutineModule> {
public:
    std::vector<std::shared_ptr<CoroutineTask>> AllTask;

    // Empties the list and reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;
    // Subscribed to every task's Finished: drops the task from the list.
    void TaskFinished(const std::shared_ptr<CoroutineTask>& task, bool manual);
};

} // namespace ormek
