/*
 * Registers the actor data table type under the name "ActorTableDataBase" during static
 * initialisation.
 */
#include "ormek/Modules/ActorModule/ActorDataBase.h"
#include "ormek/data/TableTypeRegistry.h"

namespace ormek {

namespace {
const bool kRegistered = [] {
    RegisterTableType<ActorTableDataBase<ActorDataBase>>("ActorTableDataBase");
    return true;
}();
} // namespace

} // namespace ormek
