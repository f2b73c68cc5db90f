/*
 * Checks a store that keeps named secrets sealed in a SQLite file, with the key in a file of its
 * own. The fixture points the static store at a scratch folder; the tests store secrets, close the
 * store, alter its files or their modes and load again. Closing comes before each outside change,
 * so that the next call opens the files afresh. A record that cannot be opened loads as no value
 * and leaves an error in the log, which LogCapture collects.
 */
#include "engine/core/CredentialStore.h"

#include "engine/core/Debug.h"
#include "engine/core/SqliteStore.h"
#include "tests/engine/core/ScratchFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchFolder;
using test::WriteFileBytes;

// Distinctive enough that finding it in a file or a log entry means the store wrote it there.
constexpr const char* kSecret = "correct-horse-battery-staple-7731";

class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override { CredentialStore::SetFolder(folder.path()); }
    // Runs before the fixture's members are destroyed, so the store is turned away from the folder
    // while that still exists.
    void TearDown() override { CredentialStore::SetFolder(""); }

    // Runs SQL on the record file directly, with the store closed.
    void Edit(const std::string& sql) {
        // Leaves no connection of the store open during the edit, and makes the next Load read the
        // edited file.
        CredentialStore::Close();
        SqliteStore db("Edited store", "", {});
        db.SetPath(CredentialStore::FilePath());
        EXPECT_TRUE(db.Execute(sql)) << sql;
    }

    ScratchFolder folder;
};

TEST_F(CredentialStoreTest, StoresLoadsReplacesAndErases) {
    // The length is passed because the text starts with a zero byte, where a plain C string would
    // end: three raw bytes, a space and six letters make 10.
    const std::string binary("\0\xff\x01 secret", 10);
    EXPECT_FALSE(CredentialStore::Load("account.password").has_value());
    ASSERT_TRUE(CredentialStore::Store("account.password", kSecret));
    ASSERT_TRUE(CredentialStore::Store("account.googleToken", binary));
    ASSERT_TRUE(CredentialStore::Store("empty", ""));
    EXPECT_EQ(CredentialStore::Load("account.password"), kSecret);
    EXPECT_EQ(CredentialStore::Load("account.googleToken"), binary);
    // An empty secret is still a stored one, so it comes back as an empty string and not as a
    // missing value.
    EXPECT_EQ(CredentialStore::Load("empty"), "");

    ASSERT_TRUE(CredentialStore::Store("account.password", "second"));
    EXPECT_EQ(CredentialStore::Load("account.password"), "second");

    EXPECT_TRUE(CredentialStore::Erase("account.password"));
    // Erasing a name that was never stored counts as success, since the record is absent
    // afterwards either way.
    EXPECT_TRUE(CredentialStore::Erase("never-stored"));
    EXPECT_FALSE(CredentialStore::Load("account.password").has_value());
    EXPECT_EQ(CredentialStore::Load("account.googleToken"), binary);
}

