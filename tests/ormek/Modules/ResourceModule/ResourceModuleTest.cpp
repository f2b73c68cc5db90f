/*
 * Drives ResourceModule through its whole life against real files: unpacking the archive at start,
 * loading bundles and assets, releasing them, and giving up when the archive cannot be read. A
 * test usually prepares the archive or the resource folder first, then starts the module and runs
 * frames until it has started; tests about loading begin from Ready() and use the module at once.
 * Results are checked in three places: the returned pointers, the caches inside BundleResComp, and
 * the log, where the load lines show whether a bundle came from its file or from the cache. The
 * later tests reach the same caches through another module's ResourceComp, which supplies the
 * model name itself.
 */
#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/ConfigTableDataBase.h"
#include "ormek/data/TableTypeRegistry.h"

using namespace restest;
using engine::LogLevel;
using engine::TextAsset;
using ormek::ModelBaseState;
using ormek::ResourceModule;

namespace {

// Keeps log order, so comparing the result checks both which bundles were read and in which
// sequence. rfind with start position 0 can match only at the beginning of the text, which makes
// it a prefix test.
std::vector<std::string> BundleLoads(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& e : log.Entries())
        if (e.text.rfind("加载 AssetBundle ", 0) == 0) out.push_back(e.text);
    return out;
}

} // namespace

TEST_F(ResourceFixture, FirstStartUnpacksBehindTheViewThenStarts) {
    BuildArchive();
    auto view = std::make_shared<RecordingView>();
    auto* m = Start(view);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->State, ModelBaseState::Loading);
    ASSERT_TRUE(RunUntilStarted(m));
    t.RunFrames(2); // the unpack routine and the start routine have ended
    // A routine that still held its copy of the view would make this 3, which is why the two extra
    // frames run first.
    EXPECT_EQ(view.use_count(), 2) << "the view is held by this test and the module only";
    EXPECT_EQ(backCalls, 1);
    EXPECT_EQ(view->State, ormek::ModelCompBaseState::Start);

    std::string zip = root + "/streaming/Res.zip";
    // Each stage logs its own line with the archive path appended, so a missing stage is named by
    // the message of its own expectation.
    for (const char* line :
         {"AssemblyAsset Ready: ", "AssemblyAsset Start: ", "AssemblyAsset Result: "})
        EXPECT_TRUE(t.log().Contains(LogLevel::Log, line + zip)) << line;
    EXPECT_EQ(view->shows, 1);
    ASSERT_FALSE(view->progress.empty());
    EXPECT_EQ(view->progress.front().second, "正在解压资源:正在解压文件:AssetInfo.json");
    EXPECT_EQ(view->progress.back().second, "正在解压资源:正在解压文件:VersionInfo.json");
    // The entries are pairs of value and text. Comparing first with last shows that the value grew
    // over the unpacking, without fixing the steps between.
    EXPECT_GT(view->progress.back().first, view->progress.front().first);
    EXPECT_TRUE(t.log().Contains(LogLevel::Log, "正在解压资源 "));

    // Compared byte for byte: progress texts alone would not reveal a shortened or garbled file.
    EXPECT_EQ(Slurp(Folder() + "/game/data.zyph"), Slurp(root + "/content-out/game/data.zyph"));
    EXPECT_EQ(m->BundleResComp->ResourceInfo.AppResInfo.size(), 4u);
    EXPECT_FALSE(m->BundleResComp->VersionInfo); // a first start had none
    EXPECT_EQ(t.log().Count(LogLevel::Warning), 0u);
}

