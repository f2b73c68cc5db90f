/*
 * Packs and unpacks zip archives with libzip as routines that hand back control between files.
 * Packing walks the listed paths into a ZipOutputStream, which only collects entries, and then
 * leaves compression to a worker thread. Unpacking turns a path, a byte block or a stream into a
 * libzip source; all three meet in UnzipSource, which picks a target for each entry, copies it
 * through CopyEntry and draws on one byte budget for the whole archive. Errors reach the caller
 * through Fail, after which the routine has to return.
 */
#include "ormek/Modules/FileTools/ZipTools.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include "engine/core/Debug.h"
#include "ormek/Modules/FileTools/PathTools.h"
#include "ormek/Modules/FileTools/ZipOutputStream.h"

namespace ormek {
namespace fs = std::filesystem;

namespace {

// Unpacking copies through a buffer of this size, so memory stays flat for any entry size;
// each block is one system call, so small blocks cost more than they save.
constexpr std::size_t kCopyBlock = 256 * 1024;

// An empty first part adds no slash, so a top-level folder is stored as "res/" and not "/res/".
std::string Combine(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    return first + "/" + second;
}

// Logs the error and reports it to the caller if there is a callback. It cannot end the calling
// routine, so each call is followed by co_return; going on would call finished a second time.
void Fail(const ZipTools::ZipOpeFinished& finished, const std::string& error) {
    engine::Debug::LogError("ZipTools: " + error);
    if (finished) finished(false, error);
}

// Drops one reference to a source. It applies only while no archive has taken the source over;
// UnzipSource releases the pointer at that moment.
struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceDeleter>;

// zip_discard closes the archive without writing anything back and also frees the source it was
// opened from.
struct ArchiveDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDeleter>;

// An open entry reads through its archive, so it has to be closed first. CopyEntry keeps its
// EntryPtr local, while the archive lives on in UnzipSource.
struct EntryDeleter {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryDeleter>;

// The text belongs to the zip_error_t, so it is copied into a string here; callers take it before
// they call zip_error_fini.
std::string ErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

// A zip source over a seekable std::istream; the source owns the stream.
struct StreamSource {
    // UnzipFile fills these fields by position in a braced list, so their order matters. The
    // length is measured once beforehand, and position follows the stream because TELL and SEEK
    // answer from it.
    std::unique_ptr<std::istream> stream;
    zip_uint64_t length = 0;
    zip_uint64_t position = 0;
    zip_error_t error;

