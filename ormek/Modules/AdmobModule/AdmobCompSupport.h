#pragma once
// What the five advertisement components share: the request prefix log line, the ad-unit id
// lookup and a weak handle on a component for handlers that may outlive it.
#include <memory>
#include <string>

#include "ormek/Modules/AdmobModule/AdvState.h"
#include "ormek/Modules/AdmobModule/AdvType.h"

namespace ormek {

class AdmobModule;

namespace admob {

// NAME + " id:" + ID + " state:" + the state's member name.
void LogRequest(const char* name, const std::string& id, AdvState state);
// The id of TYPE in MODULE's advs, or "" when the kind is not configured.
std::string UnitIdOf(const AdmobModule* module, AdvType type);
// A double in its default text form (shortest round trip: 10 -> "10", 2.5 -> "2.5").
std::string DoubleText(double value);

template <class T> std::weak_ptr<T> WeakSelf(T* self) {
    return std::static_pointer_cast<T>(self->shared_from_this());
}

} // namespace admob
} // namespace ormek
