/*
 * The disk queries use error codes, so a path that cannot be examined gives false instead of
 * throwing; the rest is pure text work.
 */
#include "ormek/Modules/FileTools/PathTools.h"

#include <filesystem>
#include <system_error>

namespace ormek {

bool PathTools::IsKeepFile(const std::string& str) {
    std::error_code ec;
    return std::filesystem::is_regular_file(str, ec);
}

bool PathTools::IsDirectory(const std::string& str) {
    std::error_code ec;
    return std::filesystem::is_directory(str, ec);
}

std::string PathTools::GetDirectory(std::string_view str) {
    auto slash = str.rfind('/');
    // "x" and "/x" both give the empty text.
    if (slash == std::string_view::npos) return {};
    return std::string(str.substr(0, slash));
}

std::string PathTools::GetPathFolderName(std::string_view str) {
    // Stops at one character, so "/" stays whole here and then gives an empty name.
    while (str.size() > 1 && str.back() == '/')
        str.remove_suffix(1);
    auto slash = str.rfind('/');
    if (slash == std::string_view::npos) return std::string(str);
    return std::string(str.substr(slash + 1));
}

// An empty suffix matches any text; an empty list matches none.
bool PathTools::CheckSuffix(std::string_view str, const std::vector<std::string>& Suffix) {
    for (const auto& suffix : Suffix) {
        if (str.ends_with(suffix)) return true;
    }
    return false;
}

} // namespace ormek
