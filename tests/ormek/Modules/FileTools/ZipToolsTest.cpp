/*
 * Runs the pack and unpack routines to their end and compares what they leave behind: archive
 * entries, unpacked trees, progress reports, the finishing callback and the log. Recorder steps a
 * routine itself and counts its end-of-frame yields, so a report can be tied to the frame it came
 * in; tests that do not care about frames use RunToEnd. Outcome catches the final result.
 * ListArchive and CraftArchive go to libzip directly, so packing and unpacking can each be judged
 * without the other. The callbacks point back into their Recorder or Outcome, which must outlive
 * the routine.
 */
#include "ormek/Modules/FileTools/ZipTools.h"

#include <ctime>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "tests/ormek/Modules/FileTools/FileToolsTestSupport.h"
#include "tests/ormek/Modules/FileTools/ZipTestArchive.h"

using ormek::ZipTools;
using ::testing::ElementsAre;

namespace {

// The defaulted comparison lets whole reports be matched at once. It compares progress exactly, so
// an expected value has to be the same float, as with 1.0f / 3.0f.
struct Report {
    std::string describe;
    float progress;
    int framesBefore; // end-of-frame yields seen before this report
    bool operator==(const Report&) const = default;
};

// The called flag tells a reported failure from a callback that never came, since ok is false in
// both cases. Callback captures this, so the object must stay where it is until the routine has
// ended.
struct Outcome {
    bool called = false;
    bool ok = false;
    std::string error;
    ZipTools::ZipOpeFinished Callback() {
        return [this](bool success, const std::string& text) {
            called = true;
            ok = success;
            error = text;
        };
    }
};

// Runs a routine while recording its progress reports with the frame they came in.
class Recorder {
public:
    ZipTools::ZipOpeProgress Callback() {
        return [this](const std::string& describe, float progress) {
            reports.push_back({describe, progress, frames});
        };
    }
    // Reports made inside MoveNext are stamped before the yield that ends the step is counted. If
    // a routine yields a frame and then reports, the report carries 1; if it reports first, it
    // carries 0. The frames member is not reset here, so a second run on the same Recorder would
    // count on.
    RoutineRun Run(engine::Routine routine) {
        RoutineRun run;
        while (routine.MoveNext()) {
            ++run.steps;
            if (std::holds_alternative<engine::EndOfFrame>(routine.Current())) {
                ++run.endOfFrames;
                ++frames;
            }
            // Waiting on the worker that finishes an archive: real time, as frames would give.
            if (std::holds_alternative<std::monostate>(routine.Current()))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            // Turns an endless routine into a test failure. A routine that does nothing but wait
            // on its worker sleeps 100 microseconds a step, so it gets at least 100 seconds before
            // this limit.
            if (run.steps > 1000000) {
                ADD_FAILURE() << "routine did not end";
                break;
            }
        }
        return run;
    }
    std::vector<Report> reports;
    int frames = 0;
};

std::vector<std::string> Names(const std::vector<ArchiveEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    return names;
}

// The sample tree: top.txt, res/a.txt, res/a.txt.meta, res/sub/b.txt.
void MakeSample(const ScratchFolder& dir) {
    WriteText(dir.path() / "top.txt", "top level file");
    WriteText(dir.path() / "res/a.txt", std::string(5000, 'a'));
    WriteText(dir.path() / "res/a.txt.meta", "meta");
    WriteText(dir.path() / "res/sub/b.txt", "bbb");
}

} // namespace

