#pragma once
// What the resource module reads of "VersionInfo.json": the application version the unpacked
// resources were built for.
namespace ormek {

struct AppModuleVersionInfo {
    float ProVersion = 0;
};

} // namespace ormek
