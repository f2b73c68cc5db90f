#pragma once
// Ad-unit ids: "ca-app-pub-" + the publisher's 16 digits + "/" + the unit's 10 digits.
#include <string_view>

namespace mobileads {

bool IsValidAdUnitId(std::string_view id);

} // namespace mobileads
