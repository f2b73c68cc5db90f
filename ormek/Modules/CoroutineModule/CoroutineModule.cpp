/*
 * Creates tasks, lists them in the data component until they finish, and starts their wrapper
 * routines on the root manager.
 */
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"

#include "ormek/Manager_ManagerModel.h"

namespace ormek {

template class ModelCompBase<CoroutineModule>;

void CoroutineModule::Load(const Args& agr) {
    DataComp = AddComp<CoroutineModuleDataComp>();
    ManagerContorBase<CoroutineModule>::Load(agr);
}

std::shared_ptr<CoroutineTask> CoroutineModule::StartCoroutineTask(engine::Routine routine) {
    auto task = std::make_shared<CoroutineTask>(std::move(routine));
    if (DataComp) {
        // The handler holds the data component weakly, so a task that outlives it finishes without
        // touching a destroyed list.
        std::weak_ptr<ModelCompBase<>> weak = DataComp;
        task->Finished.Add([weak](const std::shared_ptr<CoroutineTask>& finished, bool manual) {
            if (auto comp = weak.lock())
                static_cast<CoroutineModuleDataComp*>(comp.get())->TaskFinished(finished, manual);
        });
        // Listed before StartTask, so the entry is already there when Finished comes to remove it.
        DataComp->AllTask.push_back(task);
    }
    StartTask(task);
    return task;
}

void CoroutineModule::StartTask(const std::shared_ptr<CoroutineTask>& Task) {
    if (auto* root = Manager_ManagerModel::Instance()) root->StartCoroutine(Task->CallWrapper());
}

} // namespace ormek
