/*
 * Implements the helpers that scripts call to move, create, find and remove scene objects and to
 * attach Lua callbacks to widgets. Most entry points take a general engine object and first
 * resolve it to its GameObject or Transform, so a script may pass either an object or one of its
 * components. Callbacks are wrapped in native handlers that turn engine events into LuaEventData
 * before the Lua function is called. How a missing object is treated differs by function: some
 * log, some return null or do nothing, and some throw LuaError.
 */
#include "ormek/Modules/LuaManagerModule/LuaHelpTools.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/FileTools/ZipTools.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/LuaManagerModule/LuaValues.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/ui/UGUIEventListener.h"
#include "sdk/lua/LuaError.h"

namespace ormek {

using engine::GameObject;
using engine::Transform;

// Copies the values out, so a script can keep the result after the event is over. Data that is
// null or not a pointer event leaves the fields at their defaults, so a script should test
// isPointer before it relies on position or button.
LuaEventData LuaEventData::From(const engine::BaseEventData* data) {
    LuaEventData d;
    if (auto* p = dynamic_cast<const engine::PointerEventData*>(data)) {
        d.isPointer = true;
        d.pointerId = p->pointerId;
        d.position = p->position;
        d.delta = p->delta;
        d.button = int(p->button);
    }
    return d;
}

// A null obj fails both casts and gives null, as does an object that is neither kind, such as an
// asset. Callers therefore need a single check on the result.
GameObject* LuaHelpTools::GameObjectOf(engine::Object* obj) {
    if (auto* go = dynamic_cast<GameObject*>(obj)) return go;
    if (auto* c = dynamic_cast<engine::Component*>(obj)) return c->gameObject();
    return nullptr;
}

namespace {

Transform* TransformOf(engine::Object* obj) {
    GameObject* go = LuaHelpTools::GameObjectOf(obj);
    return go ? go->transform() : nullptr;
}

// The object at child path TARGET under OBJ, or OBJ itself for an empty path.
GameObject* AtPath(engine::Object* obj, const std::string& target) {
    Transform* t = TransformOf(obj);
    if (!t) return nullptr;
    // An empty path means the object itself, which lets AddClick and AddEvent work on the target
    // directly. The public Find has no such case and passes the path on as it is.
    if (target.empty()) return t->gameObject();
    Transform* found = t->Find(target);
    return found ? found->gameObject() : nullptr;
}

UGUIEventListener* ListenerOf(engine::Object* obj) {
    GameObject* go = LuaHelpTools::GameObjectOf(obj);
    return go ? UGUIEventListener::Get(go) : nullptr;
}

void LogNullObj() {
    engine::Debug::LogError("null obj!");
}

// The listener's void-kind handler calling CALLBACK with (obj, event data, raiser, args).
VoidDelegate VoidHandler(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    // An empty callback yields an empty delegate. Assigned to the listener, it clears the slot, so
    // a script removes its handler by setting nil.
    if (!callback) return {};
    // The handler can outlive obj, so it keeps a Ref and not the raw pointer.
    engine::Ref<engine::Object> self(obj);
    // The listener's own Args parameter is left unnamed and unused; the script gets the args value
    // it gave at registration.
    return [self, callback, args](engine::BaseEventData* e, GameObject* raiser, const Args&) {
        callback.Call(self, LuaEventData::From(e), raiser, args);
    };
}

// passState decides whether the bool reaches the script. Hover and press get (obj, data, raiser,
// state, args); long press gets (obj, data, raiser, args), the same shape as the click handlers.
// Changing the flag for one of them moves args to another position in existing scripts.
BoolDelegate BoolHandler(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args,
                         bool passState) {
    if (!callback) return {};
    engine::Ref<engine::Object> self(obj);
    return [self, callback, args, passState](engine::BaseEventData* e, GameObject* raiser,
                                             bool state, const Args&) {
        if (passState)
            callback.Call(self, LuaEventData::From(e), raiser, state, args);
        else
            callback.Call(self, LuaEventData::From(e), raiser, args);
    };
}

} // namespace

Manager_ManagerModel* LuaHelpTools::GetManager_ManagerModel() {
    return Manager_ManagerModel::Instance();
}

LuaManagerModule* LuaHelpTools::GetLuaManagerModule() {
    engine::Debug::Log("获取 LuaManagerModule");
    return LuaManagerModule::Instance();
}

void LuaHelpTools::LoadAppAssetInfo() {
    if (auto* res = ResourceModule::Instance()) res->LoadAppAssetInfo();
}

void LuaHelpTools::LoadModuleAssetInfo(const std::string& ModuleName) {
    if (auto* res = ResourceModule::Instance()) res->LoadModuleAssetInfo(ModuleName);
}

// Looks for a component whose registered name equals typeName exactly and returns the first one
// found; a new one is made when there is none. Calling it twice with the same name therefore gives
// the same component. A missing object or an unknown type name logs a warning and gives null.
engine::Component* LuaHelpTools::GetOrAddComponent(engine::Object* child,
                                                   const std::string& typeName) {
    GameObject* go = GameObjectOf(child);
    if (!go) {
        engine::Debug::LogWarning("GetOrAddComponent=no scene object");
        return nullptr;
    }
    for (auto& c : go->components()) {
        const std::string* name = engine::ComponentRegistry::NameOf(*c);
        // Components whose type isn't registered have no name and are passed over.
        if (name && *name == typeName) return c.get();
    }
    auto made = engine::ComponentRegistry::Create(typeName);
    if (!made) {
        engine::Debug::LogWarning("GetOrAddComponent=no component type " + typeName);
        return nullptr;
    }
    // Ownership of the new component moves to the object; the caller gets a borrowed pointer.
    return go->AddComponent(std::move(made));
}

template <class T> T* LuaHelpTools::GetOrAddComponent(engine::Object* child) {
    GameObject* go = GameObjectOf(child);
    if (!go) return nullptr;
    if (auto* found = go->GetComponent<T>()) return found;
    return go->AddComponent<T>();
}

// The one-axis setters read the whole vector, change one part and write it back, so the other two
// axes keep their values: at (1, 2, 3), SetPositionX(t, 9) gives (9, 2, 3). Here and in the other
// one-axis functions t must not be null.
void LuaHelpTools::SetPositionX(Transform* t, float v) {
    auto p = t->position();
    p.x = v;
    t->SetPosition(p);
}
void LuaHelpTools::SetPositionY(Transform* t, float v) {
    auto p = t->position();
    p.y = v;
    t->SetPosition(p);
}
void LuaHelpTools::SetPositionZ(Transform* t, float v) {
    auto p = t->position();
    p.z = v;
    t->SetPosition(p);
}
// The local variants read and write localPosition. Mixing the two kinds in one read and write
// would shift an object whose parent is not at the origin.
void LuaHelpTools::SetLocalPositionX(Transform* t, float v) {
    auto p = t->localPosition();
    p.x = v;
    t->SetLocalPosition(p);
}
void LuaHelpTools::SetLocalPositionY(Transform* t, float v) {
    auto p = t->localPosition();
    p.y = v;
    t->SetLocalPosition(p);
}
void LuaHelpTools::SetLocalPositionZ(Transform* t, float v) {
    auto p = t->localPosition();
    p.z = v;
    t->SetLocalPosition(p);
}
float LuaHelpTools::GetPositionX(Transform* t) {
    return t->position().x;
}
float LuaHelpTools::GetPositionY(Transform* t) {
    return t->position().y;
}
float LuaHelpTools::GetPositionZ(Transform* t) {
    return t->position().z;
}

void LuaHelpTools::SetPosition(engine::Object* obj, float x, float y, float z) {
    Transform* t = TransformOf(obj);
    // A missing object is logged and the script goes on. SetGameObjectPos makes the same move but
    // skips a missing target without a message.
    if (!t) return LogNullObj();
    t->SetPosition({x, y, z});
}

void LuaHelpTools::SetLocalPosition(engine::Object* obj, float x, float y, float z) {
    Transform* t = TransformOf(obj);
    if (!t) return LogNullObj();
    t->SetLocalPosition({x, y, z});
}

void LuaHelpTools::SetGameObjectPos(engine::Object* Target, float x, float y, float z) {
    if (Transform* t = TransformOf(Target)) t->SetPosition({x, y, z});
}

void LuaHelpTools::SetGameObjectSize(engine::Object* Target, float x, float y, float z) {
    if (Transform* t = TransformOf(Target)) t->SetLocalScale({x, y, z});
}

void LuaHelpTools::SetGameObjectRotation(engine::Object* Target, float x, float y, float z,
                                         float w) {
    // The script gives w last while glm::quat takes it first. The arguments (0, 0, 0, 1) thus
    // become quat(1, 0, 0, 0), which is no rotation.
    if (Transform* t = TransformOf(Target)) t->SetRotation(glm::quat(w, x, y, z));
}

void LuaHelpTools::SetGameObjectRotate(engine::Object* Target, float x, float y, float z) {
    if (Transform* t = TransformOf(Target)) t->Rotate({x, y, z}, false);
}

void LuaHelpTools::SetWorldTransfrom(engine::Object* Target, glm::vec3 pos, glm::quat rot) {
    if (Transform* t = TransformOf(Target)) t->SetPositionAndRotation(pos, rot);
}

// Position, angles and scale are all local to the parent here, and the rotation comes as Euler
// angles. SetWorldTransfrom differs on both counts and leaves the scale alone.
void LuaHelpTools::SetTransfrom(engine::Object* Target, glm::vec3 pos, glm::vec3 rot,
                                glm::vec3 size) {
    Transform* t = TransformOf(Target);
    if (!t) return;
    t->SetLocalPosition(pos);
    t->SetLocalEulerAngles(rot);
    t->SetLocalScale(size);
}

// Puts the transform at its parent's origin, unrotated and at scale 1. The values are local, which
// is why the functions below set the parent first and call this afterwards.
void LuaHelpTools::ResetTr(Transform* trans) {
    trans->SetLocalPosition(glm::vec3(0));
    trans->SetLocalRotation(glm::quat(1, 0, 0, 0));
    trans->SetLocalScale(glm::vec3(1));
}

Transform* LuaHelpTools::GetTransform(engine::Object* obj) {
    return TransformOf(obj);
}

glm::vec3 LuaHelpTools::ToScreenPoint(glm::vec3 myPos) {
    auto* cam = engine::Camera::main();
    // There is no point to return without a camera, so the script gets an error instead of a
    // plausible but wrong position.
    if (!cam) throw lua::LuaError("ToScreenPoint: no main camera");
    return cam->WorldToScreenPoint(myPos);
}

glm::vec3 LuaHelpTools::ToViewPortPoint(glm::vec3 myPos) {
    auto* cam = engine::Camera::main();
    if (!cam) throw lua::LuaError("ToViewPortPoint: no main camera");
    return cam->WorldToViewportPoint(myPos);
}

// Orders the children so that the largest z comes first in the sibling list and the smallest last.
void LuaHelpTools::SortSpiblingByZ(Transform* rectTr) {
    // The children are gathered before anything moves, because SetSiblingIndex changes the list
    // that GetChild reads.
    std::vector<engine::Ref<Transform>> children;
    for (int i = 0; i < rectTr->childCount(); ++i)
        children.emplace_back(rectTr->GetChild(i));
    std::stable_sort(children.begin(), children.end(),
                     [](const engine::Ref<Transform>& a, const engine::Ref<Transform>& b) {
                         // This check also keeps the comparison from reading the position of a
                         // missing child. Two missing ones compare as equal, as the sort requires.
                         if (!a || !b) return !a && b; // a missing child sorts first
                         return a->position().z < b->position().z;
                     });
    // The sort is ascending and this turns it round: z values 1, 3, 2 become 1, 2, 3 and then 3,
    // 2, 1. Missing children move to the end, and children with equal z come out in the reverse of
    // their earlier order.
    std::reverse(children.begin(), children.end());
    int index = 0;
    // The index advances just for children that still exist, so the numbering has no gaps.
    for (auto& c : children)
        if (c) c->SetSiblingIndex(index++);
}

void LuaHelpTools::AddChildSiblingByZ(Transform* rectTr, Transform* addChild) {
    // The parent is set first so that the new child takes part in the sort.
    addChild->SetParent(rectTr);
    SortSpiblingByZ(rectTr);
}

// Does the work of AddChildSiblingByZ with the arguments the other way round. The siblings left
// behind under the old parent are not sorted again.
void LuaHelpTools::SetParentSiblingByZ(Transform* myTr, Transform* parentTr) {
    myTr->SetParent(parentTr);
    SortSpiblingByZ(parentTr);
}

GameObject* LuaHelpTools::AddRectChild(engine::Object* parentObj, const std::string& name) {
    Transform* parent = TransformOf(parentObj);
    // The check comes before the object is created, so a bad parent leaves no stray object in the
    // scene.
    if (!parent) throw lua::LuaError("AddRectChild: the parent has no transform");
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>();
    // transform() is read after the RectTransform has been added, so the reset applies to the
    // transform the object has by then.
    ResetTr(go->transform());
    return go;
}

GameObject* LuaHelpTools::AddChild(engine::Object* parentObj, const std::string& name) {
    Transform* parent = TransformOf(parentObj);
    if (!parent) throw lua::LuaError("AddChild: the parent has no transform");
    GameObject* go = GameObject::Create(name, parent);
    ResetTr(go->transform());
    return go;
}

// Moves the given object itself and makes no copy. Its former local position, rotation and scale
// are lost in the reset, and childObj must not be null.
GameObject* LuaHelpTools::AddChild(engine::Object* parentObj, GameObject* childObj) {
    Transform* parent = TransformOf(parentObj);
    if (!parent) throw lua::LuaError("AddChild: the parent has no transform");
    childObj->transform()->SetParent(parent, false);
    ResetTr(childObj->transform());
    return childObj;
}

// Takes either a Prefab or a live GameObject as template and returns a copy, leaving the template
// where it is. Other objects, null included, raise a Lua error.
GameObject* LuaHelpTools::AddChildPrefab(engine::Object* parentObj, engine::Object* prefab) {
    Transform* parent = TransformOf(parentObj);
    if (!parent) throw lua::LuaError("AddChildPrefab: the parent has no transform");
    GameObject* copy = nullptr;
    if (auto* p = dynamic_cast<engine::Prefab*>(prefab))
        copy = engine::Instantiate(*p, parent);
    else if (auto* g = dynamic_cast<GameObject*>(prefab))
        copy = engine::Instantiate(g, parent);
    else
        throw lua::LuaError("AddChildPrefab: not an object template");
    ResetTr(copy->transform());
    // A template may be inactive, so the copy is switched on explicitly.
    copy->SetActive(true);
    return copy;
}

// Copies a template as AddChildPrefab does, but returns null for an unsuitable object instead of
// throwing, and leaves the copy's active state alone.
GameObject* LuaHelpTools::CreateToParnt(engine::Object* _Object, const std::string& objName,
                                        Transform* Parent) {
    GameObject* copy = nullptr;
    if (auto* p = dynamic_cast<engine::Prefab*>(_Object))
        copy = engine::Instantiate(*p);
    else if (auto* g = dynamic_cast<GameObject*>(_Object))
        copy = engine::Instantiate(g);
    if (!copy) return nullptr;
    // Name, parent and reset go together. Without Parent, objName is not used and the copy keeps
    // the name and transform it was made with.
    if (Parent) {
        copy->name = objName;
        copy->transform()->SetParent(Parent, false);
        ResetTr(copy->transform());
    }
    return copy;
}

void LuaHelpTools::RemoveAllChild(Transform* tr) {
    // The objects are noted first because they can't be reached through tr once they are detached.
    // Detaching before destroying leaves tr without children right away, so a script can add new
    // ones at once.
    std::vector<GameObject*> children;
    for (int i = 0; i < tr->childCount(); ++i)
        children.push_back(tr->GetChild(i)->gameObject());
    tr->DetachChildren();
    for (auto* c : children)
        engine::Destroy(c);
}

// Looks at direct children and keeps every one with the given name, not just the first. The others
// are destroyed without being detached, and the loop walks the live list by index, so it relies on
// Destroy not shortening that list while it runs.
void LuaHelpTools::RemoveAllChildExcept(Transform* tr, const std::string& exceptObjName) {
    for (int i = 0; i < tr->childCount(); ++i) {
        GameObject* c = tr->GetChild(i)->gameObject();
        if (c->name != exceptObjName) engine::Destroy(c);
    }
}

// Asks t itself first and then goes through the children depth first. A match directly under t
// wins over a deeper one, and among deeper ones the subtree of the earlier child wins. The name of
// the starting transform is not compared.
Transform* LuaHelpTools::FindChildDeepSearch(Transform* t, const std::string& name) {
    if (Transform* direct = t->Find(name)) return direct;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* found = FindChildDeepSearch(t->GetChild(i), name)) return found;
    return nullptr;
}