TEST(ZipTools, ZipNamesEntriesFiltersAndReportsPerListedPath) {
    ScratchFolder dir;
    MakeSample(dir);
    const std::string archive = dir / "out.zip";
    // Progress is the index of the listed path over the number of paths: 0/3, 1/3, 2/3, then 1 at
    // the end. The missing path keeps its share and does not fail the run. Frames go 1 for
    // top.txt, then 4 after the three files in res.
    const std::vector<std::string> paths = {dir / "top.txt", dir / "missing", dir / "res"};
    Recorder recorder;
    Outcome outcome;
    std::time_t before = std::time(nullptr);
    recorder.Run(
        ZipTools::Zip(paths, archive, "", {".meta"}, recorder.Callback(), outcome.Callback()));
    EXPECT_TRUE(outcome.ok) << outcome.error;

    // One frame per file, filtered files included; the missing path reports without a frame.
    EXPECT_THAT(recorder.reports, ElementsAre(Report{"正在压缩 " + paths[0], 0.0f, 1},
                                              Report{"正在压缩 " + paths[1], 1.0f / 3.0f, 1},
                                              Report{"正在压缩 " + paths[2], 2.0f / 3.0f, 4},
                                              Report{"压缩完毕", 1.0f, 4}));

    auto entries = ListArchive(archive);
    // A file listed directly is stored with a leading slash, while a folder is stored under its
    // own name with its content below. The filtered res/a.txt.meta is absent although it cost a
    // frame.
    EXPECT_THAT(Names(entries),
                ElementsAre("/top.txt", "res/", "res/a.txt", "res/sub/", "res/sub/b.txt"));
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry.encrypted) << entry.name;
        // DOS time stamps have a resolution of two seconds.
        EXPECT_GE(entry.mtime, before - 2) << entry.name;
        EXPECT_LE(entry.mtime, std::time(nullptr) + 2) << entry.name;
    }
    // "top level file" has 14 bytes. Indexing is sound here only in the order checked above: 0 is
    // the file, 1 the folder "res/", 2 the 5000 letters.
    EXPECT_EQ(entries[0].size, 14u);
    EXPECT_EQ(entries[1].size, 0u);
    EXPECT_EQ(entries[2].size, 5000u);
    EXPECT_EQ(entries[2].compression, ZIP_CM_DEFLATE);
}

TEST(ZipTools, PasswordEncryptsFileEntries) {
    ScratchFolder dir;
    MakeSample(dir);
    const std::string archive = dir / "out.zip";
    Outcome outcome;
    RunToEnd(ZipTools::Zip({dir / "res"}, archive, "secret", {}, {}, outcome.Callback()));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    for (const auto& entry : ListArchive(archive)) {
        // A folder entry carries no data to encrypt, so the flag has to be set exactly for the
        // names without a trailing slash.
        EXPECT_EQ(entry.encrypted, entry.name.back() != '/') << entry.name;
    }
}

TEST(ZipTools, ZipReplacesAnExistingArchive) {
    ScratchFolder dir;
    WriteText(dir.path() / "a.txt", "a");
    const std::string archive = dir / "out.zip";
    // The old file is not a valid archive, so opening it to add entries would fail. The pack
    // succeeds only if the previous content is thrown away.
    WriteText(archive, "old content that is not an archive");
    Outcome outcome;
    RunToEnd(ZipTools::Zip({dir / "a.txt"}, archive, "", {}, {}, outcome.Callback()));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_THAT(Names(ListArchive(archive)), ElementsAre("/a.txt"));
}

TEST(ZipTools, ZipIntoAMissingFolderFailsWithALoggedError) {
    ScratchFolder dir;
    WriteText(dir.path() / "a.txt", "a");
    engine::LogCapture log;
    Outcome outcome;
    RunToEnd(ZipTools::Zip({dir / "a.txt"}, dir / "no/such/folder/out.zip", "", {}, {},
                           outcome.Callback()));
    // The failure must still arrive through the callback; checking ok alone would also pass if the
    // routine just stopped.
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ZipTools: "));
}

