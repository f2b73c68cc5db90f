#pragma once
// The engine's value types that scripts hold as copies.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "sdk/lua/LuaBind.h"

LUA_VALUE_CLASS(glm::vec2);
LUA_VALUE_CLASS(glm::vec3);
LUA_VALUE_CLASS(glm::quat);

namespace ormek {
struct LuaEventData;
}
LUA_VALUE_CLASS(ormek::LuaEventData);
