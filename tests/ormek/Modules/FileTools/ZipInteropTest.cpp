// Archives exchanged with Info-ZIP and Python's zipfile on this machine.
#include <gtest/gtest.h>

#include "ormek/Modules/FileTools/ZipTools.h"
#include "tests/ormek/Modules/FileTools/FileToolsTestSupport.h"

using ormek::ZipTools;

namespace {

// One table serves as both input and expected output: MakeSample builds it on disk and the tests
// compare it with TreeOf after unpacking. A key ending in "/" is a folder with empty content. The
// map sorts "res/" ahead of "res/a.txt", so a folder is made before what lies in it.
const std::map<std::string, std::string> kSampleTree = {
    {"top.txt", "top level file\n"},
    {"res/", ""},
    {"res/a.txt", std::string(3000, 'a') + "\n"},
    {"res/sub/", ""},
    {"res/sub/b.txt", "bbb"},
    {"res/sub/名字.txt", "unicode name"},
};

void MakeSample(const fs::path& root) {
    for (const auto& [name, content] : kSampleTree) {
        // back() needs a non-empty name, which holds for the keys in kSampleTree.
        if (name.back() == '/')
            fs::create_directories(root / name);
        else
            WriteText(root / name, content);
    }
}

// Returns the success flag given to the finishing callback, and false if that callback never
// comes. The error text is copied out only when the caller passes a pointer for it.
bool Unzip(const std::string& archive, const std::string& out, const std::string& password,
           std::string* error = nullptr) {
    bool ok = false;
    // The callback writes to locals by reference, so the routine has to be run to its end before
    // this function returns.
    RunToEnd(
        ZipTools::UnzipFile(archive, out, password, {}, [&](bool success, const std::string& text) {
            ok = success;
            if (error) *error = text;
        }));
    return ok;
}

// Packs the sample as two listed paths, a file and a folder. The file is stored as "/top.txt" and
// the folder's content under "res/", which is why the readers below meet a leading slash on one
// entry only.
std::string ZipWithTools(const ScratchFolder& dir, const std::string& password) {
    MakeSample(dir.path() / "src");
    const std::string archive = dir / "tools.zip";
    bool ok = false;
    RunToEnd(ZipTools::Zip({dir / "src/top.txt", dir / "src/res"}, archive, password, {}, {},
                           [&](bool success, const std::string&) { ok = success; }));
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed pack is
    // recorded here and the caller goes on with the path.
    EXPECT_TRUE(ok);
    return archive;
}

} // namespace

TEST(ZipInterop, InfoZipUnpacksAPasswordArchive) {
    ScratchFolder dir;
    const std::string archive = ZipWithTools(dir, "s3cret pw");
    // Exit status 1 is Info-ZIP's warning for the leading "/" it strips from "/top.txt".
    int status = Shell("unzip -q -o -P " + Quote("s3cret pw") + " " + Quote(archive) + " -d " +
                       Quote(dir / "unzip") + " >/dev/null 2>&1");
    EXPECT_TRUE(status == 0 || status == 1) << status;
    // The status check lets a warning through, so this comparison is what proves names and
    // contents. With the slash stripped, "/top.txt" lands as "top.txt" and matches its key.
    EXPECT_EQ(TreeOf(dir.path() / "unzip"), kSampleTree);
}

TEST(ZipInterop, PythonReadsEntryNamesAndUnpacksAPasswordArchive) {
    ScratchFolder dir;
    const std::string archive = ZipWithTools(dir, "pw");
    const std::string script = dir / "read.py";
    // Bit 0 of an entry's flags marks it as encrypted. Folder entries are left out of the
    // assertion, and a failed assertion ends Python with a non-zero status, which the check on
    // Shell turns into a test failure.
    WriteText(script, R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print("|".join(i.filename for i in z.infolist()))
assert all(i.flag_bits & 1 for i in z.infolist() if not i.is_dir())
z.extractall(sys.argv[2], pwd=b"pw")
)");
    const std::string names = dir / "names.txt";
    ASSERT_EQ(Shell("python3 " + Quote(script) + " " + Quote(archive) + " " + Quote(dir / "py") +
                    " >" + Quote(names)),
              0);
    // The names are compared in archive order and as stored, so the slash of "/top.txt" still
    // shows here although it is gone from the extracted tree.
    EXPECT_EQ(ReadText(names), "/top.txt|res/|res/a.txt|res/sub/|res/sub/b.txt|res/sub/名字.txt\n");
    EXPECT_EQ(TreeOf(dir.path() / "py"), kSampleTree);
}

TEST(ZipInterop, UnzipFileReadsAnInfoZipPasswordArchive) {
    ScratchFolder dir;
    MakeSample(dir.path() / "src");
    const std::string archive = dir / "infozip.zip";
    // Changing into the source folder makes zip store relative names such as "top.txt", and -r
    // adds the folder entries. The space in the password shows that it is taken whole.
    ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -r -P 'p w' " + Quote(archive) +
                    " top.txt res"),
              0);
    std::string error;
    EXPECT_TRUE(Unzip(archive, dir / "out", "p w", &error)) << error;
    EXPECT_EQ(TreeOf(dir.path() / "out"), kSampleTree);
    // The same archive must fail with another password. It goes to a folder of its own, apart from
    // the tree already compared.
    EXPECT_FALSE(Unzip(archive, dir / "wrong", "not it"));
}

TEST(ZipInterop, UnzipFileReadsAPythonArchiveWithoutFolderEntries) {
    ScratchFolder dir;
    const std::string archive = dir / "python.zip";
    // writestr adds just the two files, so the archive has no "a/" or "a/b/" entry. Those folders
    // appear in the expected tree because unpacking has to create the parents of a file by itself.
    ASSERT_EQ(Shell("python3 -c " +
                    Quote("import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('a/b/c.txt', 'deep')\n"
                          "    z.writestr('名字.txt', 'name')\n") +
                    " " + Quote(archive)),
              0);
    std::string error;
    EXPECT_TRUE(Unzip(archive, dir / "out", "", &error)) << error;
    EXPECT_EQ(TreeOf(dir.path() / "out"),
              (std::map<std::string, std::string>{
                  {"a/", ""}, {"a/b/", ""}, {"a/b/c.txt", "deep"}, {"名字.txt", "name"}}));
}
