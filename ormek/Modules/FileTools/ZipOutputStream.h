#pragma once
// An archive being written: entries are collected, then Finish() compresses and writes them.
// Until Finish() succeeds the file at the output path is left as it was (the archive is
// written to a temporary file and moved into place at the end).
#include <memory>
#include <string>

namespace ormek {

class ZipOutputStream {
public:
    // Opens a writer for a new archive at path (replacing any existing file once finished).
    // A non-empty password encrypts file entries with the zip format's traditional password
    // encryption. level is the deflate level (0-9).
    ZipOutputStream(const std::string& path, const std::string& password, int level = 6);
    ~ZipOutputStream();
    ZipOutputStream(const ZipOutputStream&) = delete;
    ZipOutputStream& operator=(const ZipOutputStream&) = delete;

    // False once any step failed; Error() then tells why.
    bool Ok() const;
    const std::string& Error() const;
    // Marks the archive failed (the first error is kept); Finish() then writes nothing.
    void Fail(const std::string& error);

    // Adds a folder entry ("name/" with size 0).
    bool PutDirectory(const std::string& name);
    // Adds a file entry with the content of the file at sourcePath. The file is read when
    // the archive is finished.
    bool PutFile(const std::string& name, const std::string& sourcePath);
    // Compresses and writes every entry; blocks for as long as that takes.
    bool Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ormek
