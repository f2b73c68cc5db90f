/*
 * Reads load arguments through the pointer form of any_cast, so a missing position or an
 * unexpected type gives the fallback or empty text instead of an exception.
 */
#include "ormek/Modules/ViewManagerModule/ViewCompBase.h"

namespace ormek::viewargs {

namespace {
template <class E> E Enum(const Args& agr, size_t i, E fallback) {
    if (i >= agr.size()) return fallback;
    if (auto* e = std::any_cast<E>(&agr[i])) return *e;
    // The integer is not range-checked: 7 becomes a UILevel outside the enumerators, for which
    // ViewsOf and RootOf return nullptr.
    if (auto* n = std::any_cast<int>(&agr[i])) return E(*n);
    return fallback;
}
} // namespace

std::string Text(const Args& agr, size_t i) {
    if (i >= agr.size()) return {};
    if (auto* s = std::any_cast<std::string>(&agr[i])) return *s;
    if (auto* s = std::any_cast<const char*>(&agr[i])) return *s ? *s : "";
    return {};
}

UILevel Level(const Args& agr, size_t i, UILevel fallback) {
    return Enum(agr, i, fallback);
}

UIOption Option(const Args& agr, size_t i, UIOption fallback) {
    return Enum(agr, i, fallback);
}

} // namespace ormek::viewargs
