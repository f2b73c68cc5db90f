#pragma once
// Prefabs: object trees stored as JSON (see docs/scene-format.md). Every component type that
// can appear in a prefab is registered by name (engine/core/ComponentRegistry.h); its
// Serialize(PrefabArchive&) both reads and writes its properties, so one function keeps the two
// directions in step.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/PrefabFwd.h"

namespace engine {

class Component;
class GameObject;
class Transform;

class Prefab : public Asset {
public:
    static constexpr const char* kKind = "Prefab";
    const char* kind() const override { return kKind; }
    nlohmann::json data;    // the root object node
    std::string origin;     // file or bundle it came from, for messages
    AssetResolver resolver; // finds the assets it refers to

    // Parses TEXT; nullptr with ERROR set ("<origin>: <position>: <reason>") when malformed.
    static std::shared_ptr<Prefab> FromText(std::string name, const std::string& text,
                                            std::string origin, std::string* error);
};

// Deepest nesting of objects a prefab may hold; deeper trees are refused when read or written,
// so building one never runs out of stack.
inline constexpr int kMaxPrefabDepth = 100;

// Where and why reading a prefab failed; `pointer` is a JSON pointer to the bad node.
class PrefabError : public std::runtime_error {
public:
    PrefabError(std::string pointer, const std::string& message)
        : std::runtime_error(message), pointer(std::move(pointer)) {}
    std::string pointer;
};

// State shared while one tree is read or written: the root, deferred reference fix-ups, and
// tables that let a clone of a live object keep references to things outside it.
struct PrefabContext {
    std::string origin;
    AssetResolver resolver;
    GameObject* root = nullptr;
    std::vector<std::function<void()>> deferred;
    std::vector<std::shared_ptr<Asset>> assetTable;
    std::vector<Ref<Object>> externalTable;
    bool sameProcessClone = false; // tables may be used when reading
};

class PrefabArchive;

class PrefabArchive {
public:
    PrefabArchive(nlohmann::json& node, PrefabContext& ctx, bool reading, std::string pointer)
        : node_(node), ctx_(ctx), reading_(reading), pointer_(std::move(pointer)) {}

    bool reading() const { return reading_; }
    bool writing() const { return !reading_; }
    nlohmann::json& node() { return node_; }
    PrefabContext& context() { return ctx_; }
    const std::string& pointer() const { return pointer_; }

    // Reads KEY into VALUE when present (absent keys keep the default), or writes it.
    template <class T> void Field(const char* key, T& value) {
        if (reading_) {
            auto it = node_.find(key);
            if (it == node_.end() || it->is_null()) return;
            try {
                PrefabValue<T>::Read(*it, value, *this);
            } catch (const PrefabError&) {
                throw;
            } catch (const std::exception& e) {
                throw PrefabError(pointer_ + "/" + key, std::string("bad value: ") + e.what());
            }
        } else {
            PrefabValue<T>::Write(node_[key], value, *this);
        }
    }

    [[noreturn]] void Fail(const std::string& key, const std::string& message) const {
        throw PrefabError(pointer_ + "/" + key, message);
    }

    // Paths between objects of the tree ("" is the root; "a/b" by names, "#2" by index).
    std::string PathOf(const GameObject* object) const;
    GameObject* Resolve(const std::string& path) const;

private:
    nlohmann::json& node_;
    PrefabContext& ctx_;
    bool reading_;
    std::string pointer_;
};

// Plain values go through nlohmann's own conversions.
template <class T>
struct PrefabValue<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, std::string>>> {
    static void Read(const nlohmann::json& j, T& v, PrefabArchive&) { v = j.get<T>(); }
    static void Write(nlohmann::json& j, const T& v, PrefabArchive&) { j = v; }
};
template <class T> struct PrefabValue<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& j, T& v, PrefabArchive&) {
        v = static_cast<T>(j.get<int64_t>());
    }
    static void Write(nlohmann::json& j, const T& v, PrefabArchive&) { j = int64_t(v); }
};
template <> struct PrefabValue<nlohmann::json> {
    static void Read(const nlohmann::json& j, nlohmann::json& v, PrefabArchive&) { v = j; }
    static void Write(nlohmann::json& j, const nlohmann::json& v, PrefabArchive&) { j = v; }
};
template <int N> struct PrefabValue<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const nlohmann::json& j, V& v, PrefabArchive&) {
        if (!j.is_array() || j.size() != N)
            throw std::runtime_error("expected an array of " + std::to_string(N));
        for (int i = 0; i < N; ++i)
            v[i] = j.at(i).get<float>();
    }
    static void Write(nlohmann::json& j, const V& v, PrefabArchive&) {
        j = nlohmann::json::array();
        for (int i = 0; i < N; ++i)
            j.push_back(v[i]);
    }
};
template <> struct PrefabValue<glm::quat> {
    // Stored as [x, y, z, w].
    static void Read(const nlohmann::json& j, glm::quat& q, PrefabArchive&);
    static void Write(nlohmann::json& j, const glm::quat& q, PrefabArchive&);
};
template <> struct PrefabValue<Color> {
    // [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static void Read(const nlohmann::json& j, Color& c, PrefabArchive&);
    static void Write(nlohmann::json& j, const Color& c, PrefabArchive&);
};
template <class T> struct PrefabValue<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& v, PrefabArchive& ar) {
        if (!j.is_array()) throw std::runtime_error("expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            PrefabValue<T>::Read(j[i], v[i], ar);
    }
    static void Write(nlohmann::json& j, const std::vector<T>& v, PrefabArchive& ar) {
        j = nlohmann::json::array();
        for (auto& e : v) {
            nlohmann::json item;
            PrefabValue<T>::Write(item, e, ar);
            j.push_back(std::move(item));
        }
    }
};

