/*
 * Numbers the languages; LanguageModule::Load casts a given int32_t to this type, so existing
 * values must not move.
 */
#pragma once
// The interface languages.
#include "ormek/data/EnumNames.h"
#include <cstdint>

namespace ormek {

enum class LanguageType : int32_t {
    ZH = 0,
    EN = 1,
    ES = 2,
    HI = 3,
    ID = 4,
    VI = 5,
    RU = 6,
    JA = 7
};
ORMEK_ENUM_NAMES(LanguageType, ZH, EN, ES, HI, ID, VI, RU, JA)

} // namespace ormek
