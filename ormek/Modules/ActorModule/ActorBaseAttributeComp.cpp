#include "ormek/Modules/ActorModule/ActorBaseAttributeComp.h"

#include <algorithm>

namespace ormek {

void ActorBaseAttributeComp<void>::RegisterChanageEvent(ActorAttributeChanage _AttributeChanage) {
    if (_AttributeChanage) AttributeChanage.push_back(std::move(_AttributeChanage));
}

void ActorBaseAttributeComp<void>::UnRegisterChanageEvent(
    const ActorAttributeChanage& _AttributeChanage) {
    // Like removing from a combined callback list: the last registration of it goes.
    auto it = std::find(AttributeChanage.rbegin(), AttributeChanage.rend(), _AttributeChanage);
    if (it != AttributeChanage.rend()) AttributeChanage.erase(std::next(it).base());
}

void ActorBaseAttributeComp<void>::SetAttribute(uint8_t _AttributeType, std::any) {
    // A listener may unregister itself: notify the listeners registered when the change came.
    std::vector<ActorAttributeChanage> listeners = AttributeChanage;
    for (auto& listener : listeners)
        listener(_AttributeType);
}

std::any ActorBaseAttributeComp<void>::GetAttribute(uint8_t) {
    return {};
}

} // namespace ormek
