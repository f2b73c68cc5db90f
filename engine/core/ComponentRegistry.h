#pragma once
// Component types by name, so that prefabs and scenes can name them and a live object can be
// copied. Each library lists its types in its registration function (RegisterCoreTypes,
// RegisterUiTypes, ...), which the executable or test calls before it reads a prefab; nothing
// registers by merely being linked. Kept free of the JSON library so that the files that only
// register or look up types stay cheap to compile.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static bool Register(const std::string& name, std::type_index type, Factory factory);
    template <class T> static bool Register(const std::string& name) {
        return Register(name, typeid(T), [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> Create(const std::string& name);
    static bool Has(const std::string& name);
    // The registered name of a component's dynamic type; nullptr when unregistered.
    static const std::string* NameOf(const Component& component);
    static const std::string* NameOf(std::type_index type);
    // True before anything registered: a prefab read then fails on every type, which says
    // that the registration function was never called rather than that one type is missing.
    static bool Empty();
    // Logs, once per type, that TYPE cannot be copied or saved because it is not registered.
    // True the first time for a type.
    static bool WarnUnregistered(const std::type_info& type);
};

} // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// Registers a component type compiled into an executable itself (a test's or a tool's own
// behaviours), at namespace scope in its .cpp. Libraries list their types in their registration
// function instead: a static initialiser in a shared library only runs if something loads it.
#define ENGINE_REGISTER_COMPONENT(Type, Name)                                                      \
    static const bool ENGINE_CONCAT(kRegisteredComponent_, __LINE__) =                             \
        ::engine::ComponentRegistry::Register<Type>(Name)
