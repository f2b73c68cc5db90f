#include "ormek/ModuleManagerBase.h"

#include "engine/core/Time.h"
#include "ormek/IFixedUpdateMode.h"
#include "ormek/IUpdataMode.h"

namespace ormek {

void ModuleManagerBase::Init() {
    modules.clear();
    AddTmpmodels.clear();
    RemoveTmpmodels.clear();
    Lock = false;
    initialised_ = true;
}

bool ModuleManagerBase::IsKeepModule(const std::string& moduleName) const {
    return modules.find(moduleName) != modules.end();
}

void ModuleManagerBase::StartModule(const std::string& moduleName,
                                    std::shared_ptr<ModelBase> _Model) {
    if (Lock) {
        AddTmpmodels.push_back(std::move(_Model));
        return;
    }
    modules[moduleName] = std::move(_Model);
}

void ModuleManagerBase::CloseModule(const std::string& moduleName) {
    if (Lock) {
        // A start of this name queued earlier in the pass is undone with it; otherwise the
        // closed module would enter the table after the removal was applied.
        std::erase_if(AddTmpmodels, [&](const std::shared_ptr<ModelBase>& module) {
            return module && module->ModuleName == moduleName;
        });
        RemoveTmpmodels.push_back(moduleName);
        return;
    }
    modules.erase(moduleName);
}

template <class Visit> void ModuleManagerBase::RunPass(Visit&& visit) {
    if (!RemoveTmpmodels.empty()) {
        for (auto& name : RemoveTmpmodels)
            modules.erase(name);
        RemoveTmpmodels.clear();
    }
    if (!AddTmpmodels.empty()) {
        auto added = std::move(AddTmpmodels);
        AddTmpmodels.clear();
        for (auto& module : added)
            modules[module->ModuleName] = module;
    }
    // An exception from a module ends the pass (the engine logs it); the lock must not stay
    // set, or every later start would wait for a pass to be applied.
    struct Unlock {
        bool& lock;
        ~Unlock() { lock = false; }
    } unlock{Lock};
    Lock = true;
    for (size_t i = 0; i < modules.size(); ++i) {
        std::shared_ptr<ModelBase> module = (modules.begin() + i)->second;
        if (module && module->State == ModelBaseState::Start) visit(*module);
    }
}

void ModuleManagerBase::Update() {
    float time = engine::Time::deltaTime();
    RunPass([time](ModelBase& module) {
        if (auto* m = dynamic_cast<IUpdataMode*>(&module)) m->Update(time);
    });
}

void ModuleManagerBase::FixedUpdate() {
    RunPass([](ModelBase& module) {
        if (auto* m = dynamic_cast<IFixedUpdateMode*>(&module)) m->FixedUpdate();
    });
}

} // namespace ormek
