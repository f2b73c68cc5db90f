#pragma once
// The state of one advertisement component. Playing comes before Loaded in value: compare with
// the member, never with an ordering.
#include <cstdint>
#include <string_view>

namespace ormek {

enum class AdvState : int32_t {
    NoLoad = 0,  // nothing loaded, no request outstanding
    Loading = 1, // a request is outstanding
    Playing = 2, // on screen
    Loaded = 3,  // ready to show
};

// The member name ("NoLoad"), as the log writes it; "" for a value outside the enumeration.
std::string_view AdvStateName(AdvState state);

} // namespace ormek
