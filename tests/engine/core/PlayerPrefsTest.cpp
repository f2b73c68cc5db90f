/*
 * Exercises PlayerPrefs, a process-wide key and value store kept in an SQLite file, against real
 * files in scratch folders. The tests write through the static calls, often close the store so
 * that the next read has to come from disk, and then compare values, log entries and files. Some
 * damage the file, make the folder unusable or kill a writing child process in between. As the
 * store is shared state, the fixture points it at a new folder before a test and away from it
 * afterwards.
 */
#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SqliteStore.h"
#include "tests/engine/core/ScratchFolder.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchFolder;
using test::WriteFileBytes;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetFolder(folder.path()); }
    // Runs before the folder member is destroyed, so the store no longer points at the scratch
    // folder when that goes away.
    void TearDown() override { PlayerPrefs::SetFolder(""); }

    std::string StorePath() const { return folder / PlayerPrefs::kFileName; }

    // Files in the folder whose name starts with PREFIX.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) found.push_back(entry.path().string());
        }
        return found;
    }

    ScratchFolder folder;
};

// SQLite's full check of the store file; a file the store had to set aside reads as damaged.
std::string IntegrityCheck(const std::string& path) {
    // The capture has to exist before the store opens the file, because a damaged file is reported
    // at that moment.
    LogCapture log;
    SqliteStore db("Checked store", "", {});
    db.SetPath(path);
    std::string result = "cannot run the check";
    db.Execute("PRAGMA integrity_check", &result);
    // This must be looked at before the result: once a damaged file is set aside, the check runs
    // on the fresh file in its place and would answer "ok".
    if (log.Count(LogLevel::Error) > 0) return "set aside as damaged";
    return result;
}

TEST_F(PlayerPrefsTest, ValuesReadBackAsWritten) {
    const std::string big(100000, 'x');
    // The length is given because construction from a plain literal would stop at the NUL and
    // leave just "a".
    const std::string withNul("a\0b", 3);
    struct Case {
        std::string key, value;
    };
    // The quoted key would break the statement if keys were pasted into the SQL text, and the
    // empty value must stay distinct from a missing key.
    const std::vector<Case> strings = {
        {"empty", ""},
        {"plain", "hello"},
        {"unicode", "陀螺 टॉप ✓"},
        {"nul", withNul},
        {"big", big},
        {"", "empty key"},
        {"a'); DROP TABLE prefs; --", "quoted key"},
    };
    for (const auto& c : strings)
        ASSERT_TRUE(PlayerPrefs::SetString(c.key, c.value)) << c.key;
    const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::max(),
                                   std::numeric_limits<int>::min()};
    for (int v : ints)
        ASSERT_TRUE(PlayerPrefs::SetInt("int" + std::to_string(v), v));
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       0.1f,
                                       -3.5e-12f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_TRUE(PlayerPrefs::SetFloat("float" + std::to_string(i), floats[i]));
    // NaN is kept out of the list because it compares unequal to itself. SQLite also turns a NaN
    // bound as a double into NULL, so it needs care of its own.
    ASSERT_TRUE(PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));

    for (const auto& c : strings)
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "?"), c.value) << c.key;
    for (int v : ints)
        EXPECT_EQ(PlayerPrefs::GetInt("int" + std::to_string(v), 42), v);
    for (size_t i = 0; i < floats.size(); ++i) {
        // The default of 42 is not among the written values, so a lost key cannot pass for a
        // correct read.
        float read = PlayerPrefs::GetFloat("float" + std::to_string(i), 42.0f);
        EXPECT_EQ(read, floats[i]) << i;
        // -0.0f equals 0.0f, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i])) << i;
    }
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 1.0f)));
}

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(PlayerPrefs::HasKey("NationId"));
    EXPECT_EQ(PlayerPrefs::GetInt("NationId", 51), 51);
    // With no default given, the getters fall back to 0, 0.0f and the empty string.
    EXPECT_EQ(PlayerPrefs::GetInt("NationId"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("AppSoundValue", 1.0f), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("AppSoundValue"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerData", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetString("PlayerData"), "");
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsDefault) {
    PlayerPrefs::SetInt("k", 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 7);

    PlayerPrefs::SetString("k", "12");
    // The string "12" is not parsed as a number. Setting a key to another type replaces the old
    // value, so the earlier 7 is gone too.
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "12");

    PlayerPrefs::SetFloat("k", 3.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("k"), 3.0f);
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAll) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "2");
    PlayerPrefs::SetFloat("c", 3.0f);
    EXPECT_TRUE(PlayerPrefs::DeleteKey("a"));
    // The result tells whether the store carried out the deletion, not whether the key was there.
    EXPECT_TRUE(PlayerPrefs::DeleteKey("never-set"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));

    EXPECT_TRUE(PlayerPrefs::DeleteAll());
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    PlayerPrefs::SetInt("a", 4); // the store still takes writes
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 4);
}

