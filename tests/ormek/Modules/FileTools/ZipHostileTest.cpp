// Archives and output folders set up to make unpacking write where it must not, or more than
// the archive admits to holding.
#include "ormek/Modules/FileTools/ZipTools.h"

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "tests/ormek/Modules/FileTools/FileToolsTestSupport.h"
#include "tests/ormek/Modules/FileTools/ZipTestArchive.h"

using ormek::ZipTools;

namespace {

// The flag called tells a callback that reported failure from one that never ran.
struct Result {
    bool called = false, ok = false;
    std::string error;
};

Result Unzip(const std::string& archive, const std::string& out,
             ZipTools::UnzipLimits limits = {}) {
    Result result;
    // The routine is stepped to its end before this function returns, so the callback can safely
    // capture the local result by reference.
    RunToEnd(ZipTools::UnzipFile(
        archive, out, "", {},
        [&](bool ok, const std::string& error) {
            result = {true, ok, error};
        },
        limits));
    return result;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rewrites the uncompressed size of every entry in both headers.
void PatchDeclaredSizes(const std::string& path, std::uint32_t size) {
    std::string bytes = ReadAll(path);
    // Writes the size low byte first at a fixed offset from each signature: 1000 is 0x3E8 and
    // becomes E8 03 00 00. Bytes are replaced in place, so the archive keeps its length and its
    // internal offsets stay valid.
    auto patch = [&](const std::string& signature, size_t offset) {
        for (size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = char((size >> (8 * i)) & 0xFF);
        }
    };
    // The local header holds the uncompressed size at offset 22. The central directory header has
    // one more two-byte field before it, hence 24 there.
    patch(std::string("PK\x03\x04", 4), 22);
    patch(std::string("PK\x01\x02", 4), 24);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST(ZipTools, UnzipNeverWritesThroughSymbolicLinksInTheOutputFolder) {
    ScratchFolder dir;
    const fs::path out = dir.path() / "out";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    WriteText(outside / "victim.txt", "precious");
    // Three traps: a linked folder that would carry entries below it outside, a link at the
    // temporary name used while a.txt is unpacked, and a link at the final name of b.txt.
    fs::create_directory_symlink(outside, out / "sub");
    fs::create_symlink(outside / "victim.txt", out / "a.txt.unzipping");
    fs::create_symlink(outside / "victim.txt", out / "b.txt");
    const std::string archive = dir / "links.zip";
    ASSERT_TRUE(CraftArchive(archive, {{"sub/file.txt", "evil"},
                                       {"sub/", ""},
                                       {"sub/deeper/", ""},
                                       {"a.txt", "evil"},
                                       {"b.txt", "evil"},
                                       {"good.txt", "good"}}));
    engine::LogCapture log;
    Result result = Unzip(archive, out.string());
    // Skipped entries do not make the whole run fail; good.txt must still be unpacked.
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadAll(outside / "victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(outside / "file.txt"));
    EXPECT_FALSE(fs::exists(outside / "deeper"));
    EXPECT_EQ(ReadAll(out / "good.txt"), "good");
    EXPECT_FALSE(fs::exists(out / "a.txt"));
    for (const char* entry : {"sub/file.txt", "sub/deeper/", "a.txt", "b.txt"}) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 std::string("ZipTools: skipped entry ") + entry))
            << entry;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is a symbolic link"));
}

TEST(ZipTools, AnEntryHoldingMoreThanItsHeaderDeclaresIsAnError) {
    ScratchFolder dir;
    const std::string archive = dir / "bomb.zip";
    // One mebibyte of zeros, declared below as 1000 bytes, so the real content exceeds the header
    // by far.
    ASSERT_TRUE(CraftArchive(archive, {{"big.bin", std::string(1 << 20, '\0')}}));
    PatchDeclaredSizes(archive, 1000);
    engine::LogCapture log;
    Result result = Unzip(archive, dir / "out");
    EXPECT_TRUE(result.called);
    EXPECT_FALSE(result.ok);
    // Nothing may appear under the final name when an entry fails.
    EXPECT_FALSE(fs::exists(dir.path() / "out/big.bin"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot unpack big.bin"));
}

TEST(ZipTools, UnpackingStopsAtTheCallersTotalLimit) {
    ScratchFolder dir;
    const std::string archive = dir / "three.zip";
    ASSERT_TRUE(CraftArchive(archive, {{"1.txt", std::string(4000, '1')},
                                       {"2.txt", std::string(4000, '2')},
                                       {"3.txt", std::string(4000, '3')}}));
    engine::LogCapture log;
    // Two files make 8000 bytes and fit; the third would bring the total to 12000, over the limit
    // of 10000. Files finished before that point stay in the folder.
    Result result = Unzip(archive, dir / "out", {10000});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("more than its limit"), std::string::npos) << result.error;
    EXPECT_TRUE(fs::exists(dir.path() / "out/2.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "out/3.txt"));
    // The default limit admits the whole archive.
    EXPECT_TRUE(Unzip(archive, dir / "all").ok);
    EXPECT_TRUE(fs::exists(dir.path() / "all/3.txt"));
}

TEST(ZipTools, ZipWithNothingToPackLeavesAnEmptyValidArchive) {
    ScratchFolder dir;
    WriteText(dir.path() / "only.meta", "filtered out");
    const std::string archive = dir / "out.zip";
    // The old file is not an archive, so the checks below fail if it is left in place.
    WriteText(archive, "an older file at the path");
    bool ok = false;
    RunToEnd(ZipTools::Zip({dir / "only.meta"}, archive, "", {".meta"}, {},
                           [&](bool success, const std::string&) { ok = success; }));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(fs::exists(archive));
    int code = 0;
    // The consistency flag makes libzip check the archive more strictly on opening, so success
    // says more than that the file exists.
    zip_t* opened = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    ASSERT_NE(opened, nullptr) << code;
    EXPECT_EQ(zip_get_num_entries(opened, 0), 0);
    // Closes the archive without writing anything back, so the next reader sees the file as Zip
    // left it.
    zip_discard(opened);
    // Python's reader agrees that it is an archive of nothing.
    const std::string check = "python3 -c 'import sys, zipfile; "
                              "sys.exit(len(zipfile.ZipFile(sys.argv[1]).namelist()))' " +
                              archive;
    // The script exits with the number of entries, and a reader error also gives a non-zero
    // status, so 0 means both readable and empty.
    EXPECT_EQ(std::system(check.c_str()), 0);
}
