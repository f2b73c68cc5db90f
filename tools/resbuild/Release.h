#pragma once
// The release step of the resource build: what a resource server serves for one build, in the
// layout the version manager asks for:
//
//   <www>/<platform>/VersionInfo.json
//   <www>/<platform>/AssetInfo.json
//   <www>/<platform>/<model>/AssetInfo.json     the model's own entries
//   <www>/<platform>/<model>/<bundle>.zyph
//
// Any static HTTP server serves the folder; the game's "update.url" is the address of <www>.
// Each file is replaced whole (temporary file, then rename), bundles first and the version
// file last, so a server that serves the folder while a release is written never announces a
// version whose files are not all in place. Files of earlier releases stay.
#include <string>

#include "tools/resbuild/ResBuild.h"

namespace resbuild {

// The platform names of the server layout.
bool IsReleasePlatform(const std::string& platform);

// Writes the release of BUILT into WWW for PLATFORM. False with ERROR naming the file at fault.
bool WriteRelease(const Result& built, const std::string& www, const std::string& platform,
                  std::string* error);

} // namespace resbuild