TEST(ZipTools, UnzipRoundTripWithAndWithoutPassword) {
    for (std::string password : {"", "pass word"}) {
        SCOPED_TRACE("password '" + password + "'");
        ScratchFolder dir;
        MakeSample(dir);
        const std::string archive = dir / "out.zip";
        // No suffix is filtered this time, so res/a.txt.meta is packed and is expected back in the
        // tree.
        RunToEnd(ZipTools::Zip({dir / "top.txt", dir / "res"}, archive, password, {}, {}));
        const auto out = dir.path() / "unpacked";
        Outcome outcome;
        Recorder recorder;
        recorder.Run(ZipTools::UnzipFile(archive, out.string(), password, recorder.Callback(),
                                         outcome.Callback()));
        EXPECT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(TreeOf(out),
                  (std::map<std::string, std::string>{{"top.txt", "top level file"},
                                                      {"res/", ""},
                                                      {"res/a.txt", std::string(5000, 'a')},
                                                      {"res/a.txt.meta", "meta"},
                                                      {"res/sub/", ""},
                                                      {"res/sub/b.txt", "bbb"}}));
        // One report and one frame per file entry; progress sums sizes over the archive size.
        const float total = float(fs::file_size(archive));
        std::vector<std::string> describes;
        float expected = 0;
        for (size_t i = 0; i < recorder.reports.size(); ++i) {
            describes.push_back(recorder.reports[i].describe);
            // Unpacking reports an entry before yielding its frame, so report 0 comes after no
            // frame, report 1 after one, and the fourth file brings the total to 4. Packing does
            // it the other way round.
            EXPECT_EQ(recorder.reports[i].framesBefore, int(i));
        }
        for (const auto& entry : ListArchive(archive)) {
            if (entry.name.back() == '/') continue;
            // The files unpack to 14 + 5000 + 4 + 3 = 5021 bytes, but the divisor is the size of
            // the compressed archive, so the sum ends above 1. Folder entries are skipped because
            // they make no report. The float comparison allows for rounding that depends on the
            // order of the additions.
            expected += float(entry.size) / total;
        }
        // The order of the files is left open. The text shows the stored name, so it reads
        // "/top.txt" although the file lands as "top.txt".
        EXPECT_THAT(describes, ::testing::UnorderedElementsAre(
                                   "正在解压文件:/top.txt", "正在解压文件:res/a.txt",
                                   "正在解压文件:res/a.txt.meta", "正在解压文件:res/sub/b.txt"));
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_FLOAT_EQ(recorder.reports.back().progress, expected);
        EXPECT_GT(recorder.reports.back().progress, 1.0f); // 5000 'a' compress well
        EXPECT_EQ(recorder.frames, 4);
    }
}

TEST(ZipTools, UnzipFromBytesAndFromStreamMatchTheFileForm) {
    ScratchFolder dir;
    MakeSample(dir);
    const std::string archive = dir / "out.zip";
    RunToEnd(ZipTools::Zip({dir / "res"}, archive, "pw", {}, {}));
    const std::string bytesText = ReadText(archive);
    std::vector<std::uint8_t> bytes(bytesText.begin(), bytesText.end());

    Recorder fromFile, fromBytes, fromStream;
    fromFile.Run(ZipTools::UnzipFile(archive, dir / "file", "pw", fromFile.Callback()));
    fromBytes.Run(ZipTools::UnzipFile(bytes, dir / "bytes", "pw", fromBytes.Callback()));
    // The stream is handed over with its ownership, so the routine keeps it alive across its
    // steps.
    fromStream.Run(ZipTools::UnzipFile(std::make_unique<std::istringstream>(bytesText),
                                       dir / "stream", "pw", fromStream.Callback()));
    // The five are res/, res/a.txt, res/a.txt.meta, res/sub/ and res/sub/b.txt. Without this
    // count, three empty trees would pass the comparisons below.
    EXPECT_EQ(TreeOf(dir.path() / "file").size(), 5u);
    EXPECT_EQ(TreeOf(dir.path() / "file"), TreeOf(dir.path() / "bytes"));
    EXPECT_EQ(TreeOf(dir.path() / "file"), TreeOf(dir.path() / "stream"));
    // Equal reports include equal progress, so the bytes and stream forms must arrive at the same
    // total size as the file form.
    EXPECT_EQ(fromFile.reports, fromBytes.reports);
    EXPECT_EQ(fromFile.reports, fromStream.reports);
}

TEST(ZipTools, UnzipCreatesTheOutputFolderAndSkipsEmptyNames) {
    ScratchFolder dir;
    const std::string archive = dir / "crafted.zip";
    // Neither the three levels of the output path nor "deep" exists, and the archive has no folder
    // entry to announce the latter, so unpacking has to create all four.
    ASSERT_TRUE(CraftArchive(archive, {{"deep/file.txt", "x"}}));
    Outcome outcome;
    RunToEnd(ZipTools::UnzipFile(archive, dir / "a/b/c", "", {}, outcome.Callback()));
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(ReadText(dir.path() / "a/b/c/deep/file.txt"), "x");
}

