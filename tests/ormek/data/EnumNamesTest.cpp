// Enumerations of the framework read from tables and JSON by name and write by name; unsigned
// 64-bit ones keep values above the signed range.
#include <gtest/gtest.h>

#include "ormek/AppConfig.h"
#include "ormek/ModelBase.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/LanguageModule/LanguageType.h"
#include "ormek/Modules/ServiceModule/MessageType.h"
#include "ormek/Modules/ServiceModule/ProtoType.h"
#include "ormek/Modules/ViewManagerModule/UILevel.h"
#include "ormek/Modules/ViewManagerModule/UIOption.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"
#include "ormek/data/DataSerialization.h"
#include "ormek/data/JsonTools.h"

using namespace ormek;

namespace {

// Huge is 2^64 - 16, beyond the largest signed 64-bit value; a conversion through int64_t would
// turn it into -16.
enum class Wide : std::uint64_t { Small = 1, Huge = 0xFFFFFFFFFFFFFFF0ull };
ORMEK_ENUM_NAMES(Wide, Small, Huge)
enum class Unnamed : std::uint64_t {};

// Puts a named 64-bit enumeration, an unnamed one and a framework one side by side, so one JSON
// text shows how each is written.
struct Holder {
    Wide wide = Wide::Small;
    // Unnamed registers no names, so its values can only travel as digits.
    Unnamed raw{};
    LanguageType language = LanguageType::ZH;
    static void DescribeMembers(MemberTable<Holder>& m) {
        m.Field("wide", &Holder::wide)
            .Field("raw", &Holder::raw)
            .Field("language", &Holder::language);
    }
};

// Every member of E writes as its name and reads back from it.
template <class E> void ExpectNamesRoundTrip(std::initializer_list<std::pair<E, const char*>> all) {
    // Only the pairs passed in are checked. A member added to an enumeration is not covered until
    // it is added to its list in the test below.
    for (const auto& [value, name] : all) {
        EXPECT_EQ(DataSerialization::GetString(value), std::optional<std::string>(name));
        EXPECT_EQ(DataSerialization::GetValue<E>(CellView(name)), value) << name;
    }
}

} // namespace

// The expected strings are the enumerators' exact spellings, HightUI included, so renaming an
// enumerator also changes the text that tables must hold.
TEST(EnumNames, EveryFrameworkEnumerationReadsAndWritesByName) {
    ExpectNamesRoundTrip<LanguageType>({{LanguageType::ZH, "ZH"},
                                        {LanguageType::EN, "EN"},
                                        {LanguageType::ES, "ES"},
                                        {LanguageType::HI, "HI"},
                                        {LanguageType::ID, "ID"},
                                        {LanguageType::VI, "VI"},
                                        {LanguageType::RU, "RU"},
                                        {LanguageType::JA, "JA"}});
    ExpectNamesRoundTrip<ModelBaseState>({{ModelBaseState::Close, "Close"},
                                          {ModelBaseState::Loading, "Loading"},
                                          {ModelBaseState::LoadEnd, "LoadEnd"},
                                          {ModelBaseState::Start, "Start"}});
    ExpectNamesRoundTrip<ModelCompBaseState>(
        {{ModelCompBaseState::Close, "Close"}, {ModelCompBaseState::Start, "Start"}});
    ExpectNamesRoundTrip<UILevel>({{UILevel::LowUI, "LowUI"},
                                   {UILevel::NormalUI, "NormalUI"},
                                   {UILevel::HightUI, "HightUI"}});
    ExpectNamesRoundTrip<UIOption>(
        {{UIOption::Create, "Create"}, {UIOption::Find, "Find"}, {UIOption::Auto, "Auto"}});
    ExpectNamesRoundTrip<ProtoType>(
        {{ProtoType::ProtoBuff, "ProtoBuff"}, {ProtoType::Json, "Json"}});
    ExpectNamesRoundTrip<MessageType>(
        {{MessageType::DefMessage, "DefMessage"}, {MessageType::VornMessage, "VornMessage"}});
    ExpectNamesRoundTrip<HttpMethod>({{HttpMethod::Get, "Get"}, {HttpMethod::Post, "Post"}});
    ExpectNamesRoundTrip<AppResModel>(
        {{AppResModel::debug, "debug"}, {AppResModel::release, "release"}});
    ExpectNamesRoundTrip<AppPlatform>({{AppPlatform::IOS, "IOS"},
                                       {AppPlatform::Android, "Android"},
                                       {AppPlatform::Windows, "Windows"}});
    ExpectNamesRoundTrip<DataKind>({{DataKind::Text, "Text"}, {DataKind::Other, "Other"}});
    // Numbers still read.
    EXPECT_EQ(DataSerialization::GetValue<LanguageType>(CellView("3")), LanguageType::HI);
}

