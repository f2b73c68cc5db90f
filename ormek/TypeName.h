#pragma once
// Type names as the framework uses them: modules are registered under their short name
// ("TimerModule") and started by name through their full dotted name ("ormek.TimerModule").
#include <string>
#include <typeinfo>

namespace ormek {

// "ormek::TimerModule" for ormek::TimerModule.
std::string DemangledTypeName(const std::type_info& type);
// Without namespaces: "TimerModule". Template arguments keep their own qualification.
std::string ShortTypeName(const std::type_info& type);
// Namespaces joined with dots: "ormek.TimerModule"; a type in no namespace is its bare name.
std::string FullTypeName(const std::type_info& type);

template <class T> const std::string& ShortTypeName() {
    static const std::string name = ShortTypeName(typeid(T));
    return name;
}
template <class T> const std::string& FullTypeName() {
    static const std::string name = FullTypeName(typeid(T));
    return name;
}

} // namespace ormek
