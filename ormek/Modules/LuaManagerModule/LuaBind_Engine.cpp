// Engine classes for scripts: vectors and quaternions as values, scene objects, components
// and transforms through weak handles, time and the log.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"
#include "ormek/Modules/LuaManagerModule/LuaBindings.h"
#include "ormek/Modules/LuaManagerModule/LuaValues.h"

namespace ormek {

namespace {

// Start of the error text that os.exit raises below; with code 3 the full message is "os.exit(3)".
const char* kExitMark = "os.exit(";

using engine::Component;
using engine::GameObject;
using engine::Transform;

void BindValues(lua::State* L) {
    lua::Class<glm::vec2>(L, "Vector2")
        .Static("New", [](float x, float y) { return glm::vec2(x, y); })
        .Field("x", &glm::vec2::x)
        .Field("y", &glm::vec2::y);
    // Coordinates left out of New become 0, so New(1) gives (1, 0, 0), whereas Vector2 takes two
    // plain floats. Add and Scale leave their operands unchanged and return a new vector. The
    // magnitude is the length: (3, 4, 0) gives 5.
    lua::Class<glm::vec3>(L, "Vector3")
        .Static("New",
                [](std::optional<float> x, std::optional<float> y, std::optional<float> z) {
                    return glm::vec3(x.value_or(0), y.value_or(0), z.value_or(0));
                })
        .Field("x", &glm::vec3::x)
        .Field("y", &glm::vec3::y)
        .Field("z", &glm::vec3::z)
        .Method("Add", [](const glm::vec3& a, const glm::vec3& b) { return a + b; })
        .Method("Scale", [](const glm::vec3& a, float s) { return a * s; })
        .Getter("magnitude", [](const glm::vec3& a) { return glm::length(a); });
    // Scripts give x, y, z, w, while glm's constructor takes w first, so New reorders them. Euler
    // takes degrees and converts them to the radians glm expects: Euler(0, 180, 0) is a half turn
    // about y, with y at 1 and w at about 0.
    lua::Class<glm::quat>(L, "Quaternion")
        .Static("New", [](float x, float y, float z, float w) { return glm::quat(w, x, y, z); })
        .Static("Euler", [](float x, float y,
                            float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); })
        .Field("x", &glm::quat::x)
        .Field("y", &glm::quat::y)
        .Field("z", &glm::quat::z)
        .Field("w", &glm::quat::w);
}

// Binds the scene classes from base to derived: Object first, then GameObject and Component, then
// Behaviour and Transform on top of Component. Keep a new class after the one it names in Base.
void BindObjects(lua::State* L) {
    // Instance ids go to Lua as double, which holds whole numbers exactly up to 2 to the power of
    // 53.
    lua::Class<engine::Object>(L, "Object")
        .Property(
            "name", [](engine::Object& o) { return o.name; },
            [](engine::Object& o, std::string n) { o.name = std::move(n); })
        .Method("GetInstanceID", [](engine::Object& o) { return double(o.GetInstanceID()); })
        // Scripts ask whether a handle still stands for a live object.
        .Static("IsNull",
                [](lua::Raw raw) {
                    // The argument is taken raw so that it can be inspected without first being
                    // converted to an object. The answer is true for every state but Alive; root
                    // and cls are filled in by the call and not used further.
                    void* root = nullptr;
                    const lua::ClassInfo* cls = nullptr;
                    return lua::InspectBox(raw.L, 1, &root, &cls) != lua::BoxState::Alive;
                })
        .Static("Destroy",
                [](engine::Object* o, std::optional<float> delay) {
                    // A call without a delay passes 0. DestroyImmediate below is a separate engine
                    // call that takes no delay at all.
                    engine::Destroy(o, delay.value_or(0));
                })
        .Static("DestroyImmediate", [](engine::Object* o) { engine::DestroyImmediate(o); });

    lua::Class<GameObject>(L, "GameObject")
        .Base<engine::Object>()
        .Static("New",
                [](std::optional<std::string> name, lua::Nullable<Transform> parent) {
                    // The name falls back to "GameObject", and a parent that is not given reaches
                    // Create as a null pointer.
                    return GameObject::Create(name.value_or("GameObject"), parent.get());
                })
        .Static("Find", [](std::string path) { return GameObject::Find(path); })
        .Getter("transform", &GameObject::transform)
        .Getter("activeSelf", &GameObject::activeSelf)
        .Getter("activeInHierarchy", &GameObject::activeInHierarchy)
        .Method("SetActive", &GameObject::SetActive)
        .Field("tag", &GameObject::tag)
        .Field("layer", &GameObject::layer);

    lua::Class<Component>(L, "Component")
        .Base<engine::Object>()
        .Getter("gameObject", &Component::gameObject)
        .Getter("transform", &Component::transform);

    lua::Class<engine::Behaviour>(L, "Behaviour").Base<Component>();

    // A Property pairs a getter with a setter, so assigning t.position in a script runs
    // SetPosition. The parent and childCount entries have a getter alone; the parent is changed
    // through SetParent, which also takes the extra flag.
    lua::Class<Transform>(L, "Transform")
        .Base<Component>()
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Getter("parent", &Transform::parent)
        .Getter("childCount", &Transform::childCount)
        .Method("GetChild", [](Transform& t, int i) { return t.GetChild(i); })
        .Method("Find", [](Transform& t, std::string path) { return t.Find(path); })
        .Method("SetParent",
                [](Transform& t, lua::Nullable<Transform> parent, std::optional<bool> stays) {
                    // When a script leaves the flag out, true is passed to the engine.
                    t.SetParent(parent.get(), stays.value_or(true));
                })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex);
}

