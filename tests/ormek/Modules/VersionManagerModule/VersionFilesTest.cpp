// The version manager's file rules: version files, asset lists with their asset names, safe
// bundle ids, digests, replacing files whole, and which server entries count as changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ormek/Modules/VersionManagerModule/AppVersionContrastComp.h"
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

namespace vf = ormek::versionfiles;
namespace fs = std::filesystem;

namespace {

// A temporary folder owned by one test: the constructor creates it under a unique name and the
// destructor removes it with whatever the test left inside.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-vfiles-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the writable buffer of a
        // std::string and not a literal.
        dir = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, because an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(dir, ec);
    }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Reads bytes without newline translation. A file that cannot be opened gives an empty string, so
// comparing with non-empty text also proves that the file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ormek::ResBuileInfo Entry(const std::string& id, const std::string& md5) {
    ormek::ResBuileInfo e;
    e.Id = id;
    // The model is whatever stands before the first slash: "game/same.zyph" gives "game". An id
    // without a slash would give the whole id, because substr accepts npos as its length.
    e.Model = id.substr(0, id.find('/'));
    e.Md5 = md5;
    return e;
}

// Builds a list keyed by entry id, in the order given. A repeated id would overwrite the earlier
// entry instead of adding a second one.
ormek::AppModuleAssetInfo List(std::initializer_list<ormek::ResBuileInfo> entries) {
    ormek::AppModuleAssetInfo list;
    for (auto& e : entries)
        list.AppResInfo.insert_or_assign(e.Id, e);
    return list;
}

std::vector<std::string> Ids(const std::vector<ormek::ResBuileInfo>& entries) {
    std::vector<std::string> ids;
    for (auto& e : entries)
        ids.push_back(e.Id);
    return ids;
}

} // namespace

TEST(VersionFiles, AVersionFileIsAnObjectOfNumbersKeptInFileOrder) {
    auto map = vf::ParseVersionMap(R"({"ResVersion": 5, "ProVersion": 0.1, "Extra": 3})");
    ASSERT_TRUE(map);
    std::vector<std::string> keys;
    for (auto& [k, v] : *map)
        keys.push_back(k);
    // This order is not alphabetical, so a container that sorts its keys would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"ResVersion", "ProVersion", "Extra"}));
    EXPECT_EQ(vf::Member(*map, "ProVersion"), 0.1);
    // A missing member reads as 0, which a caller cannot tell apart from a stored 0.
    EXPECT_EQ(vf::Member(*map, "Missing"), 0);
    // Written back: whole numbers stay whole, the decimal reads back the same.
    auto again = vf::ParseVersionMap(vf::VersionMapJson(*map));
    ASSERT_TRUE(again);
    // Comparing the two texts checks names, order and number formatting at once: a second read and
    // write must change nothing.
    EXPECT_EQ(vf::VersionMapJson(*again), vf::VersionMapJson(*map));
    // The comma in the searched text matters: "5.0," would not match, so this proves that a whole
    // number is written without a decimal part.
    EXPECT_NE(vf::VersionMapJson(*map).find("\"ResVersion\": 5,"), std::string::npos);
}

TEST(VersionFiles, WhatIsNotAVersionFileIsRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each case pairs a bad text with a fragment of the expected reason. Empty text counts as "not
    // a JSON object", while text that breaks off after the colon counts as malformed.
    for (const Case& c : std::vector<Case>{{R"({"ResVersion": "2"})", "\"ResVersion\" is not"},
                                           {"[1, 2]", "not a JSON object"},
                                           {"{\"ResVersion\": ", "malformed JSON"},
                                           {"", "not a JSON object"}}) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(vf::ParseVersionMap(c.text, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(VersionFiles, AnAssetListKeepsItsAssetNamesThroughAReadAndAWrite) {
    std::string text = R"({"AppResInfo": {
        "game/data.zyph": {"Id": "game/data.zyph", "Model": "game", "Size": 1.5, "Md5": "ab",
                           "Dependencies": ["common/font.zyph"], "Assets": ["TuoluoDatas", "AIDatas"]},
        "common/font.zyph": {"Id": "common/font.zyph", "Model": "common", "Size": 0.25,
                             "Md5": "cd", "Dependencies": []}}})";
    ormek::AppModuleAssetInfo list;
    // The second entry has no "Assets" member, and the read still succeeds; its asset list is
    // simply empty, as checked after the round trip.
    ASSERT_TRUE(vf::ReadAssetList(text, list));
    ASSERT_EQ(list.AppResInfo.size(), 2u);
    auto& data = list.AppResInfo.at("game/data.zyph");
    EXPECT_EQ(data.Assets, (std::vector<std::string>{"TuoluoDatas", "AIDatas"}));
    EXPECT_EQ(data.Dependencies, (std::vector<std::string>{"common/font.zyph"}));
    EXPECT_FLOAT_EQ(data.Size, 1.5f);

    ormek::AppModuleAssetInfo again;
    ASSERT_TRUE(vf::ReadAssetList(vf::AssetListJson(list), again));
    EXPECT_EQ(vf::AssetListJson(again), vf::AssetListJson(list));
    // "game" comes before "common" in the source text, so this fails if the entries get sorted by
    // id.
    EXPECT_EQ(again.AppResInfo.begin()->first, "game/data.zyph"); // the list's order
    EXPECT_TRUE(again.AppResInfo.at("common/font.zyph").Assets.empty());

    std::string why;
    // Starts as a copy with two entries, so the size check below shows that a refused text does
    // not clear the caller's list.
    ormek::AppModuleAssetInfo untouched = list;
    EXPECT_FALSE(vf::ReadAssetList(R"({"Other": {}})", untouched, &why));
    EXPECT_EQ(untouched.AppResInfo.size(), 2u);
    EXPECT_FALSE(why.empty());
}