TEST_F(PlayerPrefsTest, ValuesSurviveReopening) {
    PlayerPrefs::SetInt("NationId", 86);
    PlayerPrefs::SetFloat("AppMusicValue", 0.25f);
    PlayerPrefs::SetString("PlayerData", R"({"UserId":"u1"})");
    // Deleting and setting the key again checks that the last write wins in the file: 86, then
    // nothing, then 33.
    PlayerPrefs::DeleteKey("NationId");
    PlayerPrefs::SetInt("NationId", 33);
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    EXPECT_TRUE(fs::exists(StorePath()));

    LogCapture log;
    // The first read after Close opens the file again, and the capture shows that a normal
    // reopening logs no warning.
    EXPECT_EQ(PlayerPrefs::GetInt("NationId"), 33);
    EXPECT_EQ(PlayerPrefs::GetFloat("AppMusicValue"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerData"), R"({"UserId":"u1"})");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(PlayerPrefsTest, DefaultFolderIsThePersistentDataPath) {
    Application::SetPersistentDataPath(folder / "data");
    PlayerPrefs::SetFolder("");
    EXPECT_EQ(PlayerPrefs::FilePath(), folder / "data/prefs.sqlite");
    // The test does not create the data folder itself; after the first write the store file has to
    // be there.
    PlayerPrefs::SetInt("x", 1);
    EXPECT_TRUE(fs::is_regular_file(folder / "data/prefs.sqlite"));
    Application::SetPersistentDataPath("");
}

// A damaged store file is kept aside untouched and a fresh store takes its place.
TEST_F(PlayerPrefsTest, DamagedFileIsSetAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    // 300 values of 400 characters make at least 120,000 bytes, enough for the damage to hit
    // stored data. Closing first means the file is changed while the store does not have it open.
    auto fillAndClose = [] {
        for (int i = 0; i < 300; ++i)
            PlayerPrefs::SetString("key" + std::to_string(i), std::string(400, char('a' + i % 26)));
        PlayerPrefs::Close();
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const std::string& path) { WriteFileBytes(path, std::string(5000, 'z')); }},
        {"truncated",
         [&](const std::string& path) {
             fillAndClose();
             fs::resize_file(path, fs::file_size(path) / 2);
         }},
        {"overwritten page",
         [&](const std::string& path) {
             fillAndClose();
             std::string bytes = ReadFileBytes(path);
             // The range below covers the fourth and fifth blocks of 4096 bytes, so the file must
             // reach well past them. The header at the start stays intact, which makes this damage
             // harder to notice than a file that is no database at all.
             ASSERT_GT(bytes.size(), 4096u * 8);
             for (size_t i = 4096 * 3; i < 4096 * 5; ++i)
                 bytes[i] = char(0xA5 ^ i);
             WriteFileBytes(path, bytes);
         }},
        {"other layout",
         [](const std::string& path) {
             // This is a sound SQLite file, but its prefs table has other columns. The store must
             // treat that like damage and not write into it.
             SqliteStore other("Other", "CREATE TABLE prefs (name TEXT)", {});
             other.SetPath(path);
             ASSERT_TRUE(other.EnsureOpen());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case lets the test expect exactly one file set aside.
        ScratchFolder caseFolder;
        PlayerPrefs::SetFolder(caseFolder.path());
        const std::string path = caseFolder / PlayerPrefs::kFileName;
        c.damage(path);
        const std::string damagedBytes = ReadFileBytes(path);

        LogCapture log;
        // The first call to meet the damaged file has to succeed on the fresh store, and the
        // caller sees no failure.
        EXPECT_TRUE(PlayerPrefs::SetInt("after", 5));
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 5);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "Player preferences file " + path + " is damaged"));

        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(caseFolder.path())) {
            std::string name = entry.path().filename().string();
            // SQLite can keep a write-ahead log beside a database under the same name plus "-wal";
            // it is not counted as a second damaged file.
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && !name.ends_with("-wal"))
                aside.push_back(entry.path().string());
        }
        ASSERT_EQ(aside.size(), 1u);
        // Comparing to a bool keeps a mismatch from printing thousands of raw bytes.
        EXPECT_TRUE(ReadFileBytes(aside[0]) == damagedBytes) << "the damaged file was changed";
        EXPECT_TRUE(log.Contains(LogLevel::Error, "kept it as " + aside[0]));

        PlayerPrefs::Close();
        log.Clear();
        // Reopening must find the fresh store in order, without a second replacement or a warning.
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 5);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        EXPECT_EQ(IntegrityCheck(path), "ok");
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, UnusableFolderKeepsValuesForTheRunButNoWriteClaimsToBeSaved) {
    WriteFileBytes(folder / "file", "x");
    PlayerPrefs::SetFolder(folder / "file/sub"); // a folder under a regular file cannot exist
    LogCapture log;
    // False means not saved, yet the value is held in memory and can be read back below.
    EXPECT_FALSE(PlayerPrefs::SetInt("k", 3));
    EXPECT_FALSE(PlayerPrefs::SetString("s", "v"));
    EXPECT_FALSE(PlayerPrefs::SetFloat("f", 1.5f));
    EXPECT_FALSE(PlayerPrefs::DeleteKey("s"));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be opened"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory only"));
    size_t notSaved = 0;
    // Four calls failed to save, but the notice must appear once and not per call.
    for (const auto& e : log.Entries())
        notSaved += e.text.find("Player preferences are not saved") != std::string::npos;
    EXPECT_EQ(notSaved, 1u);
    // Back on a usable folder, writes are saved and say so again.
    PlayerPrefs::SetFolder(folder.path());
    EXPECT_TRUE(PlayerPrefs::SetInt("k", 4));
}

