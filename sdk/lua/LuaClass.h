#pragma once
// How C++ objects live in Lua. A bound object is a userdata box that never owns an object of
// the engine or the framework: it keeps the same weak handle the rest of the code keeps
// (engine::Ref for engine objects, a weak_ptr for objects shared by shared_ptr), so a box of a
// destroyed object reads as destroyed and every use of it is a clear Lua error. Plain values
// (vectors, messages made by a script) are owned by their box.
//
// Each class has one ClassInfo; a box names the most-derived bound class of its object and
// keeps the object as a pointer to its family's root type (engine::Object, the type given to
// enable_shared_from_this, or the class itself), from which a dynamic_cast reaches any bound
// class of the same family.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/core/Object.h"
#include "sdk/lua/LuaStack.h"

namespace lua {

enum class Hold { EngineObject, Weak, Owned };

struct ClassInfo {
    std::string name; // empty until the class is bound
    std::type_index type = typeid(void);
    std::type_index root = typeid(void);
    Hold hold = Hold::Owned;
    const ClassInfo* base = nullptr;    // for method look-up in the metatables
    void* (*fromRoot)(void*) = nullptr; // root pointer -> this class, nullptr if not one
};

namespace detail {

template <class T, class = void> struct WeakRoot { using type = void; };
template <class T> struct WeakRoot<T, std::void_t<decltype(std::declval<T&>().weak_from_this())>> {
    using type = typename decltype(std::declval<T&>().weak_from_this())::element_type;
};

} // namespace detail

// The family rules for T.
template <class T> struct Family {
    static constexpr bool engineObject = std::is_base_of_v<engine::Object, T>;
    using WeakRootType = typename detail::WeakRoot<T>::type;
    static constexpr bool weak = !engineObject && !std::is_void_v<WeakRootType>;
    using Root = std::conditional_t<engineObject, engine::Object,
                                    std::conditional_t<weak, std::remove_const_t<WeakRootType>, T>>;
    static constexpr Hold hold = engineObject ? Hold::EngineObject
                                 : weak       ? Hold::Weak
                                              : Hold::Owned;
};

template <class T> ClassInfo& ClassOf() {
    static ClassInfo info = [] {
        ClassInfo c;
        using F = Family<T>;
        using Root = typename F::Root;
        c.type = typeid(T);
        c.root = typeid(Root);
        c.hold = F::hold;
        if constexpr (std::is_polymorphic_v<Root>) {
            c.fromRoot = [](void* r) -> void* { return dynamic_cast<T*>(static_cast<Root*>(r)); };
        }
        return c;
    }();
    return info;
}

// Registers the class under its dynamic type, so pushing a base pointer finds the most-derived
// bound class. Called by the class binder.
void RegisterDynamicClass(const ClassInfo& info);
const ClassInfo* FindDynamicClass(const std::type_index& type);
bool IsBound(State* L, const ClassInfo& info);

// Boxes. Pushing nullptr or a dead object pushes nil.
void PushEngineObject(State* L, const ClassInfo& cls, engine::Object* object);
void PushWeak(State* L, const ClassInfo& cls, void* root, std::weak_ptr<void> weak);
void PushOwned(State* L, const ClassInfo& cls, void* root, std::shared_ptr<void> owner);

enum class BoxState { NotABox, Destroyed, Alive };
// The root pointer of the box at INDEX and its class, or nullptr.
BoxState InspectBox(State* L, int index, void** root, const ClassInfo** cls);

// The object at INDEX as a T, or nullptr for nil. A value of another type and a destroyed
// object throw LuaError naming the argument.
template <class T> T* ToObject(State* L, int index, bool allowNil) {
    const ClassInfo& want = ClassOf<T>();
    void* root = nullptr;
    const ClassInfo* cls = nullptr;
    const std::string& name = want.name.empty() ? std::string("object") : want.name;
    switch (InspectBox(L, index, &root, &cls)) {
    case BoxState::NotABox:
        if (allowNil && (TypeAt(L, index) == Type::Nil || TypeAt(L, index) == Type::None))
            return nullptr;
        ArgError(L, index, name);
    case BoxState::Destroyed:
        ArgError(L, index, name, "destroyed " + cls->name);
    case BoxState::Alive:
        break;
    }
    if (cls->root != want.root) ArgError(L, index, name);
    if (cls->type == want.type) {
        if constexpr (std::is_same_v<T, typename Family<T>::Root>) return static_cast<T*>(root);
    }
    void* p = want.fromRoot ? want.fromRoot(root) : nullptr;
    if (!p) ArgError(L, index, name);
    return static_cast<T*>(p);
}

template <class T> const ClassInfo& DynamicClassOf(T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (const ClassInfo* found = FindDynamicClass(typeid(*p))) {
            if (found->root == ClassOf<T>().root) return *found;
        }
    }
    return ClassOf<T>();
}

// Pushes P as a box of its family, or nil.
template <class T> void PushObject(State* L, T* p) {
    using F = Family<std::remove_const_t<T>>;
    using Root = typename F::Root;
    auto* mp = const_cast<std::remove_const_t<T>*>(p);
    if (!mp) return PushNil(L);
    const ClassInfo& cls = DynamicClassOf(mp);
    if constexpr (F::hold == Hold::EngineObject) {
        PushEngineObject(L, cls, static_cast<engine::Object*>(mp));
    } else if constexpr (F::hold == Hold::Weak) {
        auto weak = mp->weak_from_this();
        std::shared_ptr<Root> strong = std::static_pointer_cast<Root>(weak.lock());
        if (!strong) return PushNil(L);
        PushWeak(L, cls, static_cast<Root*>(strong.get()), std::weak_ptr<void>(strong));
    } else {
        // A value of a family without shared ownership: the box keeps its own copy.
        static_assert(std::is_copy_constructible_v<Root>,
                      "a class without weak handles is pushed by value");
        auto owner = std::make_shared<Root>(*mp);
        Root* raw = owner.get();
        PushOwned(L, cls, raw, std::move(owner));
    }
}

// Pushes a plain value that the box owns.
template <class T> void PushValueObject(State* L, T value) {
    auto owner = std::make_shared<T>(std::move(value));
    T* raw = owner.get();
    PushOwned(L, ClassOf<T>(), raw, std::move(owner));
}

} // namespace lua
