/*
 * Pairs each native lifecycle step with a function of the module's Lua table, found by name
 * through the LuaManagerModule host. Construct does its work once, before the native and script
 * loads; LoadEnd may be asked several times, because components call it too. Components that
 * scripts add are also kept in typed fields, which the sprite and texture loaders need. The two
 * variants at the end cache a per-frame function in OnConstructed and drop it in ReleaseLua.
 */
#include "ormek/Modules/LuaManagerModule/LuaModelControlBase.h"

#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Asset.h"
#include "engine/core/Debug.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Module_SoundComp.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/LuaManagerModule/LuaArgs.h"
#include "ormek/Modules/LuaManagerModule/LuaCompFactory.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"

namespace ormek {

LuaModelControlBase<void>::LuaModelControlBase(std::string moduleName) {
    ModuleName = std::move(moduleName);
}

LuaModelControlBase<void>::~LuaModelControlBase() = default;

std::shared_ptr<LuaModelControlBase<>>
LuaModelControlBase<void>::Create(const std::string& moduleName) {
    // Two steps, because Construct calls shared_from_this, which throws until a shared_ptr owns
    // the object. The constructor could not do this work.
    auto module = std::make_shared<LuaModelControlBase<>>(moduleName);
    module->Construct();
    return module;
}

void LuaModelControlBase<void>::Construct() {
    if (constructed_) return;
    // Set before any work, so a missing host or a throwing "Main" is not tried again when Load
    // calls Construct a second time.
    constructed_ = true;
    auto* host = LuaManagerModule::InstanceOrNull();
    if (!host) {
        engine::Debug::LogError("LuaManagerModule No Load:" + ModuleName);
        return;
    }
    host->AddScriptModule(shared_from_this());
    host->DoFile(ModuleName, "Main");
    // Looked up after "Main" has run, since that script can define the table. .New is optional and
    // receives the module as a ManagerContorBase pointer.
    if (auto New = TableFunction("New")) New.Call(static_cast<ManagerContorBase<>*>(this));
    OnConstructed();
}

lua::LuaFunction LuaModelControlBase<void>::TableFunction(const char* name) const {
    auto* host = LuaManagerModule::InstanceOrNull();
    if (!host) return {};
    // Module "Shop" and name "Load" give "Shop.Load". Without a host the result is empty, so
    // callers test it before the call.
    return host->FindFunction(ModuleName + "." + name);
}

void LuaModelControlBase<void>::Load(const Args& agr) {
    // Covers a module that was made but not yet constructed; otherwise it returns at once.
    Construct();
    ManagerContorBase<>::Load(agr);
    CallSpread(TableFunction("Load"), agr);
    // The components may all have ended while the framework load ran, before the script's
    // .Load could make its table ready: ask again now.
    LoadEnd();
}

bool LuaModelControlBase<void>::LoadEnd() {
    auto fn = TableFunction("LoadEnd");
    // The script is asked first, and the base check runs only after it agrees. Components can
    // trigger this before .Load has run, so .LoadEnd must cope with being called early and
    // repeatedly.
    if (!fn || !fn.CallBool()) return false;
    return ManagerContorBase<>::LoadEnd();
}

void LuaModelControlBase<void>::Start(const Args& agr) {
    engine::Debug::Log("Lua Start:" + ModuleName);
    ManagerContorBase<>::Start(agr);
    CallSpread(TableFunction("Start"), agr);
}

void LuaModelControlBase<void>::Close() {
    // The script closes first, while the native side is still up. The references go last, because
    // .Close is itself reached through Lua.
    if (auto fn = TableFunction("Close")) fn.Call();
    ManagerContorBase<>::Close();
    ReleaseLua();
}

void LuaModelControlBase<void>::ReleaseLua() {
    // Overrides reset their own function references and then call this one. Running it twice does
    // no harm.
    LoadBackCall = nullptr;
}

std::shared_ptr<ModelCompBase<>> LuaModelControlBase<void>::AddComp(const std::string& nameSpace,
                                                                    const std::string& CPName,
                                                                    const Args& _Agr) {
    // "ormek" and "Module_TimerComp" give "ormek.Module_TimerComp"; with an empty namespace the
    // class name stands alone, without a leading dot.
    std::string full = nameSpace.empty() ? CPName : nameSpace + "." + CPName;
    auto comp = LuaCompFactory::Create(full);
    if (!comp) {
        engine::Debug::LogError("AddComp 没有组件 " + full);
        return nullptr;
    }
    // The standard forwarders of the module use these.
    if (auto t = std::dynamic_pointer_cast<Module_TimerComp>(comp)) TimerComp = t;
    if (auto c = std::dynamic_pointer_cast<Module_CoroutineComp>(comp)) CoroutineComp = c;
    if (auto r = std::dynamic_pointer_cast<Module_ResourceComp>(comp)) ResourceComp = r;
    if (auto s = std::dynamic_pointer_cast<Module_SoundComp>(comp)) SoundComp = s;
    // Comes after the fields are set, because adding can also load and start the component, and
    // code run from there may already use them.
    ModelBase::AddComp(comp, _Agr);
    return comp;
}

void LuaModelControlBase<void>::LoadResourceComp() {
    // Keeps a resource component that is already there, so repeated calls add no second one.
    if (!ResourceComp) ResourceComp = ModelBase::AddComp<Module_ResourceComp>({});
}

std::shared_ptr<engine::Sprite>
LuaModelControlBase<void>::LoadSprite(const std::string& BundleOrPath,
                                      const std::string& AssetName) {
    // Needs LoadResourceComp, or an AddComp of that component, beforehand; otherwise the caller
    // gets a log entry and null.
    if (!ResourceComp) {
        engine::Debug::LogError("模块未加载 ResourceComp");
        return nullptr;
    }
    return ResourceComp->LoadAsset<engine::Sprite>(BundleOrPath, AssetName);
}

std::shared_ptr<engine::Texture2D>
LuaModelControlBase<void>::LoadTexture(const std::string& BundleOrPath,
                                       const std::string& AssetName) {
    if (!ResourceComp) {
        engine::Debug::LogError("模块未加载 ResourceComp");
        return nullptr;
    }
    return ResourceComp->LoadAsset<engine::Texture2D>(BundleOrPath, AssetName);
}

std::shared_ptr<engine::AudioClip>
LuaModelControlBase<void>::LoadAudioClip(const std::string& BundleName,
                                         const std::string& AssetName) {
    // Goes through LoadAsset, so this method does not test ResourceComp itself as LoadSprite does.
    return LoadAsset<engine::AudioClip>(BundleName, AssetName);
}

std::shared_ptr<engine::TextAsset>
LuaModelControlBase<void>::LoadTextAsset(const std::string& BundleName,
                                         const std::string& AssetName) {
    return LoadAsset<engine::TextAsset>(BundleName, AssetName);
}

void LuaUpdataModelControl::OnConstructed() {
    // Looked up once to spare a search by name in each frame. A different .Update assigned to the
    // table later is not noticed.
    LuaUpdate = TableFunction("Update");
}

void LuaUpdataModelControl::Update(float time) {
    // Empty when the table has no .Update or after ReleaseLua; the frame then passes without a
    // call.
    if (LuaUpdate) LuaUpdate.Call(time);
}

void LuaUpdataModelControl::ReleaseLua() {
    LuaUpdate.Reset();
    LuaModelControlBase<>::ReleaseLua();
}

void LuaFixedUpdateModelControl::OnConstructed() {
    LuaFixedUpdate = TableFunction("FixedUpdate");
}

void LuaFixedUpdateModelControl::FixedUpdate() {
    if (LuaFixedUpdate) LuaFixedUpdate.Call();
}

void LuaFixedUpdateModelControl::ReleaseLua() {
    // The reference must go before the Lua state closes; FixedUpdate then finds it empty and does
    // nothing.
    LuaFixedUpdate.Reset();
    LuaModelControlBase<>::ReleaseLua();
}

} // namespace ormek