GameObject* LuaHelpTools::Find(engine::Object* Target, const std::string& target) {
    Transform* t = TransformOf(Target);
    if (!t) return nullptr;
    Transform* found = t->Find(target);
    return found ? found->gameObject() : nullptr;
}

// Returns the component with the registered name type on the child at path target. It adds no
// component and no handler; a missing child or component gives null.
engine::Component* LuaHelpTools::OnSubmit(engine::Object* Target, const std::string& target,
                                          const std::string& type) {
    GameObject* go = Find(Target, target);
    if (!go) return nullptr;
    for (auto& c : go->components()) {
        const std::string* name = engine::ComponentRegistry::NameOf(*c);
        if (name && *name == type) return c.get();
    }
    return nullptr;
}

// Adds a listener to the first widget kind found, in the order button, toggle, input field.
// Listeners add up: calling this twice makes fun run twice per click, whereas SetOnClick replaces
// its handler. An object with none of the three is left alone.
void LuaHelpTools::AddClick(engine::Object* Target, const std::string& target,
                            lua::LuaFunction fun) {
    GameObject* go = AtPath(Target, target);
    if (!go || !fun) return;
    engine::Ref<GameObject> self(go);
    // The argument the script receives depends on the widget: a button passes its object, a toggle
    // the new state, an input field the current text.
    if (auto* button = go->GetComponent<engine::Button>()) {
        button->onClick.AddListener([self, fun] { fun.Call(self); });
    } else if (auto* toggle = go->GetComponent<engine::Toggle>()) {
        toggle->onValueChanged.AddListener([fun](bool on) { fun.Call(on); });
    } else if (auto* input = go->GetComponent<engine::InputField>()) {
        input->onValueChanged.AddListener(
            [fun](const std::string& text) { fun.Call(std::string_view(text)); });
    }
}

