/*
 * Gives scene entities their birth and their component list: Awake calls OnBirth, and only after
 * that does AddComp accept components.
 */
#include "ormek/Modules/EntitySys/EntityBase.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

namespace ormek {

void LogEntityNotBorn(const std::string& entityName) {
    engine::Debug::LogWarning(entityName + ": a component was added before the entity's birth "
                                           "and is skipped");
}

void MonoEntityBase<void>::Awake() {
    // OnBirth empties comps, so components have to join after this, which they do from their
    // Start.
    OnBirth();
}

void MonoEntityBase<void>::AddComp(IEntityComp* comp) {
    if (!comp) return;
    if (!born_) {
        LogEntityNotBorn(gameObject() ? gameObject()->name : std::string("MonoEntityBase"));
        return;
    }
    // Loaded before it is listed, so a listed component already knows its entity.
    comp->Load(this);
    comps.push_back(comp);
}

void MonoEntityBase<void>::ForgetComp(IEntityComp* comp) {
    comps.erase(std::remove(comps.begin(), comps.end(), comp), comps.end());
}

} // namespace ormek
