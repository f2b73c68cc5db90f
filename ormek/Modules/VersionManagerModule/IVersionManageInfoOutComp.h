#pragma once
// Where the version manager reports: progress with one value (unpacking) or two (the whole
// download and the current file), and errors with the action that tries again. The object
// given for it may also be a component of the version manager, which then loads it with its
// other components.
#include <functional>
#include <string>

#include "ormek/Modules/VersionManagerModule/VersionCheckErrorType.h"

namespace ormek {

class IVersionManageInfoOutComp {
public:
    virtual ~IVersionManageInfoOutComp() = default;

    virtual void UpdataView(const std::string& TitleStr, const std::string& DescribeStr,
                            float Progress) = 0;
    virtual void UpdataView(const std::string& TitleStr, const std::string& DescribeStr,
                            float Progress01, float Progress02) = 0;
    // RETRYFUNC repeats what failed (for AppVersionTooLow: opens the download page).
    virtual void CheckVersionError(VersionCheckErrorType errtype,
                                   std::function<void()> retryFunc) = 0;
    // The check is over; an output that shows itself may hide now.
    virtual void CheckFinished() {}
};

} // namespace ormek
