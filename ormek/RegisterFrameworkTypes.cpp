/*
 * Fills the registries that let the framework create things from names: modules, prefab
 * components, table types and the script host's bindings. RegisterFrameworkTypes is the entry
 * point and runs the engine's registration first, then the four helpers here, once per process.
 * The helpers keep no state of their own; what they add goes into registries defined elsewhere. A
 * type left out of its list still compiles, but is not found by name unless something else
 * registers it.
 */
#include "ormek/RegisterFrameworkTypes.h"

#include "engine/RegisterEngineTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/Modules/ActorModule/ActorDataBase.h"
#include "ormek/Modules/ActorModule/ActorModule.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/EntitySys/EntityCar.h"
#include "ormek/Modules/EntitySys/EntityCarParts.h"
#include "ormek/Modules/EntitySys/EntityMovementComp.h"
#include "ormek/Modules/EventModule/EventModule.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"
#include "ormek/Modules/LanguageModule/Language.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/LanguageModule/LanguageTable.h"
#include "ormek/Modules/LuaManagerModule/LuaBindings.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/LuaServiceModule/LuaBind_LuaServiceModule.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModule.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/SceneModule/SceneModule.h"
#include "ormek/Modules/SceneModule/SceneTableDataBase.h"
#include "ormek/Modules/ServiceModule/ServiceModule.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "ormek/Modules/UmengModule/UmengModule.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"
#include "ormek/data/TableTypeRegistry.h"
#include "ormek/ui/BaseImage.h"
#include "ormek/ui/ButtonScale.h"
#include "ormek/ui/CircleImage.h"
#include "ormek/ui/ObjDefaultValue.h"
#include "ormek/ui/TextGradient.h"
#include "ormek/ui/TextGradientList.h"
#include "ormek/ui/UGUIEventListener.h"
#include "ormek/ui/UGUISpriteAnimation.h"
#include "ormek/ui/UGUIToggleColor.h"
#include "ormek/ui/test_uv.h"

namespace ormek {

namespace {

// Module classes, started by name through Manager_ManagerModel.
void RegisterModules() {
    // Register gets the class alone, with no text, so the key comes from the type itself (its
    // short name, such as "ActorModule"). Renaming a class therefore also changes the name it is
    // started by, and whatever names it has to follow.
    ModuleRegistry::Register<ActorModule>();
    ModuleRegistry::Register<AdmobModule>();
    ModuleRegistry::Register<CommonModule>();
    ModuleRegistry::Register<CoroutineModule>();
    ModuleRegistry::Register<EventModule>();
    ModuleRegistry::Register<FirebaseModule>();
    ModuleRegistry::Register<GoogleSignInModule>();
    ModuleRegistry::Register<LanguageModule>();
    ModuleRegistry::Register<LuaManagerModule>();
    ModuleRegistry::Register<ResourceModule>();
    ModuleRegistry::Register<SceneModule>();
    ModuleRegistry::Register<ServiceModule>();
    ModuleRegistry::Register<SkillModule>();
    ModuleRegistry::Register<SoundModule>();
    ModuleRegistry::Register<TimerModule>();
    ModuleRegistry::Register<UmengModule>();
    ModuleRegistry::Register<VersionManagerModule>();
    ModuleRegistry::Register<ViewManagerModule>();
    ModuleRegistry::Register<WebServiceModule>();
    // This module is registered through a function of its own, so a change to how it registers
    // belongs there and not in this list.
    RegisterLuaServiceModule();
}

// Behaviours that prefabs name.
void RegisterComponents() {
    // Here the name is a literal, separate from the class. Prefabs refer to a component by this
    // text, so the class can be renamed freely, but changing the literal would leave existing
    // prefabs naming something that is not registered.
    engine::ComponentRegistry::Register<Manager_ManagerModel>("Manager_ManagerModel");
    engine::ComponentRegistry::Register<EntityCar>("EntityCar");
    engine::ComponentRegistry::Register<EntityCarAttributeComp>("EntityCarAttributeComp");
    engine::ComponentRegistry::Register<EntityInputComp>("EntityInputComp");
    engine::ComponentRegistry::Register<EntityMovementComp>("EntityMovementComp");
    engine::ComponentRegistry::Register<Language>("Language");
    engine::ComponentRegistry::Register<BaseImage>("BaseImage");
    engine::ComponentRegistry::Register<ButtonScale>("ButtonScale");
    engine::ComponentRegistry::Register<CircleImage>("CircleImage");
    engine::ComponentRegistry::Register<ObjDefaultValue>("ObjDefaultValue");
    engine::ComponentRegistry::Register<TextGradient>("TextGradient");
    engine::ComponentRegistry::Register<TextGradientList>("TextGradientList");
    engine::ComponentRegistry::Register<UGUIEventListener>("UGUIEventListener");
    engine::ComponentRegistry::Register<UGUISpriteAnimation>("UGUISpriteAnimation");
    engine::ComponentRegistry::Register<UGUIToggleColor>("UGUIToggleColor");
    engine::ComponentRegistry::Register<test_uv>("test_uv");
}

// Table types the framework's modules read from their bundles.
void RegisterTables() {
    RegisterTableType<LanguageTable>("LanguageTable");
    RegisterTableType<SceneTableDataBase>("SceneTableDataBase");
    // This template and the next are registered as instances over their base record types, under a
    // plain name. ShortTypeName would keep the template argument in the text, so the literal is
    // what gives just "SkillTableDataBase".
    RegisterTableType<SkillTableDataBase<SkillDataBase>>("SkillTableDataBase");
    RegisterTableType<ActorTableDataBase<ActorDataBase>>("ActorTableDataBase");
}

// Script host bindings, in the order Bind runs parts of equal priority.
void RegisterLuaBindings() {
    AddEngineLuaBindings();
    AddFrameworkLuaBindings();
    AddHelpToolsLuaBindings();
    AddLuaServiceModuleLuaBindings();
}

} // namespace

void RegisterFrameworkTypes() {
    // The initialiser of a local static runs on the first call, and other threads calling
    // meanwhile wait until it has finished. If a step throws, done stays uninitialised and the
    // next call starts again from the first step. No step may call RegisterFrameworkTypes itself,
    // since re-entering the initialiser is undefined behaviour.
    static const bool done = [] {
        engine::RegisterEngineTypes();
        RegisterModules();
        RegisterComponents();
        RegisterTables();
        RegisterLuaBindings();
        // The value carries no meaning; the lambda returns something so that there is a variable
        // to initialise.
        return true;
    }();
    (void)done;
}

} // namespace ormek