// Goes through the version comparison case by case: 0.05 is below 0.1 and unpacks, while 0.1 and 2
// are not below it and keep the folder as it is.
TEST_F(ResourceFixture, UnpacksOnlyWhenTheApplicationIsNewerThanTheResources) {
    // The application is 0.1.0: its version number is 0.1.
    struct Case {
        const char* label;
        const char* proVersion; // nullptr: no resource folder yet
        bool unpacks;
    };
    const std::vector<Case> cases{{"first start", nullptr, true},
                                  {"older resources", "0.05", true},
                                  {"same version", "0.1", false},
                                  {"newer resources", "2", false},
                                  {"no ProVersion", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // gtest calls these once per test, not once per case, so the loop does it by hand.
        // Otherwise the folder left by one case would decide the next. The last SetUp is paired
        // with the TearDown that gtest runs at the end.
        TearDown();
        SetUp();
        BuildArchive();
        if (c.proVersion) PresetFolder(c.proVersion);
        // Closing the module makes Start() begin from nothing, and clearing the log afterwards
        // means that the lines checked below belong to this start alone.
        ormek::Manager_ManagerModel::Instance()->CloseModule<ResourceModule>();
        t.log().Clear();
        auto* m = Start();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(t.log().Contains("AssemblyAsset Ready: "), c.unpacks);
        // Current resources load end inside the start; unpacking takes frames.
        EXPECT_EQ(m->State == ModelBaseState::LoadEnd, !c.unpacks);
        ASSERT_TRUE(RunUntilStarted(m));
        // The pointer is tested before its first character is read, because the first case has no
        // version string at all.
        if (c.proVersion && *c.proVersion) {
            EXPECT_TRUE(t.log().Contains(LogLevel::Log, std::string("version:") +
                                                            engine::Application::version() +
                                                            "ProVersion" + c.proVersion));
        }
        // Whichever way the start went, the bundles must be loadable afterwards.
        EXPECT_TRUE(m->LoadAssetBundle("Game", "Data"));
    }
}

TEST_F(ResourceFixture, AMissingAssetListOnCurrentResourcesUnpacksAgain) {
    BuildArchive();
    // Version 0.1 equals that of the application, which by itself would skip the unpacking. Only
    // the list removed on the next line can cause it here.
    PresetFolder("0.1");
    fs::remove(Folder() + "/AssetInfo.json");
    auto* m = Start();
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "文件不存在:" + Folder() + "/AssetInfo.json"));
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_TRUE(t.log().Contains("AssemblyAsset Ready: "));
    EXPECT_TRUE(fs::exists(Folder() + "/AssetInfo.json"));
}

TEST_F(ResourceFixture, DependenciesLoadFirstAndBundlesAreLoadedOnce) {
    auto* m = Ready();
    // Clears what the start logged, so the lines compared below come from this one request.
    t.log().Clear();
    auto prefab = m->LoadAssetBundle("Game", "Prefab");
    ASSERT_TRUE(prefab);
    // Comparing the whole list fixes the order: both dependencies from common are read before the
    // prefab bundle that needs them.
    EXPECT_EQ(BundleLoads(t.log()),
              (std::vector<std::string>{"加载 AssetBundle ModelName =common BundleName =shader",
                                        "加载 AssetBundle ModelName =common BundleName =font",
                                        "加载 AssetBundle ModelName =game BundleName =prefab"}));
    t.log().Clear();
    // The same pointer, not just an equal bundle. With no new load line either, the answer must
    // have come from the cache.
    EXPECT_EQ(m->LoadAssetBundle("game", "PREFAB"), prefab);
    EXPECT_TRUE(BundleLoads(t.log()).empty());
    // Dependencies are cached under their own model, so a later request for shader or font finds
    // them there and not under game.
    EXPECT_EQ(m->BundleResComp->Bundles["common"].size(), 2u);
}

TEST_F(ResourceFixture, NamesInAnyLetterCaseShareOneCache) {
    auto* m = Ready();
    auto a = m->LoadAsset<TextAsset>("Game", "Data", "Notes");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "a note");
    // Compares pointers, so a second object with the same text would fail.
    EXPECT_EQ(m->LoadAsset<TextAsset>("GAME", "data", "NOTES"), a);
    EXPECT_EQ(m->LoadAssetBundle("game", "DATA"), m->LoadAssetBundle("Game", "Data"));
    // The key is the bundle and asset name in lower case, inside a map per model that is also in
    // lower case.
    EXPECT_EQ(m->BundleResComp->Assets["game"].count("data/notes"), 1u);
    // Cached as another kind: nothing, and nothing logged.
    t.log().Clear();
    EXPECT_FALSE(m->LoadAsset<engine::Prefab>("game", "data", "notes"));
    EXPECT_EQ(t.log().Count(LogLevel::Log), 0u);
    // No asset name: the first asset of the kind.
    EXPECT_EQ(m->LoadAsset<engine::Prefab>("Game", "Prefab")->name, "Btn");
    // Several: cached under their own names.
    auto texts = m->LoadAllAsset<TextAsset>("Game", "Data");
    EXPECT_EQ(texts.size(), 2u);
    // Here the key is the asset's own name without the bundle in front, unlike "data/notes" above.
    // Code that looks into Assets has to expect both forms.
    EXPECT_EQ(m->BundleResComp->Assets["game"].count("main.lua"), 1u);
}