    // libzip drives the source through this one function, with state being the StreamSource. A
    // negative result means failure, and libzip then asks for the details with ZIP_SOURCE_ERROR,
    // so each failing command first stores them in error.
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<StreamSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            return self->Seek(0);
        case ZIP_SOURCE_READ: {
            self->stream->read(static_cast<char*>(data), std::streamsize(len));
            // Reaching the end sets the eof and fail bits but not the bad bit, so only a real read
            // error fails here.
            if (self->stream->bad()) {
                zip_error_set(&self->error, ZIP_ER_READ, EIO);
                return -1;
            }
            // A short read is normal: with length 100, position 90 and a request for 64 bytes, 10
            // are returned and position becomes 100. The next read returns 0, which marks the end.
            // Clearing the flags keeps the stream usable for later seeks.
            auto got = zip_uint64_t(self->stream->gcount());
            self->stream->clear();
            self->position += got;
            return zip_int64_t(got);
        }
        // The stream stays open, since the source can be opened again and OPEN rewinds it to 0.
        // Only FREE gives it up.
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = self->length;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        // The last command a source receives. It deletes the object along with the stream, so
        // nothing may touch self afterwards.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&self->error);
            delete self;
            return 0;
        // The request comes as an offset plus a starting point (start, current position or end).
        // The helper turns it into an absolute offset and stores an error when it falls outside 0
        // to length.
        case ZIP_SOURCE_SEEK: {
            zip_int64_t offset = zip_source_seek_compute_offset(self->position, self->length, data,
                                                                len, &self->error);
            if (offset < 0) return -1;
            return self->Seek(zip_uint64_t(offset));
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(self->position);
        // Seek and tell have to be listed because a zip's directory stands at the end of the
        // archive, so libzip jumps about in it. The -1 ends the argument list.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // The flags are cleared first, because a stream still marked as failed would refuse the seek.
    // position changes only on success, so it goes on matching the last known place.
    zip_int64_t Seek(zip_uint64_t offset) {
        stream->clear();
        stream->seekg(std::streamoff(offset));
        if (!*stream) {
            zip_error_set(&error, ZIP_ER_SEEK, EIO);
            return -1;
        }
        position = offset;
        return 0;
    }
};

// The target of an entry inside base, or nothing when it would lie outside.
std::optional<fs::path> TargetInside(const fs::path& base, const std::string& relative) {
    // The path is normalised before the test, so ".." parts inside the name count too. With base
    // /out, "a/../b" gives /out/b and is accepted, while "a/../../b" gives /b, whose relative form
    // starts with "..". An absolute name replaces base when joined and is refused in the same way.
    // The test works on text alone; links on disk are left to MakeFoldersInside.
    fs::path target = (base / fs::path(relative)).lexically_normal();
    fs::path inside = target.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return target;
}

// Unsafe makes UnzipSource skip the entry with a warning and go on; Failed ends the whole
// unpacking.
enum class Outcome { Done, Unsafe, Failed };

// Makes the folders from base down to FOLDER. A component under base that is a symbolic link
// or not a folder makes the entry unsafe: writing through it could land outside base.
Outcome MakeFoldersInside(const fs::path& base, const fs::path& folder, std::string& why) {
    // Base itself is not examined, so an output folder reached through a link is accepted; only
    // the parts below it are checked.
    fs::path current = base;
    for (const auto& part : folder.lexically_relative(base)) {
        // A folder name ending in "/" yields an empty last part, and a folder equal to base yields
        // ".". Neither names anything to create.
        if (part.empty() || part == ".") continue;
        current /= part;
        struct stat st;
        // lstat looks at the link itself, where stat would follow it and hide it from the test
        // below.
        if (::lstat(current.c_str(), &st) != 0) {
            // EEXIST is accepted because something else may create the folder between the two
            // calls. The second lstat then looks at what really stands there, so the type checks
            // below also cover that case.
            if (errno != ENOENT || (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST)) {
                why = "cannot create folder " + current.string() + ": " + std::strerror(errno);
                return Outcome::Failed;
            }
            if (::lstat(current.c_str(), &st) != 0) {
                why = "cannot create folder " + current.string() + ": " + std::strerror(errno);
                return Outcome::Failed;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            why = current.string() + " is a symbolic link";
            return Outcome::Unsafe;
        }
        if (!S_ISDIR(st.st_mode)) {
            why = current.string() + " is not a folder";
            return Outcome::Unsafe;
        }
    }
    return Outcome::Done;
}

// write may take only part of the block, so the loop moves on by what was taken, and a call
// interrupted by a signal is repeated. On false, errno still describes the failure for the
// caller's message.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies one entry to target through a file beside it, so that a failed entry (wrong password,
// damaged data) leaves whatever was at target before. Neither file is opened through a link.
// The entry may not write more than its header declares, nor the archive more than BUDGET.
Outcome CopyEntry(zip_t* archive, zip_uint64_t index, const fs::path& base, const fs::path& target,
                  zip_uint64_t& budget, zip_uint64_t& written, std::string& error) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Without a declared size neither the budget nor the overrun check below could work, so such
    // an entry fails.
    if (zip_stat_index(archive, index, 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = zip_strerror(archive);
        return Outcome::Failed;
    }
    // Refuses the entry by its declared size before anything is created on disk. With 40 bytes
    // left, an entry declaring 50 stops here.
    if (st.size > budget) {
        error = "the archive unpacks to more than its limit of " + std::to_string(budget) +
                " bytes left";
        return Outcome::Failed;
    }
    if (Outcome made = MakeFoldersInside(base, target.parent_path(), error); made != Outcome::Done)
        return made;
    struct stat existing;
    // A target that does not exist makes lstat fail, and that is fine: the entry simply creates
    // it.
    if (::lstat(target.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
        error = target.string() + " is a symbolic link";
        return Outcome::Unsafe;
    }
    EntryPtr entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        error = zip_strerror(archive);
        return Outcome::Failed;
    }
    // += appends to the file name without a separator, giving "a.txt.unzipping" in the same
    // folder. Staying in that folder keeps the later rename within one file system.
    fs::path temp = target;
    temp += ".unzipping";
    // O_TRUNC reuses a file left by an interrupted run. With O_NOFOLLOW a link at this name makes
    // open fail with ELOOP, which is told apart below as Unsafe.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const bool link = errno == ELOOP;
        error = (link ? temp.string() + " is a symbolic link"
                      : "cannot create " + target.string() + ": " + std::strerror(errno));
        return link ? Outcome::Unsafe : Outcome::Failed;
    }
    std::vector<char> buffer(kCopyBlock);
    written = 0;
    for (;;) {
        zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0) {
            error = zip_file_strerror(entry.get());
            break;
        }
        if (got == 0) break;
        // Tested before the block is written, so the disk never receives more than the declared
        // size. For a declared 300000 bytes the reads are 262144 and 37856; one byte more in the
        // second makes 300001, and that block is not written.
        if (written + zip_uint64_t(got) > st.size) {
            error = "the entry holds more than the " + std::to_string(st.size) +
                    " bytes its header declares";
            break;
        }
        if (!WriteAll(fd, buffer.data(), std::size_t(got))) {
            error = "cannot write " + target.string() + ": " + std::strerror(errno);
            break;
        }
        written += zip_uint64_t(got);
    }
    // The entry is closed only after its error text has been copied into error, since that text
    // belongs to it.
    entry.reset();
    // Some file systems report a failed write only on close, so its result counts, but it does not
    // replace an earlier error.
    if (::close(fd) != 0 && error.empty()) error = "cannot write " + target.string();
    std::error_code ec;
    if (error.empty()) {
        // The rename replaces an old file in one step. If it fails, for instance because a folder
        // has the target's name, the temporary file is removed below.
        fs::rename(temp, target, ec);
        if (ec) error = "cannot write " + target.string() + ": " + ec.message();
    }
    if (!error.empty()) {
        fs::remove(temp, ec);
        return Outcome::Failed;
    }
    // This cannot wrap below zero: written is at most st.size, which was at most budget. A failed
    // entry needs no deduction, because it ends the unpacking.
    budget -= written;
    return Outcome::Done;
}

// The unpacking steps over an opened source of `total` bytes.
engine::Routine UnzipSource(SourcePtr source, zip_uint64_t total, std::string outputPath,
                            std::string password, ZipTools::ZipOpeProgress zipback,
                            ZipTools::ZipOpeFinished finished, ZipTools::UnzipLimits limits) {
    float progress = 0;
    std::error_code ec;
    fs::create_directories(outputPath, ec);
    if (ec) {
        Fail(finished, "cannot create folder " + outputPath + ": " + ec.message());
        co_return;
    }
    zip_error_t openError;
    zip_error_init(&openError);
    ArchivePtr archive(zip_open_from_source(source.get(), ZIP_RDONLY, &openError));
    if (!archive) {
        std::string text = ErrorText(&openError);
        zip_error_fini(&openError);
        Fail(finished, "cannot open archive: " + text);
        co_return;
    }
    zip_error_fini(&openError);
    // Releasing comes only after a successful open. On failure the source still belongs to the
    // pointer, which frees it; keeping it here after success would free it twice.
    source.release(); // the archive owns it now
    if (!password.empty() && zip_set_default_password(archive.get(), password.c_str()) < 0) {
        Fail(finished, std::string("cannot set the password: ") + zip_strerror(archive.get()));
        co_return;
    }
    const fs::path base = fs::absolute(outputPath).lexically_normal();
    zip_uint64_t budget = limits.maxTotalBytes;
    // The count is negative only for a null archive, which was ruled out above, and an empty
    // archive goes straight to the success report.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            Fail(finished, std::string("damaged archive: ") + zip_strerror(archive.get()));
            co_return;
        }
        std::string name = raw;
        if (name.empty()) continue;
        std::string relative = name;
        // Zip stores top-level files as "/a.txt", so one leading slash is dropped to place them
        // directly in the output folder. After "//a.txt" one slash remains, and TargetInside
        // refuses the absolute path.
        if (relative.front() == '/' || relative.front() == '\\') relative.erase(0, 1);
        auto target = TargetInside(base, relative);
        if (!target) {
            engine::Debug::LogWarning("ZipTools: skipped entry outside the output folder: " + name);
            continue;
        }
        std::string error;
        // A trailing slash marks a folder entry. Folders and skipped entries go on without a
        // yield, so several of them can pass within one frame.
        if (name.back() == '/') {
            Outcome made = MakeFoldersInside(base, *target, error);
            if (made == Outcome::Unsafe) {
                engine::Debug::LogWarning("ZipTools: skipped entry " + name + ": " + error);
            } else if (made == Outcome::Failed) {
                Fail(finished, error);
                co_return;
            }
            continue;
        }
        zip_uint64_t written = 0;
        Outcome copied =
            CopyEntry(archive.get(), zip_uint64_t(i), base, *target, budget, written, error);
        if (copied == Outcome::Unsafe) {
            engine::Debug::LogWarning("ZipTools: skipped entry " + name + ": " + error);
            continue;
        }
        if (copied == Outcome::Failed) {
            Fail(finished, "cannot unpack " + name + ": " + error);
            co_return;
        }
        if (zipback) {
            // The unpacked bytes are measured against the packed size of the archive: with total
            // 1000, files of 600 and 900 bytes report 0.6 and then 1.5.
            progress += float(written) / float(total);
            zipback("正在解压文件:" + name, progress);
        }
        co_yield engine::EndOfFrame{};
    }
    // Closes the archive before the callback runs, so that finished finds its source already
    // released.
    archive.reset();
    if (finished) finished(true, {});
}

} // namespace

