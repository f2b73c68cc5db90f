/*
 * Registers both table types by name while the program's static objects are initialised.
 */
#include "game/data/TuoluoData.h"

#include "ormek/data/TableTypeRegistry.h"

namespace {
const bool kRegistered = [] {
    ormek::RegisterTableType<TuoluoDatas>("TuoluoDatas");
    ormek::RegisterTableType<AIDatas>("AIDatas");
    return true;
}();
} // namespace
