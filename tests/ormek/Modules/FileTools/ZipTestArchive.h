/*
 * Lists an archive's entries as plain structs, and builds small archives from name and content
 * pairs, so a test can inspect what was packed or unpack names that a normal packer would not
 * write. Each function opens and ends its own libzip handle. Neither raises a test failure: an
 * archive that cannot be opened gives an empty list, and a failed build gives false, so the caller
 * has to check.
 */
#pragma once
// Reading and crafting archives in tests straight through libzip, independent of ZipTools.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

struct ArchiveEntry {
    std::string name;
    zip_uint64_t size = 0;
    bool encrypted = false;
    std::time_t mtime = 0;
    zip_uint16_t compression = 0;
};

inline std::vector<ArchiveEntry> ListArchive(const std::string& path) {
    std::vector<ArchiveEntry> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        // st.name points to memory owned by the open archive; the entry copies it into a string
        // before zip_discard releases it.
        entries.push_back(
            {st.name, st.size, st.encryption_method != ZIP_EM_NONE, st.mtime, st.comp_method});
    }
    zip_discard(archive);
    return entries;
}

// Writes an archive of (name, content) entries as given, names unchecked; a name ending
// in "/" becomes a folder entry.
inline bool CraftArchive(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& entries,
                         const char* password = nullptr) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    for (const auto& [name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), 0);
            continue;
        }
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only when the
        // archive is closed. The loop binds references to the elements of entries, so the data
        // lives until then; a copy local to the loop would be gone.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            // A successful zip_file_add takes over the source. After a failure it still belongs to
            // the caller and is freed here.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (password) {
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password);
        }
    }
    // The calls above only queue changes. The archive is written here, so this result stands for
    // the whole write.
    return zip_close(archive) == 0;
}
