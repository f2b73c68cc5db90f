#pragma once
// The cloud services: checks that the cloud SDK can run, then carries the analytics,
// authentication and database components. Until the check has come back Available the module
// has none of them, and it never finishes loading when the check fails; callers test the
// component they need for null before using it.
#include <memory>

#include "ormek/ManagerContorBase.h"
#include "sdk/firebase/FirebaseApp.h"

namespace ormek {

class Firebase_Analytics_Comp;
class Firebase_Auth_Comp;
class Firebase_Database_Comp;

class FirebaseModule : public ManagerContorBase<FirebaseModule> {
public:
    std::shared_ptr<Firebase_Analytics_Comp> Analytics_Comp;
    std::shared_ptr<Firebase_Auth_Comp> Auth_Comp;
    std::shared_ptr<Firebase_Database_Comp> Database_Comp;

    using ManagerContorBase<FirebaseModule>::Load;
    // Starts the dependency check; its result arrives on the main loop. AGRS goes to the
    // standard load once the components are added.
    void Load(const Args& agrs) override;

    // The result of the dependency check; UnavailableOther until it has come back.
    firebase::DependencyStatus DependencyStatus() const { return dependencyStatus; }

private:
    void OnDependencyCheck(firebase::DependencyStatus status, const Args& agrs);
    firebase::DependencyStatus dependencyStatus = firebase::DependencyStatus::UnavailableOther;
};

} // namespace ormek
