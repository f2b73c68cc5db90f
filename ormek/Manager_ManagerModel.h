#pragma once
// The root manager: starts modules, keeps the registry of started ones, and (through its
// dispatch table) calls them each frame and each physics step. It lives on a scene object that
// persists across scene loads and hosts the routines that start modules and run tasks.
//
// Starting a module: register it, enter it in the dispatch table, call its Load with the
// argument array; once every component has reported load end, its Start runs at the end of
// that frame with the same arguments, then the caller's BackCall. Start never runs inside the
// call to StartModule.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Routine.h"
#include "ormek/Args.h"
#include "ormek/ManagerBase.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/TypeName.h"

namespace ormek {

class Manager_ManagerModel final : public ManagerBase<Manager_ManagerModel, ManagerContorBase<>> {
public:
    using ModuleManagerBase::CloseModule;
    using ModuleManagerBase::StartModule;

    // Releases the modules while the root is still whole: a module's teardown may still ask
    // the root about its registry.
    ~Manager_ManagerModel() override;

    // Keeps the scene object across scene loads, empties the registry, then the dispatch table.
    void Init() override;

    // Creates a C and starts it under C's short type name ("TimerModule"). Returns the new
    // module, or nullptr (error "This Model Already Load:" + name) when the name is taken;
    // BACKCALL then never runs.
    template <class C> C* StartModule(std::function<void(C*)> BackCall = {}, Args _Agr = {}) {
        static_assert(std::is_base_of_v<ManagerContorBase<>, C>, "C must be a module class");
        const std::string& name = ShortTypeName<C>();
        if (Modules.find(name) != Modules.end()) {
            engine::Debug::LogError("This Model Already Load:" + name);
            return nullptr;
        }
        auto module = std::make_shared<C>();
        ModelLoadBackCall back;
        if (BackCall)
            back = [BackCall = std::move(BackCall)](ManagerContorBase<>* started) {
                BackCall(static_cast<C*>(started));
            };
        Launch(name, module, std::move(back), _Agr);
        return module.get();
    }
    // Starts a module object made elsewhere (a script-defined module) under MODULENAME; a taken
    // name gives the warning "This Model Already Load:" + name.
    void StartModuleObj(const std::string& moduleName, std::shared_ptr<ManagerContorBase<>> Mdule,
                        ModelLoadBackCall BackCall = {}, Args _Agr = {}) override;
    // Creates the module class named NAMESPACE.MODULENAME (MODULENAME alone when NAMESPACE is
    // empty; case is ignored) and starts it under MODULENAME.
    void StartModuleForName(const std::string& nameSpace, const std::string& moduleName,
                            ModelLoadBackCall BackCall = {}, Args _Agr = {}) override;

    // Closes a started module and forgets it; warning "This Model Already Close:" + name when
    // there is none of that name.
    template <class C> void CloseModule() { Shut(ShortTypeName<C>()); }
    void CloseModuleForName(const std::string& moduleName) override { Shut(moduleName); }

    // Waits for the end of the frame, then MODEL->Start(_AGR), then BACKCALL(MODEL); neither
    // when MODEL was closed meanwhile.
    static engine::Routine ModuleStart(std::shared_ptr<ManagerContorBase<>> model,
                                       ModelLoadBackCall BackCall, Args _Agr);

private:
    void Launch(const std::string& name, std::shared_ptr<ManagerContorBase<>> module,
                ModelLoadBackCall BackCall, const Args& agr);
    void Shut(const std::string& name);

    // Closed modules stay alive: their class's Instance() keeps pointing at them.
    std::vector<std::shared_ptr<ManagerContorBase<>>> retired_;
};

} // namespace ormek
