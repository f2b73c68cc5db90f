/*
 * Hands out the SDK's database objects: the default one, or one chosen by app, by URL or by both.
 * Nothing is cached here; each call asks the SDK again and returns its pointer as it is. Load has
 * no database work to do, so it reports the end of loading at once.
 */
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"

#include "ormek/Modules/FirebaseModule/FirebaseModule.h"

namespace ormek {

using firebase::database::FirebaseDatabase;

void Firebase_Database_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<FirebaseModule>::Load(module, {});
    LoadEnd();
}

FirebaseDatabase* Firebase_Database_Comp::DefaultInstance() const {
    return FirebaseDatabase::DefaultInstance();
}

FirebaseDatabase* Firebase_Database_Comp::GetInstance(firebase::FirebaseApp* app) const {
    return FirebaseDatabase::GetInstance(app);
}

FirebaseDatabase* Firebase_Database_Comp::GetInstance(const std::string& url) const {
    return FirebaseDatabase::GetInstance(url);
}

FirebaseDatabase* Firebase_Database_Comp::GetInstance(firebase::FirebaseApp* app,
                                                      const std::string& url) const {
    return FirebaseDatabase::GetInstance(app, url);
}

} // namespace ormek
