#pragma once
// What went wrong in a resource check, as reported to the information output.
#include <cstdint>

namespace ormek {

enum class VersionCheckErrorType : int32_t {
    CannotAccessResService = 0, // the server's version file or asset list cannot be had
    AppVersionTooLow = 1,       // the server's resources need a newer application
    ResDownlooadError = 2,      // a bundle (or the packed archive) cannot be fetched or installed
};

} // namespace ormek
