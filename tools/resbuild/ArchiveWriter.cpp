/*
 * Builds a zip archive through libzip so that the same input gives the same entry order and time
 * stamps. The calls go Open, then AddFolder and AddFile as needed, then Close. libzip only notes
 * the entries while they are added and reads their bytes through BufferSource during Close, so the
 * buffers in Impl have to live until then. The archive is written under a temporary name and takes
 * its real name only after zip_close has succeeded; a writer destroyed before Close throws the
 * unfinished archive away.
 */
#include "tools/resbuild/ArchiveWriter.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <list>
#include <zip.h>

namespace resbuild {

namespace {

// 2000-01-01 00:00:00 in local time: libzip turns time stamps into the zip's local date and
// time fields with localtime, so this gives the same fields whatever the time zone.
time_t FixedTime() {
    std::tm tm{};
    tm.tm_year = 100;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    // -1 lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// An in-memory source whose stat carries the fixed time. The encryption header's check byte
// is taken from the source's time, so it must agree with the entry's own time stamp.
struct Buffer {
    std::string bytes;
    zip_uint64_t pos = 0;
    time_t mtime = 0;
};

zip_int64_t BufferSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* b = static_cast<Buffer*>(user);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        b->pos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // pos never passes the size, so the subtraction cannot wrap; a read at the end copies
        // nothing and returns 0, which libzip takes as the end of the data.
        zip_uint64_t left = b->bytes.size() - b->pos;
        zip_uint64_t n = left < len ? left : len;
        std::memcpy(data, b->bytes.data() + b->pos, n);
        b->pos += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = b->bytes.size();
        st->mtime = b->mtime;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(nullptr, data, len);
    // Nothing to release: the Buffer belongs to Impl::buffers, not to the source.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

} // namespace

struct ArchiveWriter::Impl {
    zip_t* zip = nullptr;
    std::string path, tmp, password;
    time_t mtime = FixedTime();
    std::list<Buffer> buffers; // read by libzip when the archive is closed
};

ArchiveWriter::ArchiveWriter() : impl_(std::make_unique<Impl>()) {}

ArchiveWriter::~ArchiveWriter() {
    if (impl_->zip) {
        // zip is null once Close has run or when Open failed, so this covers only an archive left
        // unfinished.
        zip_discard(impl_->zip);
        std::error_code ec;
        std::filesystem::remove(impl_->tmp, ec);
    }
}

bool ArchiveWriter::Open(const std::string& path, std::string password, std::string* error) {
    impl_->path = path;
    impl_->tmp = path + ".tmp";
    impl_->password = std::move(password);
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A failure here shows up as zip_open failing just below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    int code = 0;
    impl_->zip = zip_open(impl_->tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!impl_->zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        std::string text = impl_->tmp + ": cannot create the archive: " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail(error, text);
    }
    return true;
}

bool ArchiveWriter::AddFolder(const std::string& name, std::string* error) {
    zip_int64_t i = zip_dir_add(impl_->zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (i < 0 || zip_file_set_mtime(impl_->zip, zip_uint64_t(i), impl_->mtime, 0) < 0)
        return Fail(error, impl_->path + ": cannot add the folder " + name + ": " +
                               zip_strerror(impl_->zip));
    return true;
}

bool ArchiveWriter::AddFile(const std::string& name, std::string bytes, std::string* error) {
    // A list keeps its elements where they are as it grows, so the pointer handed to libzip below
    // stays valid; a vector could move them.
    Buffer& b = impl_->buffers.emplace_back();
    b.bytes = std::move(bytes);
    b.mtime = impl_->mtime;
    zip_source_t* src = zip_source_function(impl_->zip, BufferSource, &b);
    if (!src) return Fail(error, impl_->path + ": " + zip_strerror(impl_->zip));
    zip_int64_t i = zip_file_add(impl_->zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
        // Only a successful zip_file_add takes over the source, so on failure it is freed here.
        zip_source_free(src);
        return Fail(error, impl_->path + ": cannot add " + name + ": " + zip_strerror(impl_->zip));
    }
    auto index = zip_uint64_t(i);
    // Encryption is set only when there is a password; an empty one leaves the entry plain.
    if (zip_file_set_mtime(impl_->zip, index, impl_->mtime, 0) < 0 ||
        zip_set_file_compression(impl_->zip, index, ZIP_CM_DEFLATE, 9) < 0 ||
        (!impl_->password.empty() && zip_file_set_encryption(impl_->zip, index, ZIP_EM_TRAD_PKWARE,
                                                             impl_->password.c_str()) < 0))
        return Fail(error,
                    impl_->path + ": cannot set up " + name + ": " + zip_strerror(impl_->zip));
    return true;
}

bool ArchiveWriter::Close(std::string* error) {
    if (zip_close(impl_->zip) < 0) {
        // The message is taken before zip_discard, which frees the handle it comes from.
        std::string text = impl_->path + ": cannot write the archive: " + zip_strerror(impl_->zip);
        zip_discard(impl_->zip);
        impl_->zip = nullptr;
        std::error_code ec;
        std::filesystem::remove(impl_->tmp, ec);
        return Fail(error, text);
    }
    impl_->zip = nullptr;
    // zip_close has read the bytes by now, so the memory can go.
    impl_->buffers.clear();
    std::error_code ec;
    std::filesystem::rename(impl_->tmp, impl_->path, ec);
    if (ec)
        return Fail(error, impl_->path + ": cannot move the archive into place: " + ec.message());
    return true;
}

} // namespace resbuild
