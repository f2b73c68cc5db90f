#pragma once
// Writes the packed resource archive: a zip whose file entries carry the traditional zip
// password encryption (what Info-ZIP `unzip -P` and the game's unpacker read). Entries keep
// the order they were added and one fixed time stamp, so only the random encryption headers
// differ between two builds of the same files.
#include <memory>
#include <string>

namespace resbuild {

class ArchiveWriter {
public:
    ArchiveWriter();
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Starts a new archive at PATH (written to PATH + ".tmp" and moved into place by Close).
    bool Open(const std::string& path, std::string password, std::string* error);
    // A folder entry ("game/").
    bool AddFolder(const std::string& name, std::string* error);
    // A file entry holding BYTES, encrypted when a password was given.
    bool AddFile(const std::string& name, std::string bytes, std::string* error);
    // Finishes the archive and moves it into place.
    bool Close(std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace resbuild
