#pragma once
// When a resource check runs: at application start, when a module starts, or on the user's
// request. Part of the version manager's vocabulary; no operation takes it.
#include <cstdint>

namespace ormek {

enum class AssetCheckMode : int32_t { AppStartCheck = 0, ModelStartCheck = 1, UserCheck = 2 };

} // namespace ormek