TEST_F(ResourceFixture, MissingBundlesAndAssetsAreReportedEachTime) {
    auto* m = Ready();
    EXPECT_FALSE(m->LoadAssetBundle("Game", "NotThere"));
    EXPECT_FALSE(m->LoadAssetBundle("Game", "NotThere"));
    // Two requests give two errors: a failed load is not remembered, so a bundle that turns up
    // later can still be loaded.
    EXPECT_EQ(Count("Bundle文件不存在 ModelName = game BundleName = notthere"), 2u);

    fs::remove(Folder() + "/common/font.zyph"); // listed, but the file is gone
    EXPECT_FALSE(m->LoadAssetBundle("Common", "Font"));
    EXPECT_TRUE(
        t.log().Contains(LogLevel::Error, "Bundle文件不存在 ModelName = common BundleName = font"));

    EXPECT_FALSE(m->LoadAsset<TextAsset>("Game", "Data", "Nothing"));
    EXPECT_TRUE(t.log().Contains(
        LogLevel::Error, "Asset文件不存在 ModelName = game BundleName = data AssetName = nothing"));
    EXPECT_TRUE(m->LoadAllAsset<TextAsset>("Game", "Data", "Nothing").empty());
    // One line from LoadAsset and one from LoadAllAsset, which reports a missing name in the same
    // way but returns an empty list.
    EXPECT_EQ(Count("AssetName = nothing"), 2u);
    EXPECT_FALSE(m->LoadAsset<TextAsset>("Game", "Ghost", "Notes")); // no bundle, no asset line
    // Still 2 after the request for Ghost: when the bundle is missing, the search ends before the
    // asset step and adds no asset error.
    EXPECT_EQ(Count("Asset文件不存在"), 2u);
}