engine::Routine ZipTools::Zip(std::vector<std::string> fileOrDirectoryArray,
                              std::string outputPathName, std::string password,
                              std::vector<std::string> filter, ZipOpeProgress zipback,
                              ZipOpeFinished finished) {
    // Shared with the worker that finishes the archive, which may outlive this routine.
    auto out = std::make_shared<ZipOutputStream>(outputPathName, password, 6);
    if (!out->Ok()) {
        Fail(finished, out->Error());
        co_return;
    }
    const std::size_t count = fileOrDirectoryArray.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = fileOrDirectoryArray[i];
        // A path that passes neither test adds no entry and raises no error, though its progress
        // is still reported.
        if (PathTools::IsDirectory(path)) {
            // The inner routine is stepped by hand and each value it yields is passed on, so its
            // pauses become pauses of this routine.
            for (auto step = ZipDirectory(path, {}, *out, filter); step.MoveNext();) {
                co_yield std::move(step.Current());
            }
        } else if (PathTools::IsKeepFile(path)) {
            for (auto step = ZipFile(path, {}, *out, filter); step.MoveNext();) {
                co_yield std::move(step.Current());
            }
        }
        // ZipDirectory and ZipFile return no result; their failures are recorded in the stream, so
        // it is asked after each path.
        if (!out->Ok()) {
            Fail(finished, out->Error());
            co_return;
        }
        // With four paths the values are 0, 0.25, 0.5 and 0.75; 1 is kept for the finished
        // archive.
        if (zipback) zipback("正在压缩 " + path, float(i) / float(count));
    }
    // Compression happens while the archive is written; a worker does it so that the frame
    // goes on, and the routine waits for it frame by frame.
    struct Finishing {
        // ok is a plain bool: the worker sets it before the release store on done, and the routine
        // reads it only after the acquire load has seen true.
        std::atomic<bool> done{false};
        bool ok = false;
    };
    auto state = std::make_shared<Finishing>();
    // The lambda copies both shared pointers, so the stream and the state survive even if the
    // routine is destroyed first. The source files are read during this step and have to stay in
    // place until it ends.
    std::thread worker([out, state] {
        state->ok = out->Finish();
        state->done.store(true, std::memory_order_release);
    });
    // A routine dropped before the worker ends lets it run on alone (it holds what it
    // needs); otherwise the worker is joined, so no thread outlives the archive's use.
    struct DetachIfDropped {
        // Destroying a std::thread that is still joinable ends the program. The guard is declared
        // after worker and so is destroyed before it; after the join below it has nothing to do.
        std::thread& thread;
        ~DetachIfDropped() {
            if (thread.joinable()) thread.detach();
        }
    } guard{worker};
    while (!state->done.load(std::memory_order_acquire))
        co_yield nullptr;
    worker.join();
    if (!state->ok) {
        Fail(finished, out->Error());
        co_return;
    }
    if (zipback) zipback("压缩完毕", 1.0f);
    if (finished) finished(true, {});
}