TEST(ZipTools, UnzipNeverWritesOutsideTheOutputFolder) {
    ScratchFolder dir;
    const std::string archive = dir / "slip.zip";
    const std::string outside = (dir.path() / "outside.txt").string();
    // The first two names climb out with "..", one of them by way of an inner folder. The next two
    // put a slash or backslash in front of the climb. "/" + outside is still an absolute path
    // after one slash is dropped, and "../" tries the same with a folder entry. From dir/out,
    // "../outside.txt" would land on the path held in outside.
    ASSERT_TRUE(CraftArchive(archive, {{"../outside.txt", "evil"},
                                       {"inner/../../outside.txt", "evil"},
                                       {"/../outside.txt", "evil"},
                                       {"\\../outside.txt", "evil"},
                                       {"/" + outside, "evil"},
                                       {"../", ""},
                                       {"good.txt", "good"}}));
    engine::LogCapture log;
    Outcome outcome;
    Recorder recorder;
    recorder.Run(
        ZipTools::UnzipFile(archive, dir / "out", "", recorder.Callback(), outcome.Callback()));
    // Refused entries are skipped with a warning and do not fail the run, so the good file after
    // them is still unpacked.
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(TreeOf(dir.path() / "out"),
              (std::map<std::string, std::string>{{"good.txt", "good"}}));
    // A refused entry makes no progress report either, which leaves the one for good.txt.
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].describe, "正在解压文件:good.txt");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "../outside.txt"));
}

TEST(ZipTools, UnzipFailuresEndWithALoggedError) {
    ScratchFolder dir;
    MakeSample(dir);
    const std::string archive = dir / "out.zip";
    RunToEnd(ZipTools::Zip({dir / "res"}, archive, "right", {}, {}));
    std::string damaged = ReadText(archive);
    // XOR with a non-zero value changes each byte it touches. Only the first half is altered, so
    // the end record at the tail of the archive survives and the damage lies in front of it.
    for (size_t i = 30; i < damaged.size() / 2; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    WriteText(dir.path() / "damaged.zip", damaged);
    WriteText(dir.path() / "garbage.zip", "this is not an archive at all");
    // The cut drops the end record at the tail, from which a reader finds the entries.
    WriteText(dir.path() / "truncated.zip", ReadText(archive).substr(0, 200));

    struct Case {
        std::string name;
        std::string archive;
        std::string password;
    };
    for (const Case& c : std::vector<Case>{{"wrong password", archive, "wrong"},
                                           {"no password", archive, ""},
                                           {"missing file", dir / "missing.zip", ""},
                                           {"damaged archive", dir / "damaged.zip", "right"},
                                           {"not an archive", dir / "garbage.zip", ""},
                                           {"truncated", dir / "truncated.zip", "right"}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Outcome outcome;
        RunToEnd(ZipTools::UnzipFile(c.archive, dir / ("out-" + c.name), c.password, {},
                                     outcome.Callback()));
        EXPECT_TRUE(outcome.called);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.empty());
        // The text passed to the callback is the one that is logged, with "ZipTools: " in front.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ZipTools: " + outcome.error));
    }
}

TEST(ZipTools, AFailedEntryLeavesTheEarlierFileInPlace) {
    ScratchFolder dir;
    const std::string archive = dir / "pw.zip";
    ASSERT_TRUE(CraftArchive(archive, {{"first.txt", "first"}, {"second.txt", "second"}}, "right"));
    // This file has the name of the first encrypted entry. Opening it for writing before the wrong
    // password shows up would already have emptied it.
    WriteText(dir.path() / "out/first.txt", "saved before");
    Outcome outcome;
    RunToEnd(ZipTools::UnzipFile(archive, dir / "out", "wrong", {}, outcome.Callback()));
    EXPECT_FALSE(outcome.ok);
    // Comparing the whole tree also proves that the failed entry left no partial or temporary
    // file, and that second.txt was not written.
    EXPECT_EQ(TreeOf(dir.path() / "out"),
              (std::map<std::string, std::string>{{"first.txt", "saved before"}}));
}