TEST_F(ResourceFixture, DamagedBundleIsRefusedNamingTheFile) {
    auto* m = Ready();
    std::string file = Folder() + "/game/data.zyph";
    std::string bytes = Slurp(file);
    // Cuts the file to half before anything has asked for this bundle, so the load has to read the
    // damaged file and cannot be answered from the cache.
    Write(file, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(m->LoadAssetBundle("Game", "Data"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, file + ": truncated"));
    // The refused bundle must not leave a half-read entry behind that would serve this request.
    EXPECT_FALSE(m->LoadAsset<TextAsset>("Game", "Data", "Notes"));
}

TEST_F(ResourceFixture, ScriptTextsAndAssetNamesWithPaths) {
    auto* m = Ready();
    EXPECT_EQ(m->LoadLuaFile("Game", "Data", "Main.lua"), std::optional<std::string>("return 1"));
    // Reaches the same text by its path inside the bundle, where the line before used the bare
    // file name.
    EXPECT_EQ(m->LoadProtoFile("GAME", "DATA", "lua/main.lua"),
              std::optional<std::string>("return 1"));
    // "UI/Btn" is reduced to its last part in lower case, while "ui/btn.prefab" keeps its path and
    // gets the bundle name in front. The two forms therefore lead to different cache keys.
    EXPECT_EQ(ormek::AssetBundleComp::GetAssetName("UI/Btn", "Prefab"), "btn");
    EXPECT_EQ(ormek::AssetBundleComp::GetAssetName("ui/btn.prefab", "Prefab"),
              "prefab/ui/btn.prefab");
    EXPECT_EQ(ormek::AssetBundleComp::AssetKey("Data", ""), "data");

    // Puts the prefab into the cache first, so the script request below meets an entry of another
    // kind under the key prefab/btn and must report it instead of returning text.
    ASSERT_TRUE(m->LoadAsset<engine::Prefab>("Game", "Prefab", "Btn"));
    EXPECT_FALSE(m->LoadLuaFile("Game", "Prefab", "Btn"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "gameNo Find :prefab/btn"));
}

TEST_F(ResourceFixture, UnloadingPerAssetBundleAndModel) {
    auto* m = Ready();
    auto notes = m->LoadAsset<TextAsset>("Game", "Data", "Notes");
    m->UnloadAsset("Game", "Data", "Notes");
    // Unloading releases the asset itself and not just the cache's hold on it, so whoever still
    // has the pointer sees an emptied object.
    EXPECT_EQ(notes->text, ""); // released
    auto again = m->LoadAsset<TextAsset>("Game", "Data", "Notes");
    ASSERT_TRUE(again);
    // The old pointer is still held here, so its address cannot be reused and a different address
    // really means a new object.
    EXPECT_NE(again, notes);
    EXPECT_EQ(again->text, "a note");

    auto bundle = m->LoadAssetBundle("Game", "Data");
    // Unloading a bundle affects the bundle object and its cache entry, but not the assets already
    // taken from it. UnloadModel below goes further and releases those too.
    m->UnloadBundle("Game", "Data");
    EXPECT_FALSE(bundle->loaded());
    EXPECT_EQ(again->text, "a note"); // what was taken stays alive
    t.log().Clear();
    EXPECT_TRUE(m->LoadAssetBundle("Game", "Data"));
    EXPECT_EQ(BundleLoads(t.log()).size(), 1u); // read from the file again

    // A model that has loaded nothing is accepted, so callers need not check first.
    m->UnloadModel("NeverLoaded");
    m->UnloadModel("Game");
    EXPECT_EQ(again->text, "");
    EXPECT_EQ(m->BundleResComp->Bundles.count("game"), 0u);
    EXPECT_EQ(m->BundleResComp->Assets.count("game"), 0u);
    EXPECT_TRUE(m->LoadAsset<TextAsset>("Game", "Data", "Notes")); // loads afresh
}

TEST_F(ResourceFixture, ModelListsMergeIntoTheAssetList) {
    auto* m = Ready();
    fs::create_directories(Folder() + "/extra");
    // Puts a valid bundle file in place that the asset list does not know. The load below fails
    // because of the missing entry, not because of the file.
    fs::copy_file(Folder() + "/common/shader.zyph", Folder() + "/extra/more.zyph");
    EXPECT_FALSE(m->LoadAssetBundle("Extra", "More"));
    m->LoadModuleAssetInfo("Extra"); // no list yet: nothing changes
    EXPECT_EQ(m->BundleResComp->ResourceInfo.AppResInfo.size(), 4u);
    Write(Folder() + "/extra/AssetInfo.json",
          R"({"AppResInfo": {"extra/more.zyph": {"Id": "extra/more.zyph", "Model": "extra",
              "Size": 1.5, "Md5": "x", "Dependencies": []}}})");
    m->LoadModuleAssetInfo("EXTRA");
    // The four entries of the application's list plus the one from the model's own list: merging
    // adds and does not replace the whole.
    ASSERT_EQ(m->BundleResComp->ResourceInfo.AppResInfo.size(), 5u);
    EXPECT_FLOAT_EQ(m->BundleResComp->ResourceInfo.AppResInfo.at("extra/more.zyph").Size, 1.5f);
    // The file is a copy of common/shader, which is not loaded: the load goes through.
    EXPECT_TRUE(m->LoadAssetBundle("Extra", "More"));
}

TEST(AppModuleAssetInfo, ReadsEntriesByIdAndDropsThoseWithoutAssets) {
    ormek::AppModuleAssetInfo info;
    // Size is read from a number as well as from a string, the unknown member "Other" is ignored,
    // and missing Dependencies are accepted.
    ASSERT_TRUE(info.LoadAppBuileInfo(R"({"AppResInfo": {
        "a/x.zyph": {"Id": "a/x.zyph", "Model": "a", "Size": 12.5, "Md5": "m1",
                     "Dependencies": ["b/y.zyph", "c/z.zyph"], "Other": 1},
        "b/y.zyph": {"Id": "b/y.zyph", "Model": "b", "Size": "3", "Md5": "m2"}}})"));
    ASSERT_EQ(info.AppResInfo.size(), 2u);
    const auto& x = info.AppResInfo.at("a/x.zyph");
    EXPECT_FLOAT_EQ(x.Size, 12.5f);
    EXPECT_EQ(x.Dependencies, (std::vector<std::string>{"b/y.zyph", "c/z.zyph"}));
    EXPECT_TRUE(x.Assets.empty());
    EXPECT_FLOAT_EQ(info.AppResInfo.at("b/y.zyph").Size, 3.0f);
    // A second read merges by id: a/x is replaced, and b/y stays although this text does not
    // mention it.
    ASSERT_TRUE(
        info.LoadAppBuileInfo(R"({"AppResInfo": {"a/x.zyph": {"Id": "a/x.zyph", "Md5": "m3"}}})"));
    EXPECT_EQ(info.AppResInfo.at("a/x.zyph").Md5, "m3");
    EXPECT_EQ(info.AppResInfo.begin()->first, "a/x.zyph"); // replaced in place

    std::string why;
    EXPECT_FALSE(info.LoadAppBuileInfo("{", &why));
    EXPECT_FALSE(info.LoadAppBuileInfo(R"({"Other": {}})", &why));
    EXPECT_EQ(why, "no \"AppResInfo\" object");
    // Neither failed read touched the entries, so a bad text cannot cost the caller a good list.
    EXPECT_EQ(info.AppResInfo.size(), 2u);

    // Gives b/y an asset so that the two entries differ. ClearNoKeepAB then drops a/x, whose
    // Assets are empty.
    info.AppResInfo.at("b/y.zyph").Assets = {"Y"};
    info.ClearNoKeepAB();
    ASSERT_EQ(info.AppResInfo.size(), 1u);
    EXPECT_EQ(info.AppResInfo.begin()->first, "b/y.zyph");
}

