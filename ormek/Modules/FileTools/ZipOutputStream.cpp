/*
 * Builds a zip archive with libzip, which collects the entries and writes the output when Finish
 * closes it. Source files are read at that point, so they must stay in place and unchanged until
 * then. The first error is kept and makes later Put calls and Finish return false. An archive that
 * was not finished is discarded by the destructor.
 */
#include "ormek/Modules/FileTools/ZipOutputStream.h"

#include <ctime>
#include <fstream>

#include <zip.h>

namespace ormek {

namespace {
// Unix permission bits for the external attributes, so that unpackers give sane modes.
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;
constexpr zip_uint32_t kFolderAttributes = (040755u << 16) | 0x10u;
// An archive of no entries: the end-of-central-directory record alone, every count zero.
constexpr char kEmptyArchive[22] = {'P', 'K', 5, 6};
} // namespace

struct ZipOutputStream::Impl {
    zip_t* archive = nullptr;
    std::string path;
    std::string password;
    int level = 6;
    std::string error;

    bool Fail(const std::string& what) {
        // Keeps the first message, since later failures are often just its consequences.
        if (error.empty()) error = what;
        return false;
    }
    // Reads the message from the archive handle, so it must be called before the handle is closed
    // or discarded.
    bool FailArchive(const std::string& what) { return Fail(what + ": " + zip_strerror(archive)); }
    // Time stamp and permissions common to every entry.
    bool Stamp(zip_int64_t index, zip_uint32_t attributes, const std::string& name) {
        if (zip_file_set_mtime(archive, zip_uint64_t(index), std::time(nullptr), 0) < 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             attributes) < 0) {
            return FailArchive("cannot add entry " + name + " to " + path);
        }
        return true;
    }
};

ZipOutputStream::ZipOutputStream(const std::string& path, const std::string& password, int level)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->password = password;
    impl_->level = level;
    int code = 0;
    // Entry names are taken as the platform's text (UTF-8); libzip marks non-ASCII names.
    impl_->archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The recorded error also guards the null handle: the Put methods test Ok before they use the
    // archive.
    if (!impl_->archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        impl_->Fail("cannot create archive " + path + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
    }
}

ZipOutputStream::~ZipOutputStream() {
    // Finish clears the pointer, so only an unfinished archive is discarded, without writing its
    // entries.
    if (impl_->archive) zip_discard(impl_->archive);
}

bool ZipOutputStream::Ok() const {
    return impl_->error.empty();
}

const std::string& ZipOutputStream::Error() const {
    return impl_->error;
}

// Lets the caller record a failure of its own, after which Finish refuses to write the archive.
void ZipOutputStream::Fail(const std::string& error) {
    impl_->Fail(error);
}

bool ZipOutputStream::PutDirectory(const std::string& name) {
    if (!Ok()) return false;
    zip_int64_t index = zip_dir_add(impl_->archive, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) return impl_->FailArchive("cannot add folder " + name + " to " + impl_->path);
    return impl_->Stamp(index, kFolderAttributes, name);
}

bool ZipOutputStream::PutFile(const std::string& name, const std::string& sourcePath) {
    if (!Ok()) return false;
    // Tests the file now, so that an unreadable one is reported with its path here and not as a
    // general write error in Finish.
    if (!std::ifstream(sourcePath, std::ios::binary)) {
        return impl_->Fail("cannot read file " + sourcePath);
    }
    zip_source_t* source = zip_source_file(impl_->archive, sourcePath.c_str(), 0, 0);
    if (!source) return impl_->FailArchive("cannot read file " + sourcePath);
    zip_int64_t index = zip_file_add(impl_->archive, name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        // libzip takes over the source only when the add succeeds; after a failed add it still
        // belongs to this method.
        zip_source_free(source);
        return impl_->FailArchive("cannot add file " + name + " to " + impl_->path);
    }
    auto entry = zip_uint64_t(index);
    if (zip_set_file_compression(impl_->archive, entry, ZIP_CM_DEFLATE,
                                 zip_uint32_t(impl_->level)) < 0) {
        return impl_->FailArchive("cannot compress " + name);
    }
    // With an empty password the entry is stored unencrypted.
    if (!impl_->password.empty() &&
        zip_file_set_encryption(impl_->archive, entry, ZIP_EM_TRAD_PKWARE,
                                impl_->password.c_str()) < 0) {
        return impl_->FailArchive("cannot encrypt " + name);
    }
    return impl_->Stamp(index, kFileAttributes, name);
}

bool ZipOutputStream::Finish() {
    // A second call returns false, even after a successful first one.
    if (!impl_->archive) return false;
    if (!Ok()) return false;
    // Counted before the close, because a successful zip_close frees the archive.
    const bool empty = zip_get_num_entries(impl_->archive, 0) == 0;
    if (zip_close(impl_->archive) < 0) {
        impl_->FailArchive("cannot write archive " + impl_->path);
        // A failed zip_close leaves the archive open, so it is discarded here, after its error
        // message has been read.
        zip_discard(impl_->archive);
    }
    impl_->archive = nullptr;
    // libzip removes the file of an archive without entries; the output is still an archive.
    if (Ok() && empty) {
        std::ofstream out(impl_->path, std::ios::binary | std::ios::trunc);
        out.write(kEmptyArchive, sizeof kEmptyArchive);
        out.close();
        if (!out) impl_->Fail("cannot write archive " + impl_->path);
    }
    return Ok();
}

} // namespace ormek