TEST_F(CredentialStoreTest, SecretsSurviveReopening) {
    ASSERT_TRUE(CredentialStore::Store("a", kSecret));
    CredentialStore::Close();
    LogCapture log;
    EXPECT_EQ(CredentialStore::Load("a"), kSecret);
    // Reopening an intact key file must pass without complaint; a warning is expected only when
    // its mode has to be corrected.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(CredentialStoreTest, KeyFileIsReadableByTheOwnerOnly) {
    ASSERT_TRUE(CredentialStore::Store("a", kSecret));
    struct stat st {};
    ASSERT_EQ(::stat(CredentialStore::KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(CredentialStore::KeyPath()), 32u);

    // A key file opened up by someone is closed again on the next start, and still works.
    CredentialStore::Close();
    ASSERT_EQ(::chmod(CredentialStore::KeyPath().c_str(), 0644), 0);
    LogCapture log;
    EXPECT_EQ(CredentialStore::Load("a"), kSecret);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "restricting it to its owner"));
    ASSERT_EQ(::stat(CredentialStore::KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CredentialStoreTest, SecretsAppearNeitherInFilesNorInLogs) {
    LogCapture log;
    ASSERT_TRUE(CredentialStore::Store("a", kSecret));
    ASSERT_TRUE(CredentialStore::Store("b", kSecret));
    // Zeroing the box at its old length keeps the record's shape intact, so b gets as far as the
    // integrity check and fails there. This makes the store log an error about a record that held
    // the secret.
    Edit("UPDATE credentials SET box = zeroblob(length(box)) WHERE name = 'b'");
    EXPECT_EQ(CredentialStore::Load("a"), kSecret);
    EXPECT_FALSE(CredentialStore::Load("b").has_value());
    CredentialStore::Close();

    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(ReadFileBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
    // Without at least one error, the search through the log below would prove nothing about
    // failure messages.
    EXPECT_GT(log.Count(LogLevel::Error), 0u);
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find(kSecret), std::string::npos) << entry.text;
}

TEST_F(CredentialStoreTest, TamperedRecordIsRejected) {
    struct Case {
        const char* name;
        std::string sql;
    };
    // The last case moves a complete, matching nonce and box from another record. Both are intact
    // and sealed with the same key, so rejecting them requires the record's name to be part of
    // what is checked.
    const std::vector<Case> cases = {
        {"flipped sealed byte",
         // A byte that differs from the one there, whatever that was.
         "UPDATE credentials SET box = substr(box, 1, 20) || CASE substr(box, 21, 1)"
         " WHEN x'5a' THEN x'a5' ELSE x'5a' END || substr(box, 22) WHERE name = 'target'"},
        {"flipped nonce byte",
         "UPDATE credentials SET nonce = CASE substr(nonce, 1, 1) WHEN x'00' THEN x'ff'"
         " ELSE x'00' END || substr(nonce, 2) WHERE name = 'target'"},
        {"truncated", "UPDATE credentials SET box = substr(box, 1, 10) WHERE name = 'target'"},
        {"empty nonce", "UPDATE credentials SET nonce = x'' WHERE name = 'target'"},
        {"record of another name",
         "UPDATE credentials SET (nonce, box) = (SELECT nonce, box FROM credentials"
         " WHERE name = 'other') WHERE name = 'target'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing again replaces the record spoiled in the previous turn, so each case starts from
        // a good one.
        ASSERT_TRUE(CredentialStore::Store("target", kSecret));
        ASSERT_TRUE(CredentialStore::Store("other", "other-secret"));
        Edit(c.sql);
        LogCapture log;
        EXPECT_FALSE(CredentialStore::Load("target").has_value());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Credential \"target\""));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "fails its integrity check"));
        // The damage must stay confined to one record: the key still works for its neighbour.
        EXPECT_EQ(CredentialStore::Load("other"), "other-secret");
    }
}

TEST_F(CredentialStoreTest, LostOrDamagedKeyGivesANewKeyAndRejectsOldRecords) {
    struct Case {
        const char* name;
        std::function<void(const std::string& keyPath)> damage;
        // Whether the old key file is expected to remain in the folder under a new name.
        bool setAside;
    };
    // A deleted key leaves nothing to keep. One cut to 7 bytes has the wrong length and is set
    // aside, while 32 other bytes look like a proper key and only show up when the old record
    // fails to open.
    const std::vector<Case> cases = {
        {"deleted", [](const std::string& key) { fs::remove(key); }, false},
        {"truncated", [](const std::string& key) { fs::resize_file(key, 7); }, true},
        {"replaced", [](const std::string& key) { WriteFileBytes(key, std::string(32, 'k')); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that a key set aside in one turn cannot be found in the next.
        ScratchFolder caseFolder;
        CredentialStore::SetFolder(caseFolder.path());
        ASSERT_TRUE(CredentialStore::Store("a", kSecret));
        CredentialStore::Close();
        c.damage(CredentialStore::KeyPath());

        LogCapture log;
        // The record is still there but was sealed under the lost key, so it is reported as
        // failing its check rather than as missing.
        EXPECT_FALSE(CredentialStore::Load("a").has_value());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "fails its integrity check"));
        bool asideFound = false;
        for (const auto& entry : fs::directory_iterator(caseFolder.path()))
            asideFound |=
                entry.path().filename().string().rfind("credentials.key.damaged-", 0) == 0;
        EXPECT_EQ(asideFound, c.setAside);

        EXPECT_TRUE(CredentialStore::Store("a", "new"));
        // Closing before the load shows that the key now in use is the one on disk, not just one
        // held in memory.
        CredentialStore::Close();
        EXPECT_EQ(CredentialStore::Load("a"), "new");
        struct stat st {};
        ASSERT_EQ(::stat(CredentialStore::KeyPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The case's folder is destroyed at the end of this turn, so the store is closed first.
        CredentialStore::Close();
    }
}

TEST_F(CredentialStoreTest, DamagedRecordFileIsSetAside) {
    ASSERT_TRUE(CredentialStore::Store("a", kSecret));
    CredentialStore::Close();
    // Overwrites the whole file, including the header by which SQLite recognises a database, so no
    // single record could be rescued.
    WriteFileBytes(CredentialStore::FilePath(), std::string(3000, '\x17'));
    LogCapture log;
    EXPECT_FALSE(CredentialStore::Load("a").has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Credential store file " +
                                                  CredentialStore::FilePath() + " is damaged"));
    // After the damaged file has been set aside, the store must work again at once, without a new
    // SetFolder.
    EXPECT_TRUE(CredentialStore::Store("a", "fresh"));
    EXPECT_EQ(CredentialStore::Load("a"), "fresh");
}

} // namespace
} // namespace engine