TEST_F(PlayerPrefsTest, TheStoreFileIsReadableByItsOwnerOnly) {
    ASSERT_TRUE(PlayerPrefs::SetInt("k", 1));
    auto mode = [](const std::string& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    };
    // The comparison is exact, mode 0600, so any extra bit for group or others fails it.
    EXPECT_EQ(mode(StorePath()), fs::perms::owner_read | fs::perms::owner_write);
    // A store left readable by others by an older build is closed to them on the next open.
    PlayerPrefs::Close();
    fs::permissions(StorePath(), fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
    // A read is enough to reopen the file and bring it from 0644 back to 0600.
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    EXPECT_EQ(mode(StorePath()), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PlayerPrefsTest, WritesFromSeveralThreadsAllLand) {
    constexpr int kThreads = 4, kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. Keys do not overlap: thread 2 writes "t2.7" with the value 207.
        threads.emplace_back([t] {
            for (int i = 0; i < kWrites; ++i)
                PlayerPrefs::SetInt("t" + std::to_string(t) + "." + std::to_string(i), t * 100 + i);
        });
    }
    for (auto& th : threads)
        th.join();
    // Closing after the joins makes the reads below come from the file and not from an open store.
    PlayerPrefs::Close();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(PlayerPrefs::GetInt("t" + std::to_string(t) + "." + std::to_string(i), -1),
                      t * 100 + i);
}

// The value written as number I: sizes vary from a few bytes to several pages.
std::string Payload(int i) {
    size_t size = size_t(i) * 2654435761u % 12000 + 1;
    std::string text(size, char('A' + i % 26));
    text += "#" + std::to_string(i);
    return text;
}

std::string PayloadKey(int i) {
    return "record." + std::to_string(i);
}

// Runs a child that writes numbered records and reports each one through a pipe once the call
// returned; kills it after KILLAFTER reports. Returns the last number reported.
int WriteUntilKilled(const std::string& dir, int first, int killAfter) {
    PlayerPrefs::Close(); // the child must not inherit an open connection
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Debug::SetStderr(false);
        PlayerPrefs::SetFolder(dir);
        // The bound just stops a child that is not killed; the parent is expected to end it long
        // before.
        for (int i = first; i < first + 1000000; ++i) {
            // _exit leaves without running the exit handlers and static destructors the child
            // inherited from the test process.
            if (!PlayerPrefs::SetString(PayloadKey(i), Payload(i))) ::_exit(2);
            // Written after its record, so the stored "last" does not get ahead of the records.
            if (!PlayerPrefs::SetInt("last", i)) ::_exit(2);
            // The number is sent once both writes have returned, so a number in the pipe stands
            // for a record the store claimed to have saved.
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent must have closed its own write end by now, or the draining read below would block
    // and not see the end of the pipe after the child dies. Starting at FIRST - 1 stands for no
    // report yet.
    int last = first - 1, reported = 0, n = 0;
    while (::read(fds[0], &n, sizeof n) == sizeof n) {
        last = n;
        if (++reported == killAfter) break;
    }
    ::kill(pid, SIGKILL);
    // Data already in a pipe survives its writer. The child may have completed more records
    // between the last read and the kill, and those count as promised too.
    while (::read(fds[0], &n, sizeof n) == sizeof n)
        last = n; // reports sent before it died
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that gave up by itself, with status 2 for a refused write or 3 for a broken pipe,
    // fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    return last;
}

TEST_F(PlayerPrefsTest, KilledWriterLosesNoCompletedWrite) {
    std::vector<std::pair<int, int>> reported; // first and last number of each run
    int next = 0;
    for (int killAfter : {40, 97, 151}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " writes");
        int last = WriteUntilKilled(folder.path(), next, killAfter);
        // Reports start at NEXT, so 40 of them from 0 reach at least 39.
        ASSERT_GE(last, next + killAfter - 1);
        reported.emplace_back(next, last);

        PlayerPrefs::SetFolder(folder.path());
        LogCapture log;
        // Records of earlier runs are read again as well, because a later kill must not harm them.
        for (auto [from, to] : reported)
            for (int i = from; i <= to; ++i)
                ASSERT_EQ(PlayerPrefs::GetString(PayloadKey(i)), Payload(i)) << "record " << i;
        // The write in flight when the writer died is either whole or absent.
        if (PlayerPrefs::HasKey(PayloadKey(last + 1))) {
            EXPECT_EQ(PlayerPrefs::GetString(PayloadKey(last + 1)), Payload(last + 1));
        }
        // The child can die after storing "last" but before reporting it, so the stored number may
        // be one higher than the last report.
        EXPECT_GE(PlayerPrefs::GetInt("last", -1), last);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        PlayerPrefs::Close();
        EXPECT_EQ(IntegrityCheck(StorePath()), "ok");
        EXPECT_TRUE(FilesStartingWith("prefs.sqlite.corrupt").empty());
        // Record last + 1 may or may not exist, so its number is skipped and the checked ranges
        // hold just reported records. After a last report of 39 the next run starts at 41.
        next = last + 2;
    }
}

} // namespace
} // namespace engine
