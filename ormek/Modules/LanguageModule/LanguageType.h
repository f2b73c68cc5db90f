#pragma once
// The interface languages.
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

} // namespace ormek
