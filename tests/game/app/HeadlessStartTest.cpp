// The shipped game, run headless on an empty data folder: it unpacks the shipped archive and
// reaches the end of its resource loading; a second run on the same folder does not unpack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-run-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game for 60 frames of fixed time; returns the exit status and fills LOG.
int RunGame(const fs::path& data, const fs::path& logFile, std::string& log) {
    std::string cmd = std::string(TUOLUO_BINARY_DIR) +
                      "/bin/tuoluo --headless --fixed-dt --frames 60 --data-dir " + data.string() +
                      " --log-file " + logFile.string() + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    log = Slurp(logFile);
    return status;
}

} // namespace

TEST(HeadlessStart, FirstRunUnpacksAndASecondRunDoesNot) {
    Folder f;
    fs::path data = f.path / "data";
    std::string first, second;
    ASSERT_EQ(RunGame(data, f.path / "first.log", first), 0) << first;
    EXPECT_NE(first.find("AssemblyAsset Ready: "), std::string::npos) << first;
    EXPECT_NE(first.find("正在解压资源 "), std::string::npos) << first;
    EXPECT_NE(first.find("ResourceModule ready: "), std::string::npos) << first;
    EXPECT_TRUE(fs::exists(data / "AppResources" / "AssetInfo.json"));
    EXPECT_TRUE(fs::exists(data / "AppResources" / "VersionInfo.json"));

    ASSERT_EQ(RunGame(data, f.path / "second.log", second), 0) << second;
    EXPECT_EQ(second.find("AssemblyAsset Ready: "), std::string::npos) << second;
    EXPECT_NE(second.find("version:"), std::string::npos) << second;
    EXPECT_NE(second.find("ResourceModule ready: "), std::string::npos) << second;
}