engine::Routine ZipTools::ZipFile(std::string filePathName, std::string parentRelPath,
                                  ZipOutputStream& zipOutputStream,
                                  std::vector<std::string> filter) {
    // A file matching the filter adds no entry but still uses up a frame.
    if (!PathTools::CheckSuffix(filePathName, filter)) {
        // The slash is added even when parentRelPath is empty, unlike in Combine, so a top-level
        // file becomes "/a.txt".
        std::string name = parentRelPath + "/" + fs::path(filePathName).filename().string();
        zipOutputStream.PutFile(name, filePathName);
    }
    co_yield engine::EndOfFrame{};
}

engine::Routine ZipTools::ZipDirectory(std::string path, std::string parentRelPath,
                                       ZipOutputStream& zipOutputStream,
                                       std::vector<std::string> filter) {
    const std::string folderName = PathTools::GetPathFolderName(path);
    zipOutputStream.PutDirectory(Combine(parentRelPath, folderName + "/"));
    // The listing is completed before the first yield, so no directory handle stays open across
    // frames and files added to the folder meanwhile are not picked up.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) {
            folders.push_back(it->path().string());
        } else if (it->is_regular_file(ec)) {
            files.push_back(it->path().string());
        }
    }
    if (ec) {
        // The folder entry has already been added, but a failed stream writes nothing, so no
        // partial archive results. Zip sees the failure once this routine ends, and so does each
        // enclosing level.
        zipOutputStream.Fail("cannot list folder " + path + ": " + ec.message());
        co_return;
    }
    // With folderName "res" and an empty parent this is "res": its files become "res/a.txt", and a
    // sub-folder "sub" gets "res" as its parent and becomes "res/sub/".
    const std::string inner = Combine(parentRelPath, folderName);
    for (const auto& file : files) {
        for (auto step = ZipFile(file, inner, zipOutputStream, filter); step.MoveNext();) {
            co_yield std::move(step.Current());
        }
    }
    for (const auto& folder : folders) {
        for (auto step = ZipDirectory(folder, inner, zipOutputStream, filter); step.MoveNext();) {
            co_yield std::move(step.Current());
        }
    }
}