void BindServices(lua::State* L) {
    lua::Namespace(L, "Debug")
        .Function("Log", [](std::string s) { engine::Debug::Log(s); })
        .Function("LogWarning", [](std::string s) { engine::Debug::LogWarning(s); })
        .Function("LogError", [](std::string s) { engine::Debug::LogError(s); });
    // These entries are functions, not fields: a script writes Time.deltaTime() with parentheses,
    // and each call reads the engine's value anew.
    lua::Namespace(L, "Time")
        .Function("deltaTime", [] { return engine::Time::deltaTime(); })
        .Function("time", [] { return engine::Time::time(); })
        .Function("unscaledTime", [] { return engine::Time::unscaledTime(); });
    lua::Namespace(L, "PlayerPrefs")
        .Function("GetString",
                  [](std::string key, std::optional<std::string> def) {
                      return engine::PlayerPrefs::GetString(key, def.value_or(""));
                  })
        .Function("SetString",
                  [](std::string key, std::string v) { engine::PlayerPrefs::SetString(key, v); })
        .Function("GetInt",
                  [](std::string key, std::optional<int> def) {
                      // Without a default, a key that is not stored reads as 0, just like a stored
                      // 0; HasKey tells the two apart.
                      return engine::PlayerPrefs::GetInt(key, def.value_or(0));
                  })
        .Function("SetInt", [](std::string key, int v) { engine::PlayerPrefs::SetInt(key, v); })
        .Function("HasKey", [](std::string key) { return engine::PlayerPrefs::HasKey(key); });
    // Ending the process from a script goes through the engine: the frame loop ends after this
    // frame and everything shuts down in order. The error stops the running chunk.
    lua::Namespace(L, "os").Function("exit", [](lua::Raw raw) {
        // The exit code follows the argument's type: true gives 0, false gives 1, and a number is
        // cut toward zero, so 2.9 gives 2. Anything else, including no argument, leaves 0.
        int code = 0;
        if (lua::TypeAt(raw.L, 1) == lua::Type::Boolean)
            code = lua::ToBool(raw.L, 1) ? 0 : 1;
        else if (lua::TypeAt(raw.L, 1) == lua::Type::Number)
            code = int(lua::CheckNumber(raw.L, 1));
        // The quit request has to come before the throw, since the throw leaves this function.
        // When there is no current engine the request is skipped, but the error is still raised.
        if (auto* e = engine::Engine::CurrentOrNull()) e->RequestQuit(code);
        throw lua::LuaError(std::string(kExitMark) + std::to_string(code) + ")");
    });
}

} // namespace

// No Lua state is at hand here: the three functions are only handed to LuaBinder, and their
// classes and namespaces come into being when they are called with a state. A new binding function
// in this file has to be added here as well.
void AddEngineLuaBindings() {
    LuaBinder::Add(0, BindValues);
    LuaBinder::Add(1, BindObjects);
    LuaBinder::Add(1, BindServices);
}

} // namespace ormek
