// LuaHelpTools, UI widgets, the event module, the language module and zip tools for scripts.
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/ModelBase.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"
#include "ormek/Modules/EventModule/EventModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/LuaManagerModule/LuaArgs.h"
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"
#include "ormek/Modules/LuaManagerModule/LuaBindings.h"
#include "ormek/Modules/LuaManagerModule/LuaHelpTools.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/LuaManagerModule/LuaValues.h"

namespace ormek {

namespace {

using engine::GameObject;
using engine::Object;
using engine::Transform;
using H = LuaHelpTools;

// Native functions are bound directly where their signature already suits a script. A lambda
// stands in where an object may be missing, where an overload has to be chosen, or where the
// result needs wrapping.
void BindHelpTools(lua::State* L) {
    // The fields are read-only because a handler gets a copy made by LuaEventData::From; writing
    // to it would not reach the engine's event.
    lua::Class<LuaEventData>(L, "ormek.LuaEventData")
        .ReadOnly("isPointer", &LuaEventData::isPointer)
        .ReadOnly("pointerId", &LuaEventData::pointerId)
        .ReadOnly("position", &LuaEventData::position)
        .ReadOnly("delta", &LuaEventData::delta)
        .ReadOnly("button", &LuaEventData::button);
    // Registered without members: a script gets such an object from UnzipFile and hands it to
    // StartCoroutine or to ormek.Coroutines.Start.
    lua::Class<engine::Routine>(L, "Routine");

    // GetOrAddComponent and AddChild need lambdas because several native overloads share those
    // names, and a plain function pointer would be ambiguous.
    lua::Namespace(L, "LuaHelpTools")
        .Function("GetManager_ManagerModel", &H::GetManager_ManagerModel)
        .Function("GetLuaManagerModule", &H::GetLuaManagerModule)
        .Function("LoadAppAssetInfo", &H::LoadAppAssetInfo)
        .Function("LoadModuleAssetInfo", &H::LoadModuleAssetInfo)
        .Function("GetOrAddComponent",
                  [](Object* child, std::string type) { return H::GetOrAddComponent(child, type); })
        .Function("SetPositionX", &H::SetPositionX)
        .Function("SetPositionY", &H::SetPositionY)
        .Function("SetPositionZ", &H::SetPositionZ)
        .Function("SetLocalPositionX", &H::SetLocalPositionX)
        .Function("SetLocalPositionY", &H::SetLocalPositionY)
        .Function("SetLocalPositionZ", &H::SetLocalPositionZ)
        .Function("GetPositionX", &H::GetPositionX)
        .Function("GetPositionY", &H::GetPositionY)
        .Function("GetPositionZ", &H::GetPositionZ)
        // A missing object is the function's own error line, not a Lua error.
        .Function("SetPosition", [](lua::Nullable<Object> o, float x, float y,
                                    float z) { H::SetPosition(o.get(), x, y, z); })
        .Function("SetLocalPosition", [](lua::Nullable<Object> o, float x, float y,
                                         float z) { H::SetLocalPosition(o.get(), x, y, z); })
        .Function("SetGameObjectPos", &H::SetGameObjectPos)
        .Function("SetGameObjectSize", &H::SetGameObjectSize)
        .Function("SetGameObjectRotation", &H::SetGameObjectRotation)
        .Function("SetGameObjectRotate", &H::SetGameObjectRotate)
        .Function("SetWorldTransfrom", &H::SetWorldTransfrom)
        .Function("SetTransfrom", &H::SetTransfrom)
        .Function("ResetTr", &H::ResetTr)
        .Function("GetTransform", [](lua::Nullable<Object> o) { return H::GetTransform(o.get()); })
        .Function("ToScreenPoint", &H::ToScreenPoint)
        .Function("ToViewPortPoint", &H::ToViewPortPoint)
        .Function("SortSpiblingByZ", &H::SortSpiblingByZ)
        .Function("AddChildSiblingByZ", &H::AddChildSiblingByZ)
        .Function("SetParentSiblingByZ", &H::SetParentSiblingByZ)
        .Function("AddRectChild", &H::AddRectChild)
        .Function("AddChild",
                  [](Object* parent, lua::Raw raw) -> GameObject* {
                      // Index 2 is the second script argument. A string picks the overload that
                      // creates a new child with that name; other values are read as an existing
                      // GameObject to move. So AddChild(p, "icon") makes an object called icon
                      // under p, while AddChild(p, go) puts go itself there.
                      if (lua::TypeAt(raw.L, 2) == lua::Type::String)
                          return H::AddChild(parent, lua::CheckString(raw.L, 2));
                      return H::AddChild(parent, lua::ToObject<GameObject>(raw.L, 2, false));
                  })
        .Function("AddChildPrefab", &H::AddChildPrefab)
        .Function("CreateToParnt",
                  [](Object* o, std::string name, lua::Nullable<Transform> parent) {
                      // Without a parent the copy is still made, but it is then neither renamed
                      // nor reset.
                      return H::CreateToParnt(o, name, parent.get());
                  })
        .Function("RemoveAllChild", &H::RemoveAllChild)
        .Function("RemoveAllChildExcept", &H::RemoveAllChildExcept)
        .Function("FindChildDeepSearch", &H::FindChildDeepSearch)
        .Function("Find", &H::Find)
        .Function("OnSubmit", &H::OnSubmit)
        .Function("AddClick", &H::AddClick)
        .Function("AddEvent", &H::AddEvent)
        .Function("SetOnClick", &H::SetOnClick)
        .Function("Set3DOnClick", &H::Set3DOnClick)
        .Function("SetOneClick", &H::SetOneClick)
        .Function("SetOnDoubleClick", &H::SetOnDoubleClick)
        .Function("SetOnHover", &H::SetOnHover)
        .Function("SetOnPress", &H::SetOnPress)
        .Function("SetOnDragStart", &H::SetOnDragStart)
        .Function("SetOnDragEnd", &H::SetOnDragEnd)
        .Function("SetOnDarg", &H::SetOnDarg)
        .Function("SetLongPress", &H::SetLongPress)
        .Function("UnzipFile", [](lua::Bytes bytes, std::string out, std::string password,
                                  lua::LuaFunction fun) {
            // The routine goes on the heap under shared ownership, so the script can keep it as an
            // object and start it later. The arguments arrive by value and are moved on, which
            // spares another copy of a possibly large archive.
            return std::make_shared<engine::Routine>(H::UnzipFile(
                std::move(bytes), std::move(out), std::move(password), std::move(fun)));
        });

    // Routines made by scripts run as a module's task.
    lua::Class<CoroutineTask>(L, "ormek.CoroutineTask")
        .Method("Running", &CoroutineTask::Running)
        .Method("Stop", &CoroutineTask::Stop);
    // This reopens the class that BindModules registered at priority 2, adding one method to those
    // already there.
    lua::Class<ModelBase>(L, "ormek.ModelBase")
        .Method("StartCoroutine", [](ModelBase& m, engine::Routine& routine) {
            // The routine is moved out of the script's object, so one object serves for one start.
            // The result goes back to the script, which can follow or stop the task with it.
            return m.StartCoroutine(std::move(routine));
        });
    lua::Namespace(L, "ormek.Coroutines").Function("Start", [](engine::Routine& routine) {
        // Without a module: the root manager's scene object hosts it.
        auto* root = Manager_ManagerModel::Instance();
        // The routine is moved out here too. Unlike the ModelBase method this returns nothing, so
        // a script that wants to stop the work later should start it through a module.
        root->StartCoroutine(std::move(routine));
    });
}

// Properties read the widget's field directly but write through its setter, so the setter's own
// work is not bypassed. The Add methods on GameObject call AddComponent without looking for an
// existing widget; a script that may run twice should ask with the matching Get method first,
// which gives null when there is none.
void BindWidgets(lua::State* L) {
    lua::Class<engine::RectTransform>(L, "RectTransform").Base<Transform>();
    lua::Class<engine::Text>(L, "Text").Base<engine::Behaviour>().Property(
        "text", &engine::Text::text, &engine::Text::SetText);
    lua::Class<engine::Button>(L, "Button")
        .Base<engine::Behaviour>()
        // Raises the click as a press would (tutorials, scripted flows).
        .Method("Press", [](engine::Button& b) { b.onClick.Invoke(); });
    lua::Class<engine::Toggle>(L, "Toggle")
        .Base<engine::Behaviour>()
        .Property("isOn", &engine::Toggle::isOn, &engine::Toggle::SetIsOn);
    lua::Class<engine::InputField>(L, "InputField")
        .Base<engine::Behaviour>()
        .Property("text", &engine::InputField::text,
                  [](engine::InputField& f, std::string t) { f.SetText(t); });
    // Widgets by kind on a scene object.
    lua::Class<GameObject>(L, "GameObject")
        .Method("GetText", [](GameObject& g) { return g.GetComponent<engine::Text>(); })
        .Method("GetButton", [](GameObject& g) { return g.GetComponent<engine::Button>(); })
        .Method("GetToggle", [](GameObject& g) { return g.GetComponent<engine::Toggle>(); })
        .Method("GetInputField", [](GameObject& g) { return g.GetComponent<engine::InputField>(); })
        .Method("AddButton", [](GameObject& g) { return g.AddComponent<engine::Button>(); })
        .Method("AddToggle", [](GameObject& g) { return g.AddComponent<engine::Toggle>(); })
        .Method("AddText", [](GameObject& g) { return g.AddComponent<engine::Text>(); })
        .Method("AddInputField",
                [](GameObject& g) { return g.AddComponent<engine::InputField>(); });
}

// Lua listeners of the event module, by the handle given to the script.
std::map<double, std::pair<std::string, EventDelegate2>>& EventHandles() {
    // Created on first use and shared by Add and Remove below. The event id and the delegate are
    // kept together because the event module needs both to find the listener again.
    static std::map<double, std::pair<std::string, EventDelegate2>> handles;
    return handles;
}

// The functions look up their module at the time of the call and hold no pointer to it, so the
// bindings can be made whether or not the module runs. Each one copes with a missing module: Add
// returns 0, GetStatement returns its key, and ShowTips, ShowBox and OnTrigger do nothing.
void BindServices(lua::State* L) {
    lua::Namespace(L, "ormek.EventModule")
        // The handle to remove the listener with; FN gets the event's values spread.
        .Function("Add",
                  [](std::string eid, lua::LuaFunction fn) -> double {
                      auto* events = EventModule::Instance();
                      // 0 means that nothing was added; real handles start at 1.
                      if (!events || !fn) return 0;
                      static double next = 0;
                      // The same delegate goes to the event module and into the map, since Remove
                      // later passes the stored one back to identify the listener.
                      EventDelegate2 d([fn](const EventArg& a) { CallSpread(fn, a.Args()); });
                      events->Add(eid, d);
                      // The counter is raised before use, so the first handle is 1 and the second
                      // 2. It is not lowered on removal, so an old handle can't come to mean a
                      // newer listener.
                      EventHandles()[++next] = {eid, d};
                      return next;
                  })
        .Function("Remove",
                  [](double handle) {
                      auto it = EventHandles().find(handle);
                      // An unknown handle, such as the 0 of a failed Add or one already removed,
                      // changes nothing and gives false.
                      if (it == EventHandles().end()) return false;
                      // With no event module there is nothing to unhook, yet the entry is still
                      // dropped and the result is true. The entry's id and delegate are read here,
                      // so the erase has to come after.
                      if (auto* events = EventModule::InstanceOrNull())
                          events->Remove(it->second.first, it->second.second);
                      EventHandles().erase(it);
                      return true;
                  })
        .Function("OnTrigger", [](std::string eid, std::optional<Args> args) {
            // A script may leave args out; the event is then raised with an empty Args.
            if (auto* events = EventModule::Instance())
                events->OnTrigger(eid, EventArg(args.value_or(Args{})));
        });
    lua::Namespace(L, "ormek.CommonModule")
        .Function("ShowTips",
                  [](std::string message, float time) {
                      if (auto* common = CommonModule::Instance()) common->ShowTips(message, time);
                  })
        .Function("ShowBox",
                  [](std::string msg, lua::LuaFunction confirm, lua::LuaFunction cancel) {
                      auto* common = CommonModule::Instance();
                      if (!common) return;
                      // A function left out by the script leaves its std::function empty, so
                      // ShowBox can see that no handler was given, which a lambda around an empty
                      // function would hide.
                      std::function<void()> ok, no;
                      if (confirm) ok = [confirm] { confirm.Call(); };
                      if (cancel) no = [cancel] { cancel.Call(); };
                      common->ShowBox(msg, ok, no);
                  });
    lua::Namespace(L, "ormek.LanguageModule")
        .Function("GetStatement",
                  [](std::string key) {
                      auto* language = LanguageModule::Instance();
                      // Without a language module the key doubles as the text: GetStatement("ok")
                      // gives "ok", so a script has something to show either way.
                      return language ? language->GetStatement(key) : key;
                  })
        .Function("IsRunning", [] { return LanguageModule::InstanceOrNull() != nullptr; });
}

} // namespace

// Priority 3 places these parts after the class registrations of priority 2, which BindHelpTools
// builds on when it extends ModelBase. Among themselves the three run in the order added here.
void AddHelpToolsLuaBindings() {
    LuaBinder::Add(3, BindHelpTools);
    LuaBinder::Add(3, BindWidgets);
    LuaBinder::Add(3, BindServices);
}

} // namespace ormek
