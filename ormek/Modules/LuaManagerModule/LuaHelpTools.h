#pragma once
// Class-level helpers that scripts call for work that is clumsy in Lua: the framework's root
// objects, transforms, hierarchy order by depth, children by name, UI events wired to Lua
// functions, and unpacking an archive with progress. Everything runs on the main loop.
//
// A parameter named obj/Target/t that is "a component or a scene object" takes either; a
// missing object is a Lua error at the boundary unless the function says otherwise.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/lua/LuaRef.h"

namespace engine {
class Component;
class GameObject;
class Transform;
class BaseEventData;
} // namespace engine

namespace ormek {

class Manager_ManagerModel;
class LuaManagerModule;

// What a Lua handler learns of a UI event: a copy, since the engine's event data lives only
// while the event is delivered.
struct LuaEventData {
    bool isPointer = false;
    int pointerId = -1;
    glm::vec2 position{0};
    glm::vec2 delta{0};
    int button = 0;
    static LuaEventData From(const engine::BaseEventData* data);
};

class LuaHelpTools {
public:
    static Manager_ManagerModel* GetManager_ManagerModel();
    static LuaManagerModule* GetLuaManagerModule();
    static void LoadAppAssetInfo();
    static void LoadModuleAssetInfo(const std::string& ModuleName);
    // The component registered as TYPENAME on CHILD's object, added when missing; nullptr with
    // the warning "GetOrAddComponent=" + the reason when it cannot be added.
    static engine::Component* GetOrAddComponent(engine::Object* child, const std::string& typeName);
    template <class T> static T* GetOrAddComponent(engine::Object* child);

    static void SetPositionX(engine::Transform* t, float newX);
    static void SetPositionY(engine::Transform* t, float newY);
    static void SetPositionZ(engine::Transform* t, float newZ);
    static void SetLocalPositionX(engine::Transform* t, float value);
    static void SetLocalPositionY(engine::Transform* t, float value);
    static void SetLocalPositionZ(engine::Transform* t, float value);
    static float GetPositionX(engine::Transform* t);
    static float GetPositionY(engine::Transform* t);
    static float GetPositionZ(engine::Transform* t);
    // A missing object logs "null obj!" and changes nothing.
    static void SetPosition(engine::Object* obj, float x, float y, float z);
    static void SetLocalPosition(engine::Object* obj, float x, float y, float z);
    static void SetGameObjectPos(engine::Object* Target, float x, float y, float z);
    static void SetGameObjectSize(engine::Object* Target, float x, float y, float z);
    static void SetGameObjectRotation(engine::Object* Target, float x, float y, float z, float w);
    static void SetGameObjectRotate(engine::Object* Target, float x, float y, float z);
    static void SetWorldTransfrom(engine::Object* Target, glm::vec3 pos, glm::quat rot);
    static void SetTransfrom(engine::Object* Target, glm::vec3 pos, glm::vec3 rot, glm::vec3 size);
    static void ResetTr(engine::Transform* trans);
    // Nothing for a missing object.
    static engine::Transform* GetTransform(engine::Object* obj);
    static glm::vec3 ToScreenPoint(glm::vec3 myPos);
    static glm::vec3 ToViewPortPoint(glm::vec3 myPos);

    static void SortSpiblingByZ(engine::Transform* rectTr);
    static void AddChildSiblingByZ(engine::Transform* rectTr, engine::Transform* addChild);
    static void SetParentSiblingByZ(engine::Transform* myTr, engine::Transform* parentTr);
    static engine::GameObject* AddRectChild(engine::Object* parentObj, const std::string& name);
    static engine::GameObject* AddChild(engine::Object* parentObj, const std::string& name);
    static engine::GameObject* AddChild(engine::Object* parentObj, engine::GameObject* childObj);
    static engine::GameObject* AddChildPrefab(engine::Object* parentObj, engine::Object* prefab);
    static engine::GameObject* CreateToParnt(engine::Object* _Object, const std::string& objName,
                                             engine::Transform* Parent);
    static void RemoveAllChild(engine::Transform* tr);
    static void RemoveAllChildExcept(engine::Transform* tr, const std::string& exceptObjName);
    static engine::Transform* FindChildDeepSearch(engine::Transform* t, const std::string& name);
    static engine::GameObject* Find(engine::Object* Target, const std::string& target);
    static engine::Component* OnSubmit(engine::Object* Target, const std::string& target,
                                       const std::string& type);

    static void AddClick(engine::Object* Target, const std::string& target, lua::LuaFunction fun);
    static void AddEvent(engine::Object* Target, const std::string& target, int EventType,
                         lua::LuaFunction fun);
    static void SetOnClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void Set3DOnClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOneClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnDoubleClick(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnHover(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnPress(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnDragStart(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnDragEnd(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetOnDarg(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);
    static void SetLongPress(engine::Object* obj, lua::LuaFunction callback, lua::LuaRef args);

    // The routine that unpacks the archive bytes (ZipTools::UnzipFile); each progress report
    // calls FUN with (text, progress) when FUN is set. The caller runs the routine.
    static engine::Routine UnzipFile(std::vector<uint8_t> _fileBytes, std::string _outputPath,
                                     std::string _password, lua::LuaFunction fun);

    // The scene object of a component or a scene object (nullptr for anything else).
    static engine::GameObject* GameObjectOf(engine::Object* obj);
};

} // namespace ormek
