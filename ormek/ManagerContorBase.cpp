#include "ormek/ManagerContorBase.h"

#include "engine/core/Debug.h"

namespace ormek {

// The callback is stored first because the module's Load may reach LoadEnd before it returns.
void ManagerContorBase<void>::Load(ModelLoadBackCall _LoadBackCall, const Args& _Agr) {
    LoadBackCall = std::move(_LoadBackCall);
    Load(_Agr);
}

bool ManagerContorBase<void>::LoadEnd() {
    if (!ModelBase::LoadEnd()) return false;
    if (LoadBackCall) {
        // Moved out and cleared before the call, so a callback that starts another load does not
        // have its new callback wiped.
        ModelLoadBackCall callback = std::move(LoadBackCall);
        LoadBackCall = nullptr;
        callback(this);
    }
    return true;
}

void LogNoInstance(const std::string& moduleName) {
    engine::Debug::LogError("This Model No LoadEnd:" + moduleName);
}

} // namespace ormek
