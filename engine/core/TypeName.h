#pragma once
// Readable type names for messages: "engine::Rigidbody" rather than the compiler's mangled
// "N6engine9RigidbodyE".
#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledTypeName(const std::type_info& type);

} // namespace engine
