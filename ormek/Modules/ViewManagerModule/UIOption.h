#pragma once
// How a view obtains its scene object: a copy of its template, an object already in the scene,
// or the object in the scene when there is one and a copy otherwise.
#include "ormek/data/EnumNames.h"
#include <cstdint>

namespace ormek {

enum class UIOption : int32_t { Create = 1, Find = 2, Auto = 3 };
ORMEK_ENUM_NAMES(UIOption, Create, Find, Auto)

} // namespace ormek