// --- start-up failures ------------------------------------------------------------------

TEST_F(ResourceFixture, AnUnreadableArchiveIsRetriedThenTheApplicationQuits) {
    auto* m = Start(); // no archive at all
    std::string zip = root + "/streaming/Res.zip";
    // Three attempts have two waits of 2 s between them, so 30 s leaves ample room.
    ASSERT_TRUE(t.RunUntil([this] { return t.engine().quitRequested(); }, 30));
    EXPECT_EQ(t.engine().exitCode(), 3);
    EXPECT_EQ(Count("读取内部资源文件失败 path:" + zip + " err:"), 3u);
    // One fewer than the failures, because the last attempt is followed by the quit and not by
    // another wait.
    EXPECT_EQ(Count("Trying again in 2 s"), 2u);
    EXPECT_TRUE(
        t.log().Contains(LogLevel::Error, "Giving up after 3 attempts; the application quits."));
    EXPECT_NE(m->State, ModelBaseState::Start);
    EXPECT_EQ(backCalls, 0);
}

TEST_F(ResourceFixture, AnArchiveThatAppearsBeforeTheRetryIsUsed) {
    auto* m = Start();
    // Stops inside the wait after the first failure, so the archive built next is what the second
    // attempt finds.
    ASSERT_TRUE(t.RunUntil([this] { return Count("Trying again") == 1; }, 10));
    BuildArchive();
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_FALSE(t.engine().quitRequested());
    EXPECT_EQ(backCalls, 1);
}

TEST_F(ResourceFixture, AViewThatAsksThePlayerGetsTheMessageAndBothWaysOut) {
    auto view = std::make_shared<RecordingView>();
    view->asks = true;
    // This archive exists but cannot be opened, so the failure comes from unpacking and not from a
    // missing file as in the tests above.
    BuildArchive("not-the-password");
    auto* m = Start(view);
    ASSERT_TRUE(t.RunUntil([&] { return bool(view->retry); }, 10));
    EXPECT_NE(view->failure.find("cannot be unpacked"), std::string::npos) << view->failure;
    t.RunFrames(200); // it waits for the player, and does not quit by itself
    EXPECT_FALSE(t.engine().quitRequested());

    BuildArchive();
    // Empties the member before calling, so the callback does not run from a slot that a further
    // failure could overwrite, and a new failure would show as a fresh callback.
    auto retry = std::exchange(view->retry, nullptr);
    retry();
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_EQ(backCalls, 1);
    view->quit();
    EXPECT_TRUE(t.engine().quitRequested());
}

// --- the standard component -------------------------------------------------------------

namespace {
// A small module of its own kind, used to reach resources without naming a model. Overriding one
// Load would hide the base's other overloads, hence the using line.
class Game : public ormek::ManagerContorBase<Game> {
public:
    using ManagerContorBase<Game>::Load;
    void Load(const ormek::Args& agr) override {
        // Added before the base Load runs, so the component is already there for whatever follows.
        ResourceComp = AddComp<ormek::Module_ResourceComp>();
        ManagerContorBase<Game>::Load(agr);
    }
};

// One table row. DescribeMembers ties column names to fields, including Id, which is inherited and
// serves as the row's key.
struct Row : ormek::ConfigDataBase<std::int32_t> {
    std::string Name;
    static void DescribeMembers(ormek::MemberTable<Row>& m) {
        m.Field("Id", &Row::Id).Field("Name", &Row::Name);
    }
};
class Rows : public ormek::ConfigTableDataBase<std::int32_t, Row> {};
} // namespace

