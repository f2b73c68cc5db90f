/*
 * Compares channels exactly and writes only on a difference, so true means the stored colour
 * really changed.
 */
#include "ormek/ui/SetPropertyUtilityExt.h"

namespace ormek {

bool SetPropertyUtilityExt::SetColor(engine::Color& currentValue, const engine::Color& newValue) {
    if (currentValue.r == newValue.r && currentValue.g == newValue.g &&
        currentValue.b == newValue.b && currentValue.a == newValue.a)
        return false;
    currentValue = newValue;
    return true;
}

} // namespace ormek
