/*
 * Starts by name and by object both refuse a taken name, then meet in Launch, which registers the
 * module, enters it in the dispatch table and calls its Load. The callback given to Load hands the
 * module to ModuleStart, a routine hosted by this object that starts it at the end of the frame.
 * Shut removes both entries but parks the module in retired_. Modules decides which names are
 * taken, while the inherited table decides what a pass visits.
 */
#include "ormek/Manager_ManagerModel.h"

#include "engine/core/Scene.h"
#include "ormek/ModuleRegistry.h"

namespace ormek {

Manager_ManagerModel::~Manager_ManagerModel() {
    // Emptied before the modules go, so a module closing itself then finds itself unregistered
    // and closes on its own instead of through the registry being torn down.
    auto registry = std::move(Modules);
    // A moved-from container has no promised contents, hence the explicit clear. The locals are
    // released at the closing brace, registry last, while this object's members still exist.
    Modules.clear();
    auto table = std::move(modules);
    modules.clear();
    auto pending = std::move(AddTmpmodels);
    AddTmpmodels.clear();
}

void Manager_ManagerModel::Init() {
    engine::Scene::KeepAcrossLoads(gameObject());
    Modules.clear();
    ModuleManagerBase::Init();
}

void Manager_ManagerModel::StartModuleObj(const std::string& moduleName,
                                          std::shared_ptr<ManagerContorBase<>> Mdule,
                                          ModelLoadBackCall BackCall, Args _Agr) {
    if (Modules.find(moduleName) != Modules.end()) {
        engine::Debug::LogWarning("This Model Already Load:" + moduleName);
        return;
    }
    if (!Mdule) return;
    Launch(moduleName, std::move(Mdule), std::move(BackCall), _Agr);
}

void Manager_ManagerModel::StartModuleForName(const std::string& nameSpace,
                                              const std::string& moduleName,
                                              ModelLoadBackCall BackCall, Args _Agr) {
    // Checked before Create, so a taken name constructs nothing. The key is moduleName alone:
    // equal class names from two namespaces collide.
    if (Modules.find(moduleName) != Modules.end()) {
        engine::Debug::LogWarning("This Model Already Load:" + moduleName);
        return;
    }
    std::string fullName = nameSpace.empty() ? moduleName : nameSpace + "." + moduleName;
    auto module = ModuleRegistry::Create(fullName);
    if (!module) {
        engine::Debug::LogError("StartModelForName  Error 反射为空  " + nameSpace + "." +
                                moduleName);
        return;
    }
    Launch(moduleName, std::move(module), std::move(BackCall), _Agr);
}

void Manager_ManagerModel::Launch(const std::string& name,
                                  std::shared_ptr<ManagerContorBase<>> module,
                                  ModelLoadBackCall BackCall, const Args& agr) {
    Modules[name] = module;
    // Must precede StartModule: during a pass the module is only queued, and the next pass files
    // it under its ModuleName.
    module->ModuleName = name;
    ModuleManagerBase::StartModule(name, module);
    engine::Ref<Manager_ManagerModel> self(this);
    // The callback receives the module, so it holds no reference to it (no cycle through the
    // module's stored LoadBackCall).
    module->Load(
        [self, BackCall = std::move(BackCall), agr](ManagerContorBase<>* loaded) {
            Manager_ManagerModel* root = self.get();
            if (!root) return;
            auto model = std::static_pointer_cast<ManagerContorBase<>>(loaded->shared_from_this());
            root->StartCoroutine(ModuleStart(std::move(model), BackCall, agr));
        },
        agr);
}

// Parameters are taken by value because the routine outlives the call that made it; model keeps
// the module alive across the wait.
engine::Routine Manager_ManagerModel::ModuleStart(std::shared_ptr<ManagerContorBase<>> model,
                                                  ModelLoadBackCall BackCall, Args _Agr) {
    co_yield engine::EndOfFrame{};
    // Closed before the end of the frame: a closed module is not started again.
    if (model->State == ModelBaseState::Close) co_return;
    model->Start(_Agr);
    if (BackCall) BackCall(model.get());
}

void Manager_ManagerModel::Shut(const std::string& name) {
    auto it = Modules.find(name);
    if (it == Modules.end()) {
        engine::Debug::LogWarning("This Model Already Close:" + name);
        return;
    }
    std::shared_ptr<ManagerContorBase<>> module = it->second;
    module->Close();
    // Erased by name rather than through the iterator, because Close runs module code that may
    // have changed Modules. The local pointer keeps the module alive until retired_ takes it.
    Modules.erase(name);
    ModuleManagerBase::CloseModule(name);
    retired_.push_back(std::move(module));
}

} // namespace ormek
