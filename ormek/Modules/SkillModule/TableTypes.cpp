/*
 * Registers the plain skill table by name while a file-level constant is initialised.
 */
#include "ormek/Modules/SkillModule/SkillDataBase.h"
#include "ormek/data/TableTypeRegistry.h"

namespace ormek {

namespace {
const bool kRegistered = [] {
    RegisterTableType<SkillTableDataBase<SkillDataBase>>("SkillTableDataBase");
    return true;
}();
} // namespace

} // namespace ormek