engine::Routine ZipTools::UnzipFile(std::string filePathName, std::string outputPath,
                                    std::string password, ZipOpeProgress zipback,
                                    ZipOpeFinished finished, UnzipLimits limits) {
    std::error_code ec;
    // The packed size serves as the total for progress. A missing file sets ec here, and the test
    // below then stops before asking for the file type.
    auto total = fs::file_size(filePathName, ec);
    if (ec || !fs::is_regular_file(filePathName, ec)) {
        Fail(finished, "cannot open archive " + filePathName + ": file not found");
        co_return;
    }
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr source(zip_source_file_create(filePathName.c_str(), 0, 0, &error));
    if (!source) {
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        Fail(finished, "cannot open archive " + filePathName + ": " + text);
        co_return;
    }
    zip_error_fini(&error);
    // The callbacks and strings are moved into the inner routine, which from here on makes the one
    // call of finished.
    for (auto step =
             UnzipSource(std::move(source), total, std::move(outputPath), std::move(password),
                         std::move(zipback), std::move(finished), limits);
         step.MoveNext();) {
        co_yield std::move(step.Current());
    }
}

// The 0 passed to zip_source_buffer_create leaves ownership of the bytes here: libzip reads them
// in place and does not free them. fileBytes therefore must not be moved or changed while the
// steps run.
engine::Routine ZipTools::UnzipFile(std::vector<std::uint8_t> fileBytes, std::string outputPath,
                                    std::string password, ZipOpeProgress zipback,
                                    ZipOpeFinished finished, UnzipLimits limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The bytes live in this routine's frame for as long as the archive reads them.
    SourcePtr source(zip_source_buffer_create(fileBytes.data(), fileBytes.size(), 0, &error));
    if (!source) {
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        Fail(finished, "cannot open archive: " + text);
        co_return;
    }
    zip_error_fini(&error);
    for (auto step =
             UnzipSource(std::move(source), fileBytes.size(), std::move(outputPath),
                         std::move(password), std::move(zipback), std::move(finished), limits);
         step.MoveNext();) {
        co_yield std::move(step.Current());
    }
}

engine::Routine ZipTools::UnzipFile(std::unique_ptr<std::istream> inputStream,
                                    std::string outputPath, std::string password,
                                    ZipOpeProgress zipback, ZipOpeFinished finished,
                                    UnzipLimits limits) {
    if (!inputStream || !*inputStream) {
        Fail(finished, "cannot open archive: no readable stream");
        co_return;
    }
    // The length is found by seeking to the end. No rewind is needed, because StreamSource goes
    // back to 0 when libzip opens it. A stream that cannot seek gives -1.
    inputStream->seekg(0, std::ios::end);
    std::streamoff length = inputStream->tellg();
    if (length < 0) {
        Fail(finished, "cannot open archive: the stream cannot seek");
        co_return;
    }
    // The state is a raw pointer because its ownership passes to libzip: once the source exists,
    // ZIP_SOURCE_FREE deletes it. If creating the source fails, that command never comes, so the
    // branch below cleans up by hand.
    auto* state = new StreamSource{std::move(inputStream), zip_uint64_t(length), 0, {}};
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr source(zip_source_function_create(&StreamSource::Callback, state, &error));
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        Fail(finished, "cannot open archive: " + text);
        co_return;
    }
    zip_error_fini(&error);
    for (auto step =
             UnzipSource(std::move(source), zip_uint64_t(length), std::move(outputPath),
                         std::move(password), std::move(zipback), std::move(finished), limits);
         step.MoveNext();) {
        co_yield std::move(step.Current());
    }
}

} // namespace ormek
