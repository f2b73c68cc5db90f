#pragma once
// MD5 digests in the form the asset list stores them: 32 lower-case hex digits.
#include "engine/core/Md5.h"

namespace resbuild {

using engine::Md5Hex;
using engine::Md5HexOfFile;

} // namespace resbuild
