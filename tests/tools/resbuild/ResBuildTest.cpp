/*
 * Runs the resource build in-process on a small sample tree and checks what it leaves on disk:
 * bundles, asset list, version file and encrypted archive. Most tests follow one path:
 * WriteSampleContent fills a Scratch, SampleOptions points Build at it, and the results are read
 * back through AssetBundle, JSON parsing or outside tools such as unzip and python3. Failure tests
 * add one bad file to the same tree and look for its reason in the error text. The later tests
 * check the naming and number helpers and the tone generator directly, and the last one opens the
 * archive in the binary directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ContentFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Prefab.h"
#include "tools/resbuild/Md5.h"
#include "tools/resbuild/ResBuild.h"
#include "tools/resbuild/generators/Generators.h"

using namespace resbuild;
using resbuild::test::Scratch;
using resbuild::test::Slurp;
namespace fs = std::filesystem;

namespace {

// Goes unquoted into the unzip and python3 command lines below, so it must hold no spaces or
// characters special to the shell.
const char* kPassword = "pw-for-tests";

// Four folders here become bundles: Common/Text and Game's Data, Prefab and Sound. The rest is
// there to be left out or folded in: App and CMakeLists.txt give no bundle, .hidden is skipped,
// and _bundle.json and hit.wav.meta.json describe other content instead of becoming assets. Tests
// below rely on the exact counts and order, so a new file here changes their expected values.
void WriteSampleContent(const Scratch& s) {
    s.Write("content/App/settings.json", "{}");
    s.Write("content/CMakeLists.txt", "# not content");
    s.Write("content/VersionInfo.json", R"({"ResVersion": 7, "Channel": 2})");
    s.Write("content/Game/Prefab/_bundle.json", R"({"dependencies": ["Common/Text"]})");
    s.Write("content/Game/Prefab/UI/Btn.prefab.json", R"({"name": "Btn"})");
    s.Write("content/Game/Prefab/Scenes/Home.scene.json", R"({"name": "Home", "objects": []})");
    s.Write("content/Game/Prefab/.hidden", "skipped");
    s.Write("content/Game/Data/TuoluoDatas.xml", "<Root><Row><Cell>Id</Cell></Row></Root>");
    s.Write("content/Game/Data/lua/main.lua", "return 1");
    s.Write("content/Game/Sound/beep.gen.json", R"({"generator": "tone", "seconds": 0.05})");
    s.Write("content/Game/Sound/hit.wav", "RIFF....WAVE");
    s.Write("content/Game/Sound/hit.wav.meta.json", R"({"loop": false})");
    s.Write("content/Common/Text/Hello.txt", "hello");
}

// OUT names both the output folder and the archive beside it: "one" gives the folder one and
// one.zip next to it. Two builds in one Scratch can thus keep apart.
Options SampleOptions(const Scratch& s, const std::string& out = "out") {
    Options o;
    o.contentDir = s / "content";
    o.outDir = s / out;
    o.archivePath = s / (out + "/../" + out + ".zip");
    o.password = kPassword;
    o.appVersion = "1.2.0";
    return o;
}

// Returns the raw wait status, which is 0 only when the command exits with 0. Compare it with 0
// alone: an exit code of 1 does not come back as 1.
int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace

TEST(ResBuild, PacksEveryBundleFolderIntoItsLowerCaseId) {
    Scratch s;
    WriteSampleContent(s);
    Result r;
    std::string error;
    ASSERT_TRUE(Build(SampleOptions(s), &r, &error)) << error;
    std::vector<std::string> ids;
    for (auto& b : r.bundles)
        ids.push_back(b.id);
    // Compares the whole vector, so an extra bundle or another order fails as well as a missing
    // one.
    EXPECT_EQ(ids, (std::vector<std::string>{"common/text.zyph", "game/data.zyph",
                                             "game/prefab.zyph", "game/sound.zyph"}));
    // App holds only settings.json, directly in the model folder, and must not turn into output.
    EXPECT_FALSE(fs::exists(s / "out/app"));

    auto prefabBytes = Slurp(s / "out/game/prefab.zyph");
    auto bundle = engine::AssetBundle::LoadFromMemory(prefabBytes, "game/prefab.zyph");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "game/prefab");
    // The manifest says Common/Text; the bundle stores the lower-case id with its extension.
    EXPECT_EQ(bundle->dependencies(), std::vector<std::string>{"common/text.zyph"});
    // Home comes first because the order follows the path, where Scenes sorts before UI. Sorted by
    // name, Btn would lead.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Home", "Btn"}));
    EXPECT_EQ(bundle->GetAllScenePaths(),
              std::vector<std::string>{"prefab/Scenes/Home.scene.json"});
    // Loads UI/Btn.prefab.json by a lower-case path without .json, relative to the model folder
    // and not to the bundle folder.
    EXPECT_TRUE(bundle->LoadAsset<engine::Prefab>("prefab/ui/btn.prefab"));

    auto data = engine::AssetBundle::LoadFromMemory(Slurp(s / "out/game/data.zyph"), "data");
    ASSERT_TRUE(data);
    auto lua = data->LoadAsset<engine::TextAsset>("main.lua");
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->text, "return 1");
    // The script is stored with .txt added, yet the lookup above finds it as main.lua. It is entry
    // 1 because the capital T of TuoluoDatas.xml sorts before the small l of lua; an order that
    // ignored case would swap the two.
    EXPECT_EQ(data->entries()[1].path, "data/lua/main.lua.txt");
    EXPECT_EQ(data->entries()[0].kind, "DataTable");
    // The type matches the name of the XML file without its extension; nothing inside the XML
    // holds it.
    EXPECT_EQ(data->entries()[0].meta.value("type", ""), "TuoluoDatas");

    auto sound = engine::AssetBundle::LoadFromMemory(Slurp(s / "out/game/sound.zyph"), "sound");
    ASSERT_TRUE(sound);
    // Two entries from three files: the generator settings turn into the clip beep, and the
    // sidecar of hit.wav adds no entry of its own.
    ASSERT_EQ(sound->entries().size(), 2u);
    EXPECT_EQ(sound->entries()[0].name, "beep");
    EXPECT_EQ(sound->entries()[0].kind, "AudioClip");
    // Entry 1 is hit, and its meta equals the sidecar's JSON with nothing added.
    EXPECT_EQ(sound->entries()[1].meta, nlohmann::json({{"loop", false}}));
}

TEST(ResBuild, WritesTheAssetListAndVersionFile) {
    Scratch s;
    WriteSampleContent(s);
    Result r;
    std::string error;
    ASSERT_TRUE(Build(SampleOptions(s), &r, &error)) << error;
    auto info = nlohmann::json::parse(Slurp(s / "out/AssetInfo.json"));
    ASSERT_EQ(info["AppResInfo"].size(), 4u);
    for (auto& b : r.bundles) {
        const auto& e = info["AppResInfo"][b.id];
        EXPECT_EQ(e["Id"], b.id);
        EXPECT_EQ(e["Model"], b.model);
        // The digest is taken again from the file on disk, so the list must describe the bytes as
        // finally written.
        EXPECT_EQ(e["Md5"], Md5HexOfFile(s / ("out/" + b.id))) << b.id;
        // The downloader's figure for the whole file is exactly the written size.
        float size = std::stof(e["Size"].dump());
        // Size went through JSON text and std::stof, so it must be written with enough digits to
        // come back as the very same float. A value rounded too far makes this quotient miss 1.0.
        EXPECT_EQ(float(fs::file_size(s / ("out/" + b.id))) / 1204.0f / size, 1.0f) << b.id;
        EXPECT_EQ(e["Assets"].size(), b.assets.size());
    }
    EXPECT_EQ(info["AppResInfo"]["game/prefab.zyph"]["Dependencies"],
              nlohmann::json::array({"common/text.zyph"}));
    auto version = nlohmann::json::parse(Slurp(s / "out/VersionInfo.json"));
    // ProVersion comes from the app version option, 1.2.0 read as 1.2; ResVersion and Channel come
    // from content/VersionInfo.json. Comparing the whole object also catches extra members.
    EXPECT_EQ(version, nlohmann::json({{"ProVersion", 1.2}, {"ResVersion", 7}, {"Channel", 2}}));
}

// Both builds read one tree and write to different folders, so an output path or other per-run
// value in a bundle or list would show up as a difference.
TEST(ResBuild, SameContentGivesIdenticalBundlesAndDigests) {
    Scratch s;
    WriteSampleContent(s);
    Result a, b;
    std::string error;
    ASSERT_TRUE(Build(SampleOptions(s, "one"), &a, &error)) << error;
    ASSERT_TRUE(Build(SampleOptions(s, "two"), &b, &error)) << error;
    ASSERT_EQ(a.bundles.size(), b.bundles.size());
    for (size_t i = 0; i < a.bundles.size(); ++i)
        EXPECT_EQ(Slurp(a.bundles[i].file), Slurp(b.bundles[i].file)) << a.bundles[i].id;
    EXPECT_EQ(Slurp(s / "one/AssetInfo.json"), Slurp(s / "two/AssetInfo.json"));
    EXPECT_EQ(Slurp(s / "one/VersionInfo.json"), Slurp(s / "two/VersionInfo.json"));
}

TEST(ResBuild, ArchiveOpensWithThePasswordInInfoZipAndPython) {
    Scratch s;
    WriteSampleContent(s);
    Options o = SampleOptions(s);
    std::string error;
    // Build takes a null result pointer when the caller needs only success or failure.
    ASSERT_TRUE(Build(o, nullptr, &error)) << error;
    std::string zip = o.archivePath;
    // unzip -t decrypts each entry and checks it against its stored checksum, writing nothing to
    // disk. The wrong password on the next line must therefore end in a non-zero status.
    EXPECT_EQ(Shell("unzip -P " + std::string(kPassword) + " -t " + zip), 0);
    EXPECT_NE(Shell("unzip -P wrong -t " + zip), 0);
    // The version file comes last, so a torn unpack never looks complete.
    EXPECT_EQ(ShellOutput("unzip -Z1 " + zip), "AssetInfo.json\ncommon/\ncommon/text.zyph\ngame/\n"
                                               "game/data.zyph\ngame/prefab.zyph\ngame/sound.zyph\n"
                                               "VersionInfo.json\n");
    ASSERT_EQ(Shell("unzip -P " + std::string(kPassword) + " -d " + (s / "unpacked") + " " + zip),
              0);
    auto info = nlohmann::json::parse(Slurp(s / "unpacked/AssetInfo.json"));
    // Checks the unpacked files against the digests in the list that was unpacked with them, so
    // the archive has to agree with itself.
    for (auto& [id, e] : info["AppResInfo"].items())
        EXPECT_EQ(Md5HexOfFile(s / ("unpacked/" + id)), e["Md5"].get<std::string>()) << id;
    // sys.argv[1] is the archive and sys.argv[2] the password. A read that raises also ends
    // python3 with a non-zero status, so 0 means the entry was decrypted and starts with the
    // bundle mark ZYPH.
    EXPECT_EQ(Shell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                    "z.setpassword(sys.argv[2].encode()); "
                    "sys.exit(0 if z.read('game/prefab.zyph')[:4]==b'ZYPH' else 1)\" " +
                    zip + " " + kPassword),
              0);
}

TEST(ResBuild, ARebuildDropsBundlesWhoseFolderWentAway) {
    Scratch s;
    WriteSampleContent(s);
    std::string error;
    ASSERT_TRUE(Build(SampleOptions(s), nullptr, &error)) << error;
    // The second build goes into the folder the first one wrote, which Build accepts. Both the old
    // bundle file and its list entry have to go, or the list and the folder would disagree.
    fs::remove_all(s / "content/Game/Sound");
    ASSERT_TRUE(Build(SampleOptions(s), nullptr, &error)) << error;
    EXPECT_FALSE(fs::exists(s / "out/game/sound.zyph"));
    EXPECT_FALSE(nlohmann::json::parse(Slurp(s / "out/AssetInfo.json"))["AppResInfo"].contains(
        "game/sound.zyph"));
}

TEST(ResBuild, ManifestNameGivesABundleAPathName) {
    Scratch s;
    WriteSampleContent(s);
    // The manifest's name replaces the folder name: Effects/5 under Game gives the id
    // game/effects/5.zyph, and Effect5 plays no part. The slash makes a real subfolder in the
    // output.
    s.Write("content/Game/Effect5/_bundle.json", R"({"name": "Effects/5"})");
    s.Write("content/Game/Effect5/5.prefab.json", R"({"name": "spark"})");
    Result r;
    std::string error;
    ASSERT_TRUE(Build(SampleOptions(s), &r, &error)) << error;
    auto bytes = Slurp(s / "out/game/effects/5.zyph");
    auto bundle = engine::AssetBundle::LoadFromMemory(bytes, "game/effects/5.zyph");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "game/effects/5");
    // The asset takes its name from the file 5.prefab.json and not from the "name" member, which
    // says spark.
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"5"});
}

TEST(ResBuild, BadContentFailsTheBuildNamingTheFile) {
    // FILE is relative to content/, and REASON need only be a part of the error text, so the
    // message may name a full path before it.
    struct Case {
        const char* label;
        const char* file;
        const char* text;
        const char* reason;
    };
    // Each case adds one file to the valid sample tree, and some fail only because of what is
    // already there. The cycle case closes a loop, since Game/Prefab depends on Common/Text. The
    // duplicate case has a second Btn prefab in another folder of the same bundle. The case entry
    // puts Game/prefab next to Game/Prefab, which takes a file system that tells letter case
    // apart.
    const std::vector<Case> cases{
        {"kind", "Game/Prefab/notes.docx", "x", "notes.docx: no asset kind for this kind of file"},
        {"prefab", "Game/Prefab/Bad.prefab.json", "{\"name\": ", "Bad.prefab.json: malformed JSON"},
        {"xml", "Game/Data/Bad.xml", "<Root><Row></Root>", "Bad.xml: malformed XML"},
        {"dependency", "Game/Other/_bundle.json", R"({"dependencies": ["Game/Missing"]})",
         "depends on the bundle 'game/missing.zyph', which the content does not have"},
        {"cycle", "Common/Text/_bundle.json", R"({"dependencies": ["Game/Prefab"]})",
         "dependency cycle: "},
        {"case", "Game/prefab/Other.txt", "x", "differs from it only in letter case"},
        {"stray", "Game/readme.txt", "x", "readme.txt: a file outside any bundle folder"},
        {"generator", "Game/Sound/x.gen.json", R"({"generator": "nope"})",
         "x.gen.json: no generator called 'nope'"},
        {"settings", "Game/Sound/y.gen.json", R"({"generator": "tone", "seconds": -1})",
         "y.gen.json: tone settings out of range"},
        {"duplicate", "Game/Prefab/Again/Btn.prefab.json", R"({"name": "Btn"})",
         "the Prefab 'Btn' is already in the bundle"},
        {"sidecar", "Game/Sound/ghost.wav.meta.json", "{}", "describes a file that does not exist"},
        {"name", "Game/Other/_bundle.json", R"({"name": "Effects/../x"})",
         "\"name\" is a bundle name"},
    };
    for (auto& c : cases) {
        // A fresh tree for each case, so one bad file cannot cause the error expected of the next.
        Scratch s;
        WriteSampleContent(s);
        s.Write(std::string("content/") + c.file, c.text);
        std::string error;
        EXPECT_FALSE(Build(SampleOptions(s), nullptr, &error)) << c.label;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(fs::exists(SampleOptions(s).archivePath)) << c.label;
    }
}

TEST(ResBuild, RefusesToClearAFolderItDidNotWrite) {
    Scratch s;
    WriteSampleContent(s);
    // The folder exists before any build has run and holds a foreign file. Build must report an
    // error and leave that file as it was, unlike a rebuild over its own output.
    s.Write("out/precious.txt", "keep me");
    std::string error;
    EXPECT_FALSE(Build(SampleOptions(s), nullptr, &error));
    EXPECT_NE(error.find("refusing to clear it"), std::string::npos) << error;
    EXPECT_EQ(Slurp(s / "out/precious.txt"), "keep me");
}

TEST(ResBuild, NumbersAndNames) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(BundleId("Game", "Data"), "game/data.zyph");
    EXPECT_EQ(NormaliseDependency("Common/Shader"), "common/shader.zyph");
    // A name that is already an id passes through unchanged, so manifests may use either form.
    EXPECT_EQ(NormaliseDependency("common/font.zyph"), "common/font.zyph");
    struct V {
        const char* text;
        double number;
    };
    // Only the first two parts count: 0.1.0 gives 0.1. Text without a number gives 0 and no error.
    // The comparison is exact, so the result must be the same double as the literal.
    for (auto v : std::vector<V>{{"0.1.0", 0.1}, {"1.2", 1.2}, {"3", 3}, {"", 0}, {"x", 0}})
        EXPECT_EQ(VersionNumber(v.text), v.number) << v.text;
    // Exact float equality again, with 0 included; the asset list's Size check depends on the same
    // division.
    for (uint64_t bytes : {0ull, 1ull, 1204ull, 12345ull, 999999ull})
        EXPECT_EQ(SizeUnits(bytes), float(bytes) / 1204.0f);
}

TEST(ToneGenerator, WritesAPcmWaveOfTheAskedLength) {
    const Generator* tone = Generators::Find("tone");
    ASSERT_NE(tone, nullptr);
    std::vector<GeneratedAsset> out;
    std::string error;
    // The first member names the output: beep gives beep.wav below.
    GeneratorInput in{"beep", {{"generator", "tone"}, {"seconds", 0.5}, {"sampleRate", 8000}}, "x"};
    ASSERT_TRUE((*tone)(in, out, &error)) << error;
    ASSERT_EQ(out.size(), 1u);
    const std::string& wav = out[0].bytes;
    EXPECT_EQ(out[0].file, "beep.wav");
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF length and are passed over; the space after fmt belongs to the
    // chunk id.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // 0.5 seconds at 8000 samples a second make 4000 samples of 2 bytes each, plus a 44-byte
    // header: 8044 bytes.
    EXPECT_EQ(wav.size(), 44u + 4000u * 2u);
    std::vector<GeneratedAsset> again;
    ASSERT_TRUE((*tone)(in, again, &error));
    // The same input must give the same bytes. The identical-bundles test needs this too, since
    // its sample content holds a generated tone.
    EXPECT_EQ(again[0].bytes, wav);
}

// The archive the build ships: readable with the settings' password, every bundle intact.
TEST(ShippedArchive, OpensWithTheSettingsPasswordAndEveryDigestMatches) {
    std::string zip = std::string(TUOLUO_BINARY_DIR) + "/StreamingAssets/Res.zip";
    // The archive is not made by this test, so the resource build must have run before it.
    ASSERT_TRUE(fs::exists(zip));
    // Settings are read from the source tree and the archive from the binary directory, so the two
    // must belong to the same state of the content.
    auto settings =
        nlohmann::json::parse(Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/App/settings.json"));
    std::string password = settings.value("archive.password", "tekoru5mz");
    ASSERT_EQ(Shell("unzip -P " + password + " -t " + zip), 0);
    Scratch s;
    ASSERT_EQ(Shell("unzip -P " + password + " -d " + (s / "res") + " " + zip), 0);
    auto info = nlohmann::json::parse(Slurp(s / "res/AssetInfo.json"));
    // With AppResInfo absent, the index gives null and the loop below would have nothing to check;
    // this stops the test first.
    ASSERT_TRUE(info["AppResInfo"].is_object());
    for (auto& [id, e] : info["AppResInfo"].items())
        EXPECT_EQ(Md5HexOfFile(s / ("res/" + id)), e["Md5"].get<std::string>()) << id;
    EXPECT_TRUE(nlohmann::json::parse(Slurp(s / "res/VersionInfo.json")).contains("ProVersion"));
}
