/*
 * Turns the engine's Awake into the start of the application. The settings are copied before
 * StartApp, so start-up code already reads the configured values.
 */
#include "ormek/Main.h"

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace ormek {

void Main::SetConfig() {
    AppConfig::IsOpenVersionCheck = IsOpenVersionCheck;
    AppConfig::AppResModel = AppResModel;
    AppConfig::TargetPlatform = AppPlatform::Android;
}

void Main::Awake() {
    engine::Scene::KeepAcrossLoads(gameObject());
    SetConfig();
    StartApp();
}

// These names are the keys in the stored scene.
void Main::Serialize(engine::PrefabArchive& archive) {
    engine::Behaviour::Serialize(archive);
    archive.Field("IsOpenVersionCheck", IsOpenVersionCheck);
    archive.Field("AppResModel", AppResModel);
}

} // namespace ormek