TEST_F(ResourceFixture, ModulesReachTheirResourcesUnderTheirOwnName) {
    Ready();
    ormek::AppConfig::AppResModel = ormek::AppResModel::release;
    auto* game = ormek::Manager_ManagerModel::Instance()->StartModule<Game>();
    ASSERT_NE(game, nullptr);
    t.RunFrames(1);
    ASSERT_EQ(game->State, ModelBaseState::Start);

    auto notes = game->LoadAsset<TextAsset>("DATA", "NOTES");
    ASSERT_TRUE(notes);
    // The call named no model, yet the entry lies under game: the component uses the module's
    // class name, in lower case.
    EXPECT_EQ(ResourceModule::Instance()->BundleResComp->Assets["game"].count("data/notes"), 1u);
    EXPECT_TRUE(game->LoadBundle("Prefab"));
    EXPECT_EQ(game->ResourceComp->LoadLuaFile("Data", "Main.lua"),
              std::optional<std::string>("return 1"));
    EXPECT_EQ(game->LoadAllAsset<TextAsset>("Data").size(), 2u);

    auto* parent = engine::GameObject::Create("Parent");
    // The offset makes the next check meaningful. An object that kept its world position at the
    // origin would get -5 as its local x; a zero shows that it was placed at the parent's own
    // origin.
    parent->transform()->SetLocalPosition({5, 0, 0});
    auto* btn = game->CreateObj("Prefab", "Btn", parent->transform());
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->transform()->parent(), parent->transform());
    EXPECT_EQ(btn->transform()->localPosition(), glm::vec3(0));
    EXPECT_NE(game->CreateObj("Prefab", "Btn"), nullptr);

    // Closing the module releases what it loaded.
    ormek::Manager_ManagerModel::Instance()->CloseModule<Game>();
    // The test still holds the asset, so an emptied text proves that it was released and not
    // merely forgotten.
    EXPECT_EQ(notes->text, "");
    EXPECT_EQ(ResourceModule::Instance()->BundleResComp->Bundles.count("game"), 0u);
}

TEST_F(ResourceFixture, TablesLoadAsTheirRegisteredType) {
    auto* m = Ready();
    // Must come before the load, which finds the C++ type for the asset through the registered
    // name.
    ormek::RegisterTableType<Rows>("Rows");
    auto rows = m->LoadAsset<Rows>("Game", "Data", "Rows");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->name, "Rows");
    ASSERT_NE(rows->GetData(7), nullptr);
    EXPECT_EQ(rows->GetData(7)->Name, "seven");
}

// Uses a bare engine instead of the fixture, so no ResourceModule is running. Requests must come
// back empty with an error logged, and must not fail harder than that.
TEST(Module_ResourceComp, WithoutTheResourceModuleEverythingIsEmpty) {
    engine::TestEngine t;
    auto* game = ormek::Manager_ManagerModel::Instance()->StartModule<Game>();
    t.RunFrames(1);
    EXPECT_FALSE(game->LoadAsset<TextAsset>("Data", "Notes"));
    EXPECT_FALSE(game->ResourceComp->LoadAssetBundle("Data"));
    EXPECT_FALSE(game->ResourceComp->LoadLuaFile("Data", "a.lua"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "ResourceModel No Load"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "This Model No LoadEnd:ResourceModule"));

    // A model without any ResourceComp is a different case from a component without its module,
    // and it logs its own message.
    ormek::ModelBase bare;
    EXPECT_FALSE(bare.LoadAsset<TextAsset>("Data", "Notes"));
    EXPECT_FALSE(bare.LoadBundle("Data"));
    EXPECT_EQ(bare.CreateObj("Prefab", "Btn"), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "模块未加载 ResourceComp"));
}

TEST_F(ResourceFixture, ADependencyCycleInADamagedListIsReportedNotFollowed) {
    auto* m = Ready();
    auto& list = m->BundleResComp->ResourceInfo.AppResInfo;
    ASSERT_TRUE(list.contains("common/shader.zyph"));
    // Closes the circle: game/prefab needs common/shader, which now needs game/prefab again.
    list["common/shader.zyph"].Dependencies = {"game/prefab.zyph"};
    t.log().Clear();
    EXPECT_TRUE(m->LoadAssetBundle("Game", "Prefab"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "game/prefab.zyph"));
    // Both common bundles are there, so after reporting the cycle the walk went on to the font
    // instead of giving up.
    EXPECT_EQ(m->BundleResComp->Bundles["common"].size(), 2u);
}
