// The shipped game, run headless on an empty data folder: it unpacks the shipped archive and
// reaches the end of its resource loading; a second run on the same folder does not unpack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/core/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Folder = engine::test::ScratchFolder;

// Runs the game for 60 frames of fixed time; returns the exit status and fills LOG.
int RunGame(const fs::path& data, const fs::path& logFile, std::string& log) {
    std::string cmd = std::string(TUOLUO_BINARY_DIR) +
                      "/bin/tuoluo --headless --fixed-dt --frames 60 --data-dir " + data.string() +
                      " --log-file " + logFile.string() + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    log = engine::test::ReadFileBytes(logFile);
    return status;
}

} // namespace

TEST(HeadlessStart, FirstRunUnpacksAndASecondRunDoesNot) {
    Folder f;
    fs::path data = f / "data";
    std::string first, second;
    ASSERT_EQ(RunGame(data, f / "first.log", first), 0) << first;
    EXPECT_NE(first.find("AssemblyAsset Ready: "), std::string::npos) << first;
    EXPECT_NE(first.find("正在解压资源 "), std::string::npos) << first;
    EXPECT_NE(first.find("ResourceModule ready: "), std::string::npos) << first;
    EXPECT_TRUE(fs::exists(data / "AppResources" / "AssetInfo.json"));
    EXPECT_TRUE(fs::exists(data / "AppResources" / "VersionInfo.json"));

    ASSERT_EQ(RunGame(data, f / "second.log", second), 0) << second;
    EXPECT_EQ(second.find("AssemblyAsset Ready: "), std::string::npos) << second;
    EXPECT_NE(second.find("version:"), std::string::npos) << second;
    EXPECT_NE(second.find("ResourceModule ready: "), std::string::npos) << second;
}
