#pragma once
// The database of the cloud services: the SDK's database objects. The game reads and writes
// through the references of DefaultInstance() ("users/<id>", "ranking").
#include <string>

#include "ormek/ModelCompBase.h"
#include "sdk/firebase/FirebaseDatabase.h"

namespace ormek {

class FirebaseModule;
extern template class ModelCompBase<FirebaseModule>;

class Firebase_Database_Comp : public ModelCompBase<FirebaseModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;

    // The default database of the default app.
    firebase::database::FirebaseDatabase* DefaultInstance() const;
    firebase::database::FirebaseDatabase* GetInstance(firebase::FirebaseApp* app) const;
    firebase::database::FirebaseDatabase* GetInstance(const std::string& url) const;
    firebase::database::FirebaseDatabase* GetInstance(firebase::FirebaseApp* app,
                                                      const std::string& url) const;
};

} // namespace ormek
