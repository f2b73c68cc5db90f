/*
 * Registers the two table types from a static initialiser, without any call from other code.
 */
#include "samples/actors/SampleTables.h"

#include "ormek/data/TableTypeRegistry.h"

namespace sample {

namespace {
const bool kRegistered = [] {
    ormek::RegisterTableType<SampleActorTable>("SampleActorTable");
    ormek::RegisterTableType<SampleSkillTable>("SampleSkillTable");
    return true;
}();
} // namespace

} // namespace sample
