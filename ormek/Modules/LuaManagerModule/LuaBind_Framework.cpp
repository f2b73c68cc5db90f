// The module framework for scripts: modules and components through weak handles, the root
// manager, the script host and script modules.
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Asset.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/ModelBase.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/LuaManagerModule/LuaArgs.h"
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"
#include "ormek/Modules/LuaManagerModule/LuaBindings.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/LuaManagerModule/LuaModelControlBase.h"
#include "ormek/Modules/LuaManagerModule/LuaValues.h"

namespace ormek {

namespace {

// Object is registered elsewhere, so this part must run after the one that adds it. Within the
// function Asset likewise comes before the kinds built on it. No members are added here to Sprite,
// Texture2D and AudioClip; a script holds them as typed handles and passes them on to native
// calls.
void BindAssets(lua::State* L) {
    lua::Class<engine::Asset>(L, "Asset").Base<engine::Object>();
    lua::Class<engine::TextAsset>(L, "TextAsset")
        .Base<engine::Asset>()
        .Getter("text", [](engine::TextAsset& a) { return a.text; });
    lua::Class<engine::Sprite>(L, "Sprite").Base<engine::Asset>();
    lua::Class<engine::Texture2D>(L, "Texture2D").Base<engine::Asset>();
    lua::Class<engine::AudioClip>(L, "AudioClip").Base<engine::Asset>();
}

// Classes are declared from the base down (ModelBase, ManagerContorBase, LuaModelControlBase, then
// its two update variants), and a new class has to go below its base. The lambdas adapt native
// signatures to what a script can pass, for instance by turning absent optional arguments into
// defaults or enum values into numbers.
void BindModules(lua::State* L) {
    lua::Class<ModelCompBase<>>(L, "ormek.ModelCompBase")
        .Getter("State", [](ModelCompBase<>& c) { return int(c.State); })
        .Getter("MyModule", [](ModelCompBase<>& c) { return c.MyModule; })
        .Method("LoadEnd", &ModelCompBase<>::LoadEnd);

    // BindHelpTools opens this class again at priority 3 to add StartCoroutine, so the type and
    // the name have to stay the same in both places.
    lua::Class<ModelBase>(L, "ormek.ModelBase")
        .Getter("ModuleName", [](ModelBase& m) { return m.ModuleName; })
        .Getter("State", [](ModelBase& m) { return int(m.State); })
        .Method("LoadEnd", [](ModelBase& m) { return m.LoadEnd(); })
        .Method("VP",
                [](ModelBase& m, float start, lua::LuaFunction fn, std::optional<int> interval) {
                    // The script passes the function before the interval, while the native call
                    // takes the function last. VP(2, fn, 5) becomes m.VP(2, 5, callback), and
                    // VP(2, fn) picks the form without an interval. The lambda holds its own copy
                    // of fn, since the parameter is gone once this call returns.
                    if (interval) return m.VP(start, *interval, [fn] { fn.Call(); });
                    return m.VP(start, [fn] { fn.Call(); });
                })
        .Method("PlayMusic",
                [](ModelBase& m, std::string music, std::optional<bool> back) {
                    // An absent back counts as false. The script learns just whether the result
                    // was non-null; the pointer itself is not handed over.
                    return m.PlayMusic(music, back.value_or(false)) != nullptr;
                })
        .Method("CreateObj",
                [](ModelBase& m, std::string bundle, std::string path,
                   lua::Nullable<engine::Transform> parent) {
                    return m.CreateObj(bundle, path, parent.get());
                })
        .Method("LoadTextAsset", [](ModelBase& m, std::string bundle, std::string asset) {
            return m.LoadAsset<engine::TextAsset>(bundle, asset);
        });

    lua::Class<ManagerContorBase<>>(L, "ormek.ManagerContorBase").Base<ModelBase>();

    lua::Class<LuaModelControlBase<>>(L, "ormek.LuaModelControlBase")
        .Base<ManagerContorBase<>>()
        .Method("AddComp",
                [](LuaModelControlBase<>& m, std::string ns, std::string name,
                   std::optional<Args> agr) { return m.AddComp(ns, name, agr.value_or(Args{})); })
        .Method("LoadResourceComp", &LuaModelControlBase<>::LoadResourceComp)
        .Method("LoadSprite", &LuaModelControlBase<>::LoadSprite)
        .Method("LoadTexture", &LuaModelControlBase<>::LoadTexture)
        .Method("LoadAudioClip", &LuaModelControlBase<>::LoadAudioClip)
        .Method("LoadTextAsset", &LuaModelControlBase<>::LoadTextAsset);
    lua::Class<LuaUpdataModelControl>(L, "ormek.LuaUpdataModelControl")
        .Base<LuaModelControlBase<>>();
    lua::Class<LuaFixedUpdateModelControl>(L, "ormek.LuaFixedUpdateModelControl")
        .Base<LuaModelControlBase<>>();

    lua::Class<LuaManagerModule>(L, "ormek.LuaManagerModule")
        .Base<ManagerContorBase<>>()
        .Static("Instance", [] { return LuaManagerModule::InstanceOrNull(); })
        .Method("DoFile",
                [](LuaManagerModule& h, std::string a, std::optional<std::string> b) {
                    // A given b is forwarded even when it is an empty string. When it is absent
                    // the one-argument form is called, so the default stays the host's decision
                    // and is not repeated here.
                    if (b)
                        h.DoFile(a, *b);
                    else
                        h.DoFile(a);
                })
        .Method("StartLuaModule",
                [](LuaManagerModule& h, std::string name, lua::LuaFunction back,
                   std::optional<Args> obj) {
                    // An omitted obj reaches the host as an empty Args. The same holds for the two
                    // start methods below.
                    h.StartLuaModule(name, std::move(back), obj.value_or(Args{}));
                })
        .Method("StartLuaUpDataModule",
                [](LuaManagerModule& h, std::string name, lua::LuaFunction back,
                   std::optional<Args> obj) {
                    h.StartLuaUpDataModule(name, std::move(back), obj.value_or(Args{}));
                })
        .Method("StartCsModule",
                [](LuaManagerModule& h, std::string ns, std::string name, lua::LuaFunction back,
                   std::optional<Args> obj) {
                    h.StartCsModule(ns, name, std::move(back), obj.value_or(Args{}));
                })
        .Method("CloseModule", &LuaManagerModule::CloseModule)
        .Method("FindFile", &LuaManagerModule::FindFile)
        .Method("ReadFile", [](LuaManagerModule& h, std::string name) { return h.ReadFile(name); })
        .Method("ReadProtoFile",
                [](LuaManagerModule& h, std::string name) { return h.ReadProtoFile(name); });

    // Both lookups go through count and find, not operator[], which would insert an empty entry
    // for each unknown name a script asks about.
    lua::Class<Manager_ManagerModel>(L, "ormek.Manager_ManagerModel")
        .Base<engine::Behaviour>()
        .Static("Instance", [] { return Manager_ManagerModel::Instance(); })
        .Method("HasModule",
                [](Manager_ManagerModel& r, std::string name) { return r.Modules.count(name) > 0; })
        .Method("GetModule", [](Manager_ManagerModel& r, std::string name) -> ManagerContorBase<>* {
            // An unknown name gives null. For a known one the pointer is lent: ownership stays
            // with the smart pointer in Modules.
            auto it = r.Modules.find(name);
            return it == r.Modules.end() ? nullptr : it->second.get();
        });
}

} // namespace

// Both parts share priority 2, so they run in the order added here, assets before modules. They
// have to stay below priority 3, where BindHelpTools extends ModelBase.
void AddFrameworkLuaBindings() {
    LuaBinder::Add(2, BindAssets);
    LuaBinder::Add(2, BindModules);
}

} // namespace ormek
