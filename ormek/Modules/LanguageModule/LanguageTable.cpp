/*
 * Registers LanguageTable by name during static initialisation, so no explicit call is needed.
 */
#include "ormek/Modules/LanguageModule/LanguageTable.h"

#include "ormek/data/TableTypeRegistry.h"

namespace ormek {

namespace {
const bool kRegistered = [] {
    RegisterTableType<LanguageTable>("LanguageTable");
    return true;
}();
} // namespace

} // namespace ormek
