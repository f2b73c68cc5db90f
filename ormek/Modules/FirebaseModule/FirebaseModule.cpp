/*
 * Brings up the Firebase services in two stages: an asynchronous dependency check, then, on the
 * main thread and only if the result is Available, the creation of the three components followed
 * by the standard load. Any other result is logged and leaves the component pointers null.
 */
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/FirebaseModule/Firebase_Analytics_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"

namespace ormek {

template class ModelCompBase<FirebaseModule>;

void FirebaseModule::Load(const Args& agrs) {
    // The module may be closed before the check comes back; the continuation then finds it gone.
    std::weak_ptr<ModelBase> weak = weak_from_this();
    firebase::FirebaseApp::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        [weak, agrs](engine::Task<firebase::DependencyStatus> task) {
            // The locked pointer keeps the module alive until OnDependencyCheck returns.
            auto self = std::dynamic_pointer_cast<FirebaseModule>(weak.lock());
            if (!self) return;
            // A task that failed or was cancelled has no result to read, so it counts as
            // UnavailableOther.
            firebase::DependencyStatus status = task.IsCompletedSuccessfully()
                                                    ? task.Result()
                                                    : firebase::DependencyStatus::UnavailableOther;
            self->OnDependencyCheck(status, agrs);
        });
}

void FirebaseModule::OnDependencyCheck(firebase::DependencyStatus status, const Args& agrs) {
    dependencyStatus = status;
    if (dependencyStatus != firebase::DependencyStatus::Available) {
        engine::Debug::Log(std::string("Could not resolve all Firebase dependencies: ") +
                           firebase::DependencyStatusName(dependencyStatus));
        return;
    }
    Analytics_Comp = AddComp<Firebase_Analytics_Comp>({});
    Auth_Comp = AddComp<Firebase_Auth_Comp>({});
    Database_Comp = AddComp<Firebase_Database_Comp>({});
    // The qualified call is needed: a plain Load(agrs) would reach the override and start the
    // check again.
    ManagerContorBase<FirebaseModule>::Load(agrs);
}

} // namespace ormek
