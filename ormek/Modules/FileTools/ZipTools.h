#pragma once
// Packing files and folders into zip archives and unpacking them, optionally with a password,
// as routines that handle one file per frame and report progress through a callback.
//
// Entry names: folders end with "/"; a file packed at the top level is stored as "/" + its
// name; files inside a packed folder are stored under the folder's path relative to the packed
// folder's parent ("res/", "res/a.txt", "res/sub/", "res/sub/b.txt").
//
// The routines never throw: a missing input, a wrong password or a damaged archive ends the
// routine with a logged error (and a call of `finished` with the error text, when given).
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace ormek {

class ZipOutputStream;

// Unpacking more than this in total ends the routine with an error; the default suits the
// packed resource archive.
inline constexpr std::uint64_t kDefaultMaxUnpackBytes = std::uint64_t(1) << 30;
struct UnzipLimits {
    std::uint64_t maxTotalBytes = kDefaultMaxUnpackBytes;
};

class ZipTools {
public:
    // Progress report: what is being done, and the progress value.
    using ZipOpeProgress = std::function<void(const std::string& Describe, float Progress)>;
    // Called once when a routine ends: success, and the error text when it failed.
    using ZipOpeFinished = std::function<void(bool ok, const std::string& error)>;
    using UnzipLimits = ormek::UnzipLimits;
    static constexpr std::uint64_t kDefaultMaxUnpackBytes = ormek::kDefaultMaxUnpackBytes;

    // Packs the listed files and folders, in order, into a new archive. Reports
    // ("正在压缩 " + path, i / count) after each listed path and ("压缩完毕", 1) at the end.
    // Files whose path ends with any text of filter are left out.
    static engine::Routine Zip(std::vector<std::string> fileOrDirectoryArray,
                               std::string outputPathName, std::string password,
                               std::vector<std::string> filter, ZipOpeProgress zipback,
                               ZipOpeFinished finished = {});
    // One file of Zip: the entry parentRelPath + "/" + file name. Ends the frame.
    static engine::Routine ZipFile(std::string filePathName, std::string parentRelPath,
                                   ZipOutputStream& zipOutputStream,
                                   std::vector<std::string> filter);
    // One folder of Zip: its folder entry, its files, then its sub-folders.
    static engine::Routine ZipDirectory(std::string path, std::string parentRelPath,
                                        ZipOutputStream& zipOutputStream,
                                        std::vector<std::string> filter);

    // Unpacks an archive into outputPath (created if missing), one file per frame, reporting
    // ("正在解压文件:" + entry name, progress) after each file. The progress adds each file's
    // size over the archive's size, so it passes 1 for archives that compress well. Entries
    // whose target would lie outside outputPath are skipped, and so are entries that would be
    // written through a symbolic link inside it (with a warning). An entry that holds more than
    // its header declares, or an archive that unpacks to more than limits.maxTotalBytes, is an
    // error.
    static engine::Routine UnzipFile(std::string filePathName, std::string outputPath,
                                     std::string password, ZipOpeProgress zipback,
                                     ZipOpeFinished finished = {}, UnzipLimits limits = {});
    static engine::Routine UnzipFile(std::vector<std::uint8_t> fileBytes, std::string outputPath,
                                     std::string password, ZipOpeProgress zipback,
                                     ZipOpeFinished finished = {}, UnzipLimits limits = {});
    // The stream must be seekable; it is released when the routine ends.
    static engine::Routine UnzipFile(std::unique_ptr<std::istream> inputStream,
                                     std::string outputPath, std::string password,
                                     ZipOpeProgress zipback, ZipOpeFinished finished = {},
                                     UnzipLimits limits = {});
};

} // namespace ormek