TEST(VersionFiles, OnlyPlainRelativeIdsAreSafe) {
    struct Case {
        std::string id;
        bool safe;
    };
    // Besides the empty and the absolute id, the refused ones climb with "..", at the start, in
    // the middle or as the last part, use a backslash, or hold a zero byte. The last is built with
    // its length of 12, because a plain literal would end at "game/x" and hide the rest.
    for (const Case& c : std::vector<Case>{{"game/data.zyph", true},
                                           {"a/b/c.zyph", true},
                                           {"", false},
                                           {"/etc/passwd", false},
                                           {"../x.zyph", false},
                                           {"game/../../x.zyph", false},
                                           {"game/..", false},
                                           {"game\\x.zyph", false},
                                           {std::string("game/x\0.zyph", 12), false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(vf::IsSafeBundleId(c.id), c.safe);
    }
}

TEST(VersionFiles, DigestsAreLowerCaseHexAndCompareWithoutCase) {
    Scratch s;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the digest is taken.
    std::ofstream(s / "abc") << "abc";
    // This is the well-known MD5 test value for the three bytes "abc".
    EXPECT_EQ(vf::Md5OfFile(s / "abc"), "9098b617171e5464c43a69093fed6963");
    EXPECT_EQ(vf::Md5OfFile(s / "missing"), "");
    EXPECT_TRUE(
        vf::SameDigest("900150983CD24FB0D6963F7D28E17F72", "9098b617171e5464c43a69093fed6963"));
    // An empty digest must not match, since that is what Md5OfFile returns for a file it cannot
    // read.
    EXPECT_FALSE(vf::SameDigest("", "9098b617171e5464c43a69093fed6963"));
    // The first digest is one character short, 31 against 32, so a comparison that stops at the
    // shorter length would wrongly accept it.
    EXPECT_FALSE(
        vf::SameDigest("900150983cd24fb0d6963f7d28e17f7", "9098b617171e5464c43a69093fed6963"));
}

TEST(VersionFiles, ReplacingAFileLeavesTheOldContentWhenItFails) {
    Scratch s;
    std::string why;
    // The folder "sub" does not exist yet, so this also checks that the missing parent folder is
    // created.
    ASSERT_TRUE(vf::WriteFileReplacing(s / "sub/list.json", "new", &why)) << why;
    EXPECT_EQ(Slurp(s / "sub/list.json"), "new");
    // The content goes through a neighbour with ".tmp" added to the name, and a successful write
    // must not leave it behind.
    EXPECT_FALSE(fs::exists(s / "sub/list.json.tmp"));
    ASSERT_TRUE(vf::CopyFileReplacing(s / "sub/list.json", s / "copy/list.json", &why)) << why;
    EXPECT_EQ(Slurp(s / "copy/list.json"), "new");

    // A folder where the temporary file would go: nothing can be written, the old file stays.
    std::ofstream(s / "kept") << "old";
    // The inner folder x makes "kept.tmp" non-empty, so a plain remove cannot clear it out of the
    // way either.
    fs::create_directories(s / "kept.tmp/x");
    EXPECT_FALSE(vf::WriteFileReplacing(s / "kept", "newer", &why));
    EXPECT_NE(why.find("kept.tmp"), std::string::npos) << why;
    EXPECT_EQ(Slurp(s / "kept"), "old");
    // Here the source is what fails: the copy must report it by name and leave the existing
    // destination alone.
    EXPECT_FALSE(vf::CopyFileReplacing(s / "missing", s / "copy/list.json", &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
    EXPECT_EQ(Slurp(s / "copy/list.json"), "new");
}

TEST(AppVersionContrast, NewAndChangedServerEntriesInTheServersOrder) {
    auto local = List({Entry("game/same.zyph", "11"), Entry("game/changed.zyph", "22"),
                       Entry("game/localonly.zyph", "33")});
    auto server = List({Entry("game/new.zyph", "44"), Entry("game/same.zyph", "11"),
                        Entry("game/changed.zyph", "99"), Entry("game/another.zyph", "55")});
    // The result follows the server list. "same" drops out because both digests are "11",
    // "changed" stays because "22" became "99", and the entry known only locally is not reported.
    EXPECT_EQ(
        Ids(ormek::AppVersionContrastComp::ContrastAssetInfo(local, server)),
        (std::vector<std::string>{"game/new.zyph", "game/changed.zyph", "game/another.zyph"}));
    EXPECT_TRUE(ormek::AppVersionContrastComp::ContrastAssetInfo(server, server).empty());
    // Against an empty local list the four server entries all count as new, which is the case of a
    // first download.
    EXPECT_EQ(ormek::AppVersionContrastComp::ContrastAssetInfo({}, server).size(), 4u);
}
