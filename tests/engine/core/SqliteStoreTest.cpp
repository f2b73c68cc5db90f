#include "engine/core/SqliteStore.h"

#include "engine/core/Debug.h"
#include "tests/engine/core/ScratchFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS t (v TEXT NOT NULL)";

// Rows of t in the main file alone, as a copy without its write-ahead log sees them: what has
// been checkpointed, and so synced.
int RowsInMainFile(const ScratchFolder& folder) {
    const std::string copy = folder / "copy.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(copy + suffix);
    fs::copy_file(folder / "store.sqlite", copy);
    LogCapture quiet;
    SqliteStore reader("Copy", kSchema, {});
    reader.SetPath(copy);
    std::string count = "-1";
    reader.Execute("SELECT count(*) FROM t", &count);
    return std::stoi(count);
}

bool Insert(SqliteStore& store, int n) {
    for (int i = 0; i < n; ++i)
        if (!store.Execute("INSERT INTO t (v) VALUES ('row')")) return false;
    return true;
}

// Writes only reach the write-ahead log; the store's own thread moves them into the main file
// soon after, without anyone asking.
TEST(SqliteStore, WritesReachTheMainFileWithoutAnExplicitCheckpoint) {
    ScratchFolder folder;
    SqliteStore store("Test store", kSchema, {});
    store.SetPath(folder / "store.sqlite");
    ASSERT_TRUE(Insert(store, 50));
    std::string mode;
    ASSERT_TRUE(store.Execute("PRAGMA synchronous", &mode));
    EXPECT_EQ(mode, "1"); // NORMAL: commits do not wait for the disk
    // Bounded in real time only to stop a broken test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RowsInMainFile(folder) < 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(RowsInMainFile(folder), 50);
}

TEST(SqliteStore, CheckpointWaitsUntilEveryWriteIsInTheMainFile) {
    ScratchFolder folder;
    SqliteStore store("Test store", kSchema, {});
    store.SetPath(folder / "store.sqlite");
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(Insert(store, 20));
        ASSERT_TRUE(store.Checkpoint());
        EXPECT_EQ(RowsInMainFile(folder), 20 * round);
    }
    store.Close();
    EXPECT_FALSE(store.Checkpoint()); // closed: nothing to wait for
    // Reopened, the store checkpoints again.
    ASSERT_TRUE(Insert(store, 1));
    ASSERT_TRUE(store.Checkpoint());
    EXPECT_EQ(RowsInMainFile(folder), 61);
}

TEST(SqliteStore, AStoreInMemoryHasNoCheckpoints) {
    ScratchFolder folder;
    LogCapture log;
    SqliteStore store("Test store", kSchema, {});
    store.SetPath(folder / "missing/sub/store.sqlite");
    ASSERT_TRUE(Insert(store, 3));
    EXPECT_TRUE(store.InMemory());
    EXPECT_FALSE(store.Checkpoint());
}

} // namespace
} // namespace engine
