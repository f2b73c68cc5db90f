// The player's data folder named on the command line is private like the default one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// The mask keeps the set-uid, set-gid and sticky bits along with the read, write and execute bits,
// so equality with owner_all means exactly 0700.
fs::perms ModeOf(const fs::path& p) {
    return fs::status(p).permissions() & fs::perms::mask;
}
} // namespace

TEST(DataFolder, TheDataDirOptionCreatesPrivateFoldersAndAPrivatePreferencesFile) {
    std::string pattern = (fs::temp_directory_path() / "tuoluo-data-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable string. Neither "made" nor "data"
    // exists yet, so the game has to create both levels itself.
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path data = root / "made" / "data";
    const std::string cmd = std::string(TUOLUO_BINARY_DIR) +
                            "/bin/tuoluo --headless --fixed-dt --frames 30 --data-dir " +
                            data.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    const fs::perms owner = fs::perms::owner_all;
    EXPECT_EQ(ModeOf(root / "made"), owner);
    EXPECT_EQ(ModeOf(data), owner);
    // SQLite can keep journal files beside its database under the same name prefix, so the match
    // is on the prefix and covers those as well.
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite", 0) != 0) continue;
        EXPECT_EQ(ModeOf(entry.path()) & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << name;
    }
    // The loop above also passes when it matches nothing, so the database itself is checked for.
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
    std::error_code ec;
    fs::remove_all(root, ec);
}
