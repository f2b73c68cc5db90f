/*
 * Registers the scene table type under a text name as a side effect of static initialization.
 */
#include "ormek/Modules/SceneModule/SceneTableDataBase.h"

#include "ormek/data/TableTypeRegistry.h"

namespace ormek {

namespace {
const bool kRegistered = [] {
    RegisterTableType<SceneTableDataBase>("SceneTableDataBase");
    return true;
}();
} // namespace

} // namespace ormek