namespace prefab_detail {
template <class T, class = void> struct KindOf { static constexpr const char* value = ""; };
template <class T> struct KindOf<T, std::void_t<decltype(T::kKind)>> {
    static constexpr const char* value = T::kKind;
};
std::shared_ptr<Asset> ReadAsset(const nlohmann::json& j, const char* kind, PrefabArchive& ar);
void WriteAsset(nlohmann::json& j, const std::shared_ptr<Asset>& a, PrefabArchive& ar);
// Object references resolve after the whole tree exists, so reading defers the assignment.
void ReadObjectRef(const nlohmann::json& j, PrefabArchive& ar,
                   std::function<void(Object* target, GameObject* owner)> assign,
                   bool wantComponent);
void WriteObjectRef(nlohmann::json& j, Object* target, PrefabArchive& ar);
} // namespace prefab_detail

// Assets by name: {"asset": "name"}.
template <class T>
struct PrefabValue<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<T>& v, PrefabArchive& ar) {
        auto a = prefab_detail::ReadAsset(j, prefab_detail::KindOf<T>::value, ar);
        v = std::dynamic_pointer_cast<T>(a);
        if (a && !v) throw std::runtime_error("asset has the wrong kind");
    }
    static void Write(nlohmann::json& j, const std::shared_ptr<T>& v, PrefabArchive& ar) {
        prefab_detail::WriteAsset(j, v, ar);
    }
};

// References to objects or components of the same tree: {"ref": "path", "slot": n}.
template <class T> struct PrefabValue<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& v, PrefabArchive& ar) {
        Ref<T>* target = &v;
        prefab_detail::ReadObjectRef(
            j, ar,
            [target](Object* obj, GameObject* owner) {
                if constexpr (std::is_same_v<T, GameObject>) {
                    *target = owner;
                } else {
                    T* t = dynamic_cast<T*>(obj);
                    if (!t && owner) t = owner->template GetComponent<T>();
                    *target = t;
                }
            },
            !std::is_same_v<T, GameObject>);
    }
    static void Write(nlohmann::json& j, const Ref<T>& v, PrefabArchive& ar) {
        T* t = v.get();
        Object* obj = nullptr;
        if (t) {
            if constexpr (std::is_base_of_v<Object, T>)
                obj = t;
            else
                obj = dynamic_cast<Object*>(t);
        }
        prefab_detail::WriteObjectRef(j, obj, ar);
    }
};

// Reading and writing whole trees.
nlohmann::json WriteGameObject(const GameObject& root, PrefabContext& ctx);
// Builds a detached tree (not in any scene, no lifecycle calls yet). Throws PrefabError.
std::unique_ptr<GameObject> BuildGameObject(const nlohmann::json& node, PrefabContext& ctx,
                                            const std::string& pointer);
// Puts a built tree into the active scene (or under PARENT) and runs Awake/OnEnable.
GameObject* AttachGameObject(std::unique_ptr<GameObject> object, Transform* parent,
                             bool worldPositionStays);
// Formats a PrefabError (or a JSON syntax error) as "<origin>: <position>: <reason>".
std::string DescribePrefabError(const std::string& origin, const PrefabError& error);

// Instantiate: a fresh copy of a prefab or of a live object, active and awake, under PARENT
// (scene root of the active scene when nullptr). Returns nullptr (error logged) on failure.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);

} // namespace engine
