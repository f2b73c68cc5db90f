#pragma once
// Reading, writing, copying and clearing files and folders. Immediate (not spread over frames).
// Failures other than the documented ones throw std::filesystem::filesystem_error (or
// std::runtime_error for stream failures) naming the path.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ormek {

class FilesTools {
public:
    // True when a folder or a file exists at the path.
    static bool IsKeepFileOrDirectory(const std::string& Path);
    // Creates the folder part of the path (the text before the last "/") if missing.
    static void CreateDirectoryByFile(const std::string& Path);
    // The whole file as bytes; a missing file throws.
    static std::vector<std::uint8_t> ReadFileToBytes(const std::string& Path);
    // The whole file as text; a missing file logs "文件不存在:" + path and gives "".
    static std::string ReadFileToStr(const std::string& Path);
    // Replaces the file's content with Str and a line end; creates the folder part if missing.
    static void WriteStrToFile(const std::string& Path, std::string_view Str);
    // Replaces the file's content with data; creates the folder part if missing.
    static void WriteBytesToFile(const std::string& Path, std::span<const std::uint8_t> data);
    // Copies a file, overwriting the target; creates the target's folder if missing.
    static void CopyFile(const std::string& filePath, const std::string& targetPath);
    // Empties a folder (files and sub-folders); a missing folder is created.
    static void ClearDirectory(const std::string& srcPath);
    // Deletes, recursively, every file whose path ends with none of the suffixes in str;
    // sub-folders left empty are deleted too. The folder itself stays.
    static void ClearDirFile(const std::string& srcPath, const std::vector<std::string>& str);
    // Copies every file (overwriting) and every sub-folder of srcPath into aimPath.
    static void CopyDirFile(const std::string& srcPath, std::string aimPath);
};

} // namespace ormek
