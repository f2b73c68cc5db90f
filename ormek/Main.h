#pragma once
// The framework's entry component. When the engine creates it (from the boot scene, with its
// two editor settings), it copies its settings into AppConfig (SetConfig) and starts the
// application (StartApp, which the game's entry component overrides). Its object is kept
// across scene loads: the entry lives for the life of the process.
#include "engine/core/Component.h"
#include "ormek/AppConfig.h"

namespace engine {
class PrefabArchive;
}

namespace ormek {

class Main : public engine::Behaviour {
public:
    // Editor settings, stored in the boot scene as "IsOpenVersionCheck" and "AppResModel".
    bool IsOpenVersionCheck = false;
    ::ormek::AppResModel AppResModel = ::ormek::AppResModel::debug;

    // AppConfig takes both settings; the target platform becomes Android.
    virtual void SetConfig();
    virtual void StartApp() {}

    void Awake() override;
    void Serialize(engine::PrefabArchive& archive) override;
};

} // namespace ormek