TEST(EnumNames, ATableCellNamesTheLanguage) {
    // The first row names the members and the second is a description row, which is passed over.
    // Only the third row is data, hence the single record expected below.
    const std::string table = R"(<Root>
  <Row><Cell>Id</Cell><Cell>Lang</Cell></Row>
  <Row><Cell>id</Cell><Cell>language</Cell></Row>
  <Row><Cell>1</Cell><Cell>HI</Cell></Row>
</Root>)";
    // Entry has no ConfigDataBase base: reading rows into a vector needs a described Id but no
    // keyed record type. Lang starts as ZH, so HI can only have come from the cell.
    struct Entry {
        std::int32_t Id = 0;
        LanguageType Lang = LanguageType::ZH;
        static void DescribeMembers(MemberTable<Entry>& m) {
            m.Field("Id", &Entry::Id).Field("Lang", &Entry::Lang);
        }
    };
    std::vector<Entry> rows;
    // The two ASSERT checks stop the test before rows[0] is indexed when nothing was read.
    ASSERT_TRUE(DataSerialization::FormatRowsForXmlStr(table, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Lang, LanguageType::HI);
}

// Covers both text forms, JSON and table cells, with values that do not fit a signed 64-bit
// integer.
TEST(EnumNames, UnsignedSixtyFourBitMembersAboveTheSignedRangeRoundTrip) {
    Holder h;
    h.wide = Wide::Huge;
    h.raw = Unnamed(0xFFFFFFFFFFFFFFFFull);
    h.language = LanguageType::HI;
    const std::string json = JsonTools::ObjectToJsonStr(h);
    // JSON carries enumerations as numbers even when they have names: HI becomes 3 here, whereas
    // GetString would give "HI". The two large values must appear as unsigned digits, not as -16
    // and -1.
    EXPECT_EQ(json, R"({"wide":18446744073709551600,"raw":18446744073709551615,"language":3})");
    auto back = JsonTools::JsonStrToObject<Holder>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->wide, Wide::Huge);
    EXPECT_EQ(back->raw, Unnamed(0xFFFFFFFFFFFFFFFFull));
    // Reading is more lenient than writing: a JSON string holding a member's name is accepted
    // where the writer would put a number.
    EXPECT_EQ(JsonTools::JsonStrToObject<Holder>(R"({"wide": "Huge"})")->wide, Wide::Huge);
    // A negative number must be refused. Wrapped to unsigned, -1 would silently become
    // 18446744073709551615, the very value that raw held above.
    EXPECT_THROW(JsonTools::JsonStrToObject<Holder>(R"({"raw": -1})"), JsonFormatError);

    EXPECT_EQ(DataSerialization::GetString(Wide::Huge), std::optional<std::string>("Huge"));
    // With no names registered, GetString falls back to the unsigned digits instead of returning
    // an empty optional.
    EXPECT_EQ(DataSerialization::GetString(Unnamed(0xFFFFFFFFFFFFFFFFull)),
              std::optional<std::string>("18446744073709551615"));
    EXPECT_EQ(DataSerialization::GetValue<Unnamed>(CellView("18446744073709551615")),
              Unnamed(0xFFFFFFFFFFFFFFFFull));
    // Digits are accepted for a named enumeration as well, so "18446744073709551600" and "Huge"
    // both read as Wide::Huge.
    EXPECT_EQ(DataSerialization::GetValue<Wide>(CellView("18446744073709551600")), Wide::Huge);
}
