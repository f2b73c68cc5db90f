// Unpacked bundles are checked against their asset-list digests before the module reports
// ready: a damaged or missing one is unpacked again, and a packed archive whose own bundle is
// damaged is a failure, never a start without it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ormek/Modules/FileTools/ZipTools.h"
#include "ormek/Modules/ResourceModule/BundleCheck.h"
#include "tests/ormek/Modules/ResourceModule/ResourceFixture.h"

using namespace restest;
using engine::LogLevel;
using ormek::ModelBaseState;

namespace {

// Flips bits in the middle byte and keeps the file length, so only a check of the content can
// notice. A failed assertion here leaves just this helper, not the calling test.
void Damage(const std::string& path) {
    std::string bytes = Slurp(path);
    ASSERT_FALSE(bytes.empty()) << path;
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    Write(path, bytes);
}

} // namespace

TEST_F(ResourceFixture, ADamagedOrMissingBundleIsUnpackedAgainBeforeTheStart) {
    struct Case {
        const char* label;
        bool remove;
    };
    for (const Case& c : {Case{"damaged", false}, Case{"missing", true}}) {
        SCOPED_TRACE(c.label);
        // The framework sets the fixture up once per test, so the second case rebuilds its folders
        // and engine by hand.
        TearDown();
        SetUp();
        BuildArchive();
        PresetFolder("0.1"); // current: nothing would be unpacked
        const std::string bundle = Folder() + "/game/data.zyph";
        if (c.remove)
            fs::remove(bundle);
        else
            Damage(bundle);
        ormek::Manager_ManagerModel::Instance()->CloseModule<ormek::ResourceModule>();
        // From here the log holds only this start, so the lines checked below cannot come from the
        // setup.
        t.log().Clear();
        auto* m = Start();
        ASSERT_TRUE(RunUntilStarted(m));
        EXPECT_TRUE(t.log().Contains(LogLevel::Error, "Bundles damaged or missing in " + Folder() +
                                                          ": game/data.zyph"));
        EXPECT_TRUE(t.log().Contains("AssemblyAsset Ready: "));
        // Being started is not enough: the bundle must again match the build output byte for byte.
        EXPECT_EQ(Slurp(bundle), Slurp(root + "/content-out/game/data.zyph"));
    }
}

// The counterpart of the damaged case: the same preset folder with nothing altered must produce
// neither the unpacking line nor the damage line.
TEST_F(ResourceFixture, IntactBundlesStartWithoutUnpacking) {
    BuildArchive();
    PresetFolder("0.1");
    t.log().Clear();
    auto* m = Start();
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_FALSE(t.log().Contains("AssemblyAsset Ready: "));
    EXPECT_FALSE(t.log().Contains("Bundles damaged"));
}

TEST_F(ResourceFixture, APackedArchiveWithADamagedBundleShowsTheFailureAndNeverStarts) {
    BuildArchive();
    // The archive again, from the unpacked form with one bundle damaged.
    const std::string out = root + "/content-out";
    // Only the bundle changes. The asset list beside it keeps the digest from the build, so
    // unpacking this archive again can never give a matching file.
    Damage(out + "/game/data.zyph");
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(out))
        top.push_back(entry.path().string());
    bool zipped = false;
    // Zip works in steps, and the loop drives it to its end. The callback reports through zipped,
    // which is therefore checked only afterwards.
    for (auto zip = ormek::ZipTools::Zip(top, root + "/streaming/Res.zip",
                                         ormek::AppConfig::ResZipPassword(), {}, {},
                                         [&](bool ok, const std::string&) { zipped = ok; });
         zip.MoveNext();)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_TRUE(zipped);

    auto view = std::make_shared<RecordingView>();
    // Makes ShowFailure accept the question and keep the callbacks. A filled retry is the sign
    // that the failure was shown, and the test never calls it.
    view->asks = true;
    auto* m = Start(view);
    ASSERT_TRUE(t.RunUntil([&] { return bool(view->retry); }, 10));
    EXPECT_NE(view->failure.find("damaged bundles (game/data.zyph)"), std::string::npos)
        << view->failure;
    // The extra frames give a start that wrongly went on after the failure time to show itself.
    t.RunFrames(100);
    EXPECT_NE(m->State, ModelBaseState::Start);
    EXPECT_EQ(backCalls, 0);
}

// The list holds one matching file of 3 MiB, one with a wrong digest, and one entry with neither a
// file nor a digest. The last two must both be reported, in list order.
TEST(BundleCheck, StepsThroughBigFilesABoundedAmountAtATime) {
    const std::string folder = ::testing::TempDir() + "/bundle-check";
    fs::create_directories(folder + "/m");
    Write(folder + "/m/a.zyph", std::string(3 << 20, 'a'));
    Write(folder + "/m/b.zyph", "b");
    ormek::AppModuleAssetInfo list;
    ASSERT_TRUE(list.LoadAppBuileInfo(
        R"({"AppResInfo": {"m/a.zyph": {"Md5": ")" + ormek::Md5HexOfFile(folder + "/m/a.zyph") +
        R"("}, "m/b.zyph": {"Md5": "00000000000000000000000000000000"}, "m/c.zyph": {}}})"));
    ormek::BundleCheck check(list, folder);
    // Starts at 1 because the final call, which returns true, does not run the loop body.
    int steps = 1;
    while (!check.Step(1 << 20))
        ++steps;
    EXPECT_GE(steps, 3); // 3 MiB in steps of 1 MiB
    EXPECT_EQ(check.bad(), (std::vector<std::string>{"m/b.zyph", "m/c.zyph"}));
    // The digest expected for a.zyph came from this same function, so a known MD5 value, that of
    // the text "b", ties it to the standard.
    EXPECT_EQ(ormek::Md5HexOfFile(folder + "/m/b.zyph"), "92eb5ffee6ae2fec3ad71c777531578f");
    fs::remove_all(folder);
}
