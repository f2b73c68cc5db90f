/*
 * Wraps the standard file system calls for whole-file reads and writes and for folder trees. Both
 * write methods go through WriteWhole, which fills a temporary file and then renames it, while
 * both read methods end in ReadWhole. The clearing methods list a folder completely before they
 * delete from it, because changing a folder during iteration leaves open what the iterator still
 * reports.
 */
#include "ormek/Modules/FileTools/FilesTools.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Debug.h"
#include "ormek/Modules/FileTools/PathTools.h"

namespace ormek {
namespace fs = std::filesystem;

namespace {

// A path without a slash, or with its only slash in front, has an empty folder part, and nothing
// is created.
void CreateFolderOf(const std::string& path) {
    std::string folder = PathTools::GetDirectory(path);
    if (!folder.empty()) fs::create_directories(folder);
}

// Writes beside the target and renames over it, so that a failed or interrupted write never
// leaves a torn file in place of the old one.
void WriteWhole(const std::string& path, std::string_view head, std::string_view tail) {
    CreateFolderOf(path);
    std::string temp = path + ".writing";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write file " + path);
        out.write(head.data(), std::streamsize(head.size()));
        out.write(tail.data(), std::streamsize(tail.size()));
        // Closing flushes the buffered data, so a full disk may show only here; the stream is
        // therefore tested after the close and before the rename.
        out.close();
        if (!out) {
            // The error code overload keeps a failed removal from throwing in place of the write
            // error below.
            std::error_code ec;
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write file " + path);
        }
    }
    fs::rename(temp, path);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read file " + path);
    std::string text;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which leaves the text empty, as an empty file does.
    if (size > 0) text.resize(std::size_t(size));
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) throw std::runtime_error("cannot read file " + path);
    // Cuts the text to what was really read, in case the file shrank after its size was taken.
    text.resize(std::size_t(in.gcount()));
    return text;
}

// Deletes the unwanted files below folder; true when the folder is empty afterwards.
bool ClearFilesBelow(const fs::path& folder, const std::vector<std::string>& keep) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    bool empty = true;
    for (const auto& path : entries) {
        // symlink_status does not follow links, so a link to a folder is treated like a file: the
        // link may be deleted, but its target is not entered.
        if (fs::is_directory(fs::symlink_status(path))) {
            // With ".meta" kept, a folder holding x.png and y.meta loses x.png and stays; one
            // holding only x.png is emptied and then removed here.
            if (ClearFilesBelow(path, keep)) {
                fs::remove(path);
            } else {
                empty = false;
            }
        } else if (PathTools::CheckSuffix(path.generic_string(), keep)) {
            empty = false;
        } else {
            fs::remove(path);
        }
    }
    return empty;
}

} // namespace

bool FilesTools::IsKeepFileOrDirectory(const std::string& Path) {
    std::error_code ec;
    return fs::exists(Path, ec);
}

void FilesTools::CreateDirectoryByFile(const std::string& Path) {
    CreateFolderOf(Path);
}

std::vector<std::uint8_t> FilesTools::ReadFileToBytes(const std::string& Path) {
    std::string text = ReadWhole(Path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string FilesTools::ReadFileToStr(const std::string& Path) {
    std::error_code ec;
    // A folder at the path also fails this test, so it is logged as missing and gives the empty
    // text.
    if (!fs::is_regular_file(Path, ec)) {
        engine::Debug::LogError("文件不存在:" + Path);
        return {};
    }
    return ReadWhole(Path);
}

void FilesTools::WriteStrToFile(const std::string& Path, std::string_view Str) {
    // The line end is added even if Str already has one: "ab" makes 3 bytes.
    WriteWhole(Path, Str, "\n");
}

void FilesTools::WriteBytesToFile(const std::string& Path, std::span<const std::uint8_t> data) {
    WriteWhole(Path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), {});
}

// Writes straight into the target, without the temporary file the write methods use.
void FilesTools::CopyFile(const std::string& filePath, const std::string& targetPath) {
    fs::path target(targetPath);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    fs::copy_file(filePath, target, fs::copy_options::overwrite_existing);
}

void FilesTools::ClearDirectory(const std::string& srcPath) {
    if (!fs::exists(srcPath)) {
        fs::create_directories(srcPath);
        return;
    }
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(srcPath))
        entries.push_back(entry.path());
    for (const auto& path : entries)
        fs::remove_all(path);
}

void FilesTools::ClearDirFile(const std::string& srcPath, const std::vector<std::string>& str) {
    // The result is dropped, so the top folder stays even when nothing is left in it.
    ClearFilesBelow(srcPath, str);
}

void FilesTools::CopyDirFile(const std::string& srcPath, std::string aimPath) {
    if (aimPath.empty() || aimPath.back() != fs::path::preferred_separator) {
        aimPath += fs::path::preferred_separator;
    }
    // Runs before the loop, so empty source folders are created in the target as well.
    fs::create_directories(aimPath);
    for (const auto& entry : fs::directory_iterator(srcPath)) {
        std::string target = aimPath + entry.path().filename().string();
        if (entry.is_directory()) {
            CopyDirFile(entry.path().string(), target);
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

} // namespace ormek
