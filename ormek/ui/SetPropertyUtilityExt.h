#pragma once
// SetPropertyUtilityExt: assignments that report whether anything changed, so a setter can
// skip a rebuild when it did not.
#include <type_traits>

#include "engine/core/Color.h"

namespace ormek {

class SetPropertyUtilityExt {
public:
    // Assigns and returns true unless all four channels are already equal.
    static bool SetColor(engine::Color& currentValue, const engine::Color& newValue);

    // False when both are empty (null handles) or already equal; else assigns and returns
    // true.
    template <class T> static bool SetClass(T& currentValue, const T& newValue) {
        if constexpr (std::is_constructible_v<bool, const T&>) {
            if (!static_cast<bool>(currentValue) && !static_cast<bool>(newValue)) return false;
        }
        if (currentValue == newValue) return false;
        currentValue = newValue;
        return true;
    }
};

} // namespace ormek
