#pragma once
// Small questions about paths. Paths use "/" as the folder separator.
#include <string>
#include <string_view>
#include <vector>

namespace ormek {

class PathTools {
public:
    // True when a regular file exists at the path.
    static bool IsKeepFile(const std::string& str);
    // True when a folder exists at the path.
    static bool IsDirectory(const std::string& str);
    // The text before the last "/"; the empty text when there is none.
    static std::string GetDirectory(std::string_view str);
    // The last path component ("a/b/c" and "a/b/c/" both give "c").
    static std::string GetPathFolderName(std::string_view str);
    // True when the text ends with any of the suffixes.
    static bool CheckSuffix(std::string_view str, const std::vector<std::string>& Suffix);
};

} // namespace ormek
