/*
 * The base Load keeps only the owner and ignores the arguments.
 */
#include "ormek/Modules/ActorModule/ActorCompBase.h"

#include "ormek/Modules/ActorModule/ActorBase.h"

namespace ormek {

void ActorCompBase<void>::Load(ActorBase* _Actor, const Args&) {
    Actor = _Actor;
}

} // namespace ormek
