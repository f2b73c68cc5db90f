#pragma once
// Names a header needs to declare how its types read and write themselves in a prefab,
// without the JSON library itself. Definitions of those conversions include Prefab.h.
#include <nlohmann/json_fwd.hpp>

namespace engine {

class PrefabArchive;

// Conversion of one property value; other engine parts specialise it for their types.
template <class T, class Enable = void> struct PrefabValue;

} // namespace engine