void LuaHelpTools::AddEvent(engine::Object* Target, const std::string& target, int EventType,
                            lua::LuaFunction fun) {
    GameObject* go = AtPath(Target, target);
    if (!go || !fun) return;
    auto* trigger = go->GetComponent<engine::EventTrigger>();
    // The object must already carry an EventTrigger; none is added for it.
    if (!trigger) return;
    engine::EventTrigger::Entry entry;
    // EventType is the plain number of an EventTriggerType value, because scripts pass numbers.
    entry.eventID = engine::EventTriggerType(EventType);
    entry.callback.AddListener(
        [fun](engine::BaseEventData& e) { fun.Call(LuaEventData::From(&e)); });
    trigger->triggers.push_back(std::move(entry));
}

// Assigning replaces the handler set before, so there is one click callback per listener.
void LuaHelpTools::SetOnClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onClick = VoidHandler(obj, std::move(callback), std::move(args));
}
// Shares the onClick slot with SetOnClick and SetOneClick, so whichever of the three is called
// last decides the callback.
void LuaHelpTools::Set3DOnClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    SetOnClick(obj, std::move(callback), std::move(args));
}
void LuaHelpTools::SetOneClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    SetOnClick(obj, std::move(callback), std::move(args));
}
void LuaHelpTools::SetOnDoubleClick(engine::Object* obj, lua::LuaFunction callback,
                                    lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onDoubleClick = VoidHandler(obj, std::move(callback), std::move(args));
}
void LuaHelpTools::SetOnHover(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onHover = BoolHandler(obj, std::move(callback), std::move(args), true);
}
void LuaHelpTools::SetOnPress(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onPress = BoolHandler(obj, std::move(callback), std::move(args), true);
}
void LuaHelpTools::SetOnDragStart(engine::Object* obj, lua::LuaFunction callback,
                                  lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onDragStart = VoidHandler(obj, std::move(callback), std::move(args));
}
void LuaHelpTools::SetOnDragEnd(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onDragEnd = VoidHandler(obj, std::move(callback), std::move(args));
}
// Dragging has a delegate type of its own with the movement delta, so the shared handler makers
// don't fit and the clearing on an empty callback is written out here. The script gets delta
// between the raiser and args.
void LuaHelpTools::SetOnDarg(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    auto* l = ListenerOf(obj);
    if (!l) return;
    if (!callback) {
        l->onDrag = {};
        return;
    }
    engine::Ref<engine::Object> self(obj);
    l->onDrag = [self, callback, args](engine::PointerEventData* e, GameObject* raiser,
                                       glm::vec2 delta, const Args&) {
        callback.Call(self, LuaEventData::From(e), raiser, delta, args);
    };
}
void LuaHelpTools::SetLongPress(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args) {
    if (auto* l = ListenerOf(obj))
        l->onLongPress = BoolHandler(obj, std::move(callback), std::move(args), false);
}

// Hands the routine from ZipTools back for the caller to start. The bytes and strings are taken by
// value and moved on, so the routine needn't refer to the caller's data.
engine::Routine LuaHelpTools::UnzipFile(std::vector<uint8_t> _fileBytes, std::string _outputPath,
                                        std::string _password, lua::LuaFunction fun) {
    ZipTools::ZipOpeProgress progress;
    // Without fun the progress callback stays empty. With it, the lambda keeps its own copy of the
    // Lua function, as reports may come after this call has returned.
    if (fun)
        progress = [fun](const std::string& describe, float value) {
            fun.Call(std::string_view(describe), value);
        };
    return ZipTools::UnzipFile(std::move(_fileBytes), std::move(_outputPath), std::move(_password),
                               std::move(progress));
}

} // namespace ormek
