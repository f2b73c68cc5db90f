#pragma once
// MD5 digests in the form the asset list stores them: 32 lower-case hex digits.
#include <string>
#include <string_view>

namespace resbuild {

std::string Md5Hex(std::string_view bytes);
// The digest of a file's bytes; empty when the file cannot be read.
std::string Md5HexOfFile(const std::string& path);

} // namespace resbuild
