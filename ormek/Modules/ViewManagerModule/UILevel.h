#pragma once
// The three UI layers, drawn in this order (the high layer on top).
#include "ormek/data/EnumNames.h"
#include <cstdint>

namespace ormek {

enum class UILevel : int32_t { LowUI = 0, NormalUI = 1, HightUI = 2 };
ORMEK_ENUM_NAMES(UILevel, LowUI, NormalUI, HightUI)

} // namespace ormek
