/*
 * Passes routines to the shared routine module and tracks the resulting tasks through their
 * Finished event. Loading is synchronous, so load end is reported from inside Load itself.
 */
#include "ormek/Module_CoroutineComp.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "ormek/ModelBase.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"

namespace ormek {

void Module_CoroutineComp::Load(ModelBase* module, const Args&) {
    // Returning here leaves a new component in Close, so the owning module's LoadEnd check keeps
    // failing and the module is not started.
    if (!CoroutineModule::Instance()) {
        engine::Debug::LogError("CoroutineModule User but No Load");
        return;
    }
    CoroutineTasks.clear();
    MyModule = module;
    State = ModelCompBaseState::LoadEnd;
    if (MyModule) MyModule->LoadEnd();
}

std::shared_ptr<CoroutineTask> Module_CoroutineComp::StartCoroutine(engine::Routine routine) {
    auto* routines = CoroutineModule::Instance();
    if (!routines) return nullptr;
    auto task = routines->StartCoroutineTask(std::move(routine));
    // Weak, so a task that outlives the component neither keeps it alive nor calls into a
    // destroyed one.
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    task->Finished.Add([weak](const std::shared_ptr<CoroutineTask>& finished, bool manual) {
        if (auto comp = weak.lock())
            static_cast<Module_CoroutineComp*>(comp.get())->TaskFinshed(finished, manual);
    });
    CoroutineTasks.push_back(task);
    return task;
}

void Module_CoroutineComp::StopCoroutine(const std::shared_ptr<CoroutineTask>& task) {
    if (task) task->Stop();
}

void Module_CoroutineComp::StopAllCoroutine() {
    auto tasks = CoroutineTasks; // a task may finish while we walk
    for (auto& task : tasks)
        task->Stop();
}

void Module_CoroutineComp::TaskFinshed(const std::shared_ptr<CoroutineTask>& task, bool) {
    auto it = std::find(CoroutineTasks.begin(), CoroutineTasks.end(), task);
    // The task may be absent: Load empties the list without stopping earlier tasks, which can
    // still finish later.
    if (it != CoroutineTasks.end()) CoroutineTasks.erase(it);
}

} // namespace ormek
