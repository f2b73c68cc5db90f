/*
 * Tracks unfinished tasks in a list that is emptied on load and shrinks as each task's Finished
 * event arrives.
 */
#include "ormek/Modules/CoroutineModule/CoroutineModuleDataComp.h"

#include <algorithm>

#include "ormek/Modules/CoroutineModule/CoroutineModule.h"

namespace ormek {

void CoroutineModuleDataComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<CoroutineModule>::Load(module, agr);
    AllTask.clear();
    ModelCompBase<>::LoadEnd();
}

void CoroutineModuleDataComp::TaskFinished(const std::shared_ptr<CoroutineTask>& task, bool) {
    auto it = std::find(AllTask.begin(), AllTask.end(), task);
    // A task that finishes after Load has cleared the list is not found and is ignored.
    if (it != AllTask.end()) AllTask.erase(it);
}

} // namespace ormek
