/*
 * Runs the registrations inside the initialiser of one local static, so they happen on the first
 * call and in the written order, framework types first.
 */
#include "samples/actors/RegisterActorSampleTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/RegisterFrameworkTypes.h"
#include "ormek/data/TableTypeRegistry.h"
#include "samples/actors/ActorSampleModule.h"
#include "samples/actors/SampleHud.h"
#include "samples/actors/SampleTables.h"

namespace sample {

void RegisterActorSampleTypes() {
    // C++ initialises a local static once, even when several threads call at the same time.
    static const bool done = [] {
        ormek::RegisterFrameworkTypes();
        ormek::ModuleRegistry::Register<ActorSampleModule>();
        engine::ComponentRegistry::Register<SampleHud>("SampleHud");
        ormek::RegisterTableType<SampleActorTable>("SampleActorTable");
        ormek::RegisterTableType<SampleSkillTable>("SampleSkillTable");
        return true;
    }();
    (void)done;
}

} // namespace sample
