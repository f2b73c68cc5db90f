// Records from the XML table text form (DataSerialization's Format... and map readers).
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "ormek/data/DataSerialization.h"
#include "ormek/data/Xml_Parser.h"
#include "tests/ormek/data/DataTestRecords.h"

using ormek::CellText;
using ormek::DataSerialization;
using ormek::OrderedMap;
using ormek::XmlRow;
using testdata::Sample;

namespace {

// A table document from rows of cells (header first; the description row is added).
std::string Table(std::vector<std::vector<CellText>> rows) {
    std::vector<CellText> description;
    // The header is read unconditionally and each of its cells is dereferenced, so callers must
    // pass at least one row, and its cells must hold text.
    for (const auto& name : rows[0])
        description.push_back(*name + " is Describe");
    // The readers take the second row as descriptions and skip it. Without this insert the first
    // data row of each test would be lost: for {"Key","Value"} the added row is "Key is Describe",
    // "Value is Describe".
    rows.insert(rows.begin() + 1, description);
    return ormek::Xml_Parser::RowsToXmlText(rows);
}

// Same order as the members of Sample; the data rows in the tests are matched to these names by
// position.
const std::vector<CellText> kHeader = {"Id",    "Name",     "Speed", "Open",
                                       "Level", "Position", "Items", "Counts"};

// A record with members that all read absent text.
struct Loose : ormek::ConfigDataBase<std::int32_t> {
    // Neither default equals what an absent cell reads as (empty text and 0), so a test can tell a
    // member that was never touched from one that was read from nothing.
    std::string Text = "constructed";
    std::int32_t Count = 5;
    static void DescribeMembers(ormek::MemberTable<Loose>& m) {
        m.Field("Id", &Loose::Id).Field("Text", &Loose::Text).Field("Count", &Loose::Count);
    }
};

} // namespace

TEST(FormatData, KeyValueFormFillsOneRecord) {
    // Volume is an integer given "9.5" and must be rounded to 10, not cut to 9. The blanks around
    // the two tags must be trimmed, and a key that Settings lacks is passed over without an error.
    std::string xml = Table({{"Key", "Value"},
                             {"Volume", "9.5"},
                             {"Tags", " x | y "},
                             {"Offset", "(3,4)"},
                             {"Unknown", "ignored"}});
    auto settings = DataSerialization::FormatDataForXmlStr<testdata::Settings>(xml);
    EXPECT_EQ(settings.Title, "none"); // no row: keeps its constructed value
    EXPECT_EQ(settings.Volume, 10);
    EXPECT_EQ(settings.Tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(settings.Offset, glm::vec2(3, 4));

    // The plain map keeps raw text for every data row, Unknown included, so it has four entries
    // and "9.5" stays unrounded. The header and description rows are not among them.
    auto values = DataSerialization::ArrayDataForXmlStr(xml);
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(values.at("Volume"), "9.5");
    // Text that is not XML gives an empty map here rather than an exception.
    EXPECT_TRUE(DataSerialization::ArrayDataForXmlStr("<broken").empty());
}

TEST(FormatData, KeyValueFailureKeepsMembersSetBeforeIt) {
    engine::LogCapture log;
    // Rows are applied in order. Title is stored, "loud" fails to convert to an integer, and the
    // read ends there, so the row for Scale is never applied and it keeps its constructed 1.
    std::string xml =
        Table({{"Key", "Value"}, {"Title", "set"}, {"Volume", "loud"}, {"Scale", "2"}});
    auto settings = DataSerialization::FormatDataForXmlStr<testdata::Settings>(xml);
    EXPECT_EQ(settings.Title, "set");
    EXPECT_EQ(settings.Volume, 5);
    EXPECT_EQ(settings.Scale, 1.0);
    // The error line names the record type, and there must be exactly one such line for the whole
    // read.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FormatData Error: Settings  "));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST(FormatData, TableFormByIdLaterRowWins) {
    // Id 7 appears twice with every other cell different, so a mix of the two rows would show. The
    // rows also cover both spellings of a flag, "1" and "True", and an empty cell for a list.
    std::string xml = Table({kHeader,
                             {"7", "first", "1", "0", "Low", "(1,2,3)", "", "1:1"},
                             {"8", "other", "2", "1", "Mid", "(0,0,0)", "4", "2:2"},
                             {"7", "second", "3", "True", "High", "(4,5,6)", "1|2", "3:3"}});
    auto table = DataSerialization::FormatDataForXmlStr<std::int32_t, Sample>(xml);
    ASSERT_EQ(table.size(), 2u);
    // The later row replaces the record but not its place: 7 still comes first although its
    // winning row is the last one.
    EXPECT_EQ(table.begin()->first, 7);
    const Sample& seven = table.at(7);
    EXPECT_EQ(seven.Id, 7);
    EXPECT_EQ(seven.Name, "second");
    EXPECT_EQ(seven.Speed, 3.0f);
    EXPECT_TRUE(seven.Open);
    EXPECT_EQ(seven.Level, testdata::Tier::High);
    EXPECT_EQ(seven.Position, glm::vec3(4, 5, 6));
    EXPECT_EQ(seven.Items, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(seven.Counts, (OrderedMap<std::int32_t, std::int32_t>{{3, 3}}));

    // The list form drops nothing: both rows with Id 7 stay under one key, in the order of the
    // text.
    auto groups = DataSerialization::FormatListDataForXmlStr<std::int32_t, Sample>(xml);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups.at(7).size(), 2u);
    EXPECT_EQ(groups.at(7)[0].Name, "first");
    EXPECT_EQ(groups.at(7)[1].Name, "second");

    // This form converts nothing, so the outer key is the text "8" and not a number, and cells are
    // looked up by column name.
    auto rows = DataSerialization::TableDataForXmlStr(xml);
    EXPECT_EQ(rows.at("8").at("Name"), "other");
}

TEST(FormatData, HeaderOnlyGivesAnEmptyMap) {
    engine::LogCapture log;
    // Table still adds the description row, so the text has two rows and no data. That counts as a
    // valid empty table and must not be reported in the log.
    auto table = DataSerialization::FormatDataForXmlStr<std::int32_t, Sample>(Table({kHeader}));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Log), 0u);
}

TEST(FormatData, CommentRowReadsAsAbsentId) {
    // Written out by hand because Table builds its text from rows of cells and has no way to place
    // a comment between them.
    const std::string xml = R"(<Root>
  <Row><Cell>Id</Cell><Cell>Text</Cell><Cell>Count</Cell></Row>
  <Row><Cell>Id is Describe</Cell><Cell>Text is Describe</Cell><Cell>Count is Describe</Cell></Row>
  <Row><Cell>3</Cell><Cell>three</Cell><Cell>33</Cell></Row>
  <!-- between rows -->
  <Row><Cell>4</Cell><Cell>four</Cell><Cell>44</Cell></Row>
</Root>)";
    // Integer keys: the comment's position reads as a record under 0 whose absent cells
    // leave text members empty and integer members 0.
    engine::LogCapture log;
    auto loose = DataSerialization::FormatDataForXmlStr<std::int32_t, Loose>(xml);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // Records 3 and 4 plus the one under 0 that stems from the comment.
    ASSERT_EQ(loose.size(), 3u);
    EXPECT_EQ(loose.at(0).Text, "");
    EXPECT_EQ(loose.at(0).Count, 0);
    EXPECT_EQ(loose.at(4).Count, 44);

    // Text keys: an absent Id is an error; the rows before it stay.
    std::string words = R"(<Root><Row><Cell>Id</Cell><Cell>Text</Cell></Row><Row/>
  <Row><Cell>a</Cell><Cell>A</Cell></Row><!-- c --><Row><Cell>b</Cell><Cell>B</Cell></Row></Root>)";
    auto table = DataSerialization::FormatDataForXmlStr<std::string, testdata::Word>(words);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FormatData Error: Word  "));
    EXPECT_TRUE(table.empty()); // the map is built whole before any record
    OrderedMap<std::string, XmlRow> rows;
    // The lower-level reader lets the exception out, while FormatDataForXmlStr above catches the
    // failure and logs it.
    EXPECT_THROW(DataSerialization::DataFileReadForXmlStr(words, rows), std::exception);
}

TEST(FormatData, ConversionErrorsEndTheReadWithOneLine) {
    struct Case {
        const char* name;
        std::string xml;
        // Number of records converted before the failing row; they stay in the returned map.
        std::size_t kept;
    };
    // An empty cell is not the same as an absent one: for an integer it is an error, where an
    // absent cell reads as 0. In the first case record 1 is kept, row 2 fails and row 3 is never
    // reached, so one record remains.
    std::vector<Case> cases = {
        {"empty integer cell", Table({{"Id", "Count"}, {"1", "10"}, {"2", ""}, {"3", "30"}}), 1},
        {"bad integer cell", Table({{"Id", "Count"}, {"1", "x"}}), 0},
        {"bad Id", Table({{"Id", "Count"}, {"one", "1"}}), 0},
        {"no Id column", Table({{"Key", "Count"}, {"1", "1"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the count of one error from including lines of earlier
        // cases.
        engine::LogCapture log;
        auto table = DataSerialization::FormatDataForXmlStr<std::int32_t, Loose>(c.xml);
        EXPECT_EQ(table.size(), c.kept);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FormatData Error: Loose  "));
    }
    // Malformed XML is the reader's failure, not a conversion error.
    engine::LogCapture log;
    EXPECT_TRUE((DataSerialization::FormatDataForXmlStr<std::int32_t, Loose>("<a>").empty()));
    EXPECT_FALSE(log.Contains("FormatData Error"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Xml_Parser: "));
}

TEST(FormatData, MapBuildingErrorsReachTheCaller) {
    // Key-value text refuses a repeated key, unlike the table form, where a later row with the
    // same Id wins.
    ormek::XmlKeyValues values;
    EXPECT_THROW(DataSerialization::DataFileReadForXmlStr(
                     Table({{"Key", "Value"}, {"a", "1"}, {"a", "2"}}), values),
                 ormek::DataFormatError);
    // The Key column is missing, which is an error even with no data rows to read.
    EXPECT_THROW(DataSerialization::ArrayDataForXmlStr(Table({{"Name", "Value"}})),
                 ormek::DataFormatError);
    OrderedMap<std::int32_t, std::vector<XmlRow>> groups;
    EXPECT_THROW(DataSerialization::DataFileReadForXmlStr(Table({{"Name"}, {"x"}}), groups),
                 ormek::DataFormatError);
    // Malformed XML is reported by the return value; only a table of the wrong shape throws.
    EXPECT_FALSE(DataSerialization::DataFileReadForXmlStr("<bad", groups));
}

TEST(FormatData, RowsInOrderKeepRepeatedIds) {
    std::vector<Loose> records;
    // Here the comment leaves no record behind, unlike in the map readers: three data rows give
    // three records. Ids 2, 1, 2 show that rows are neither sorted nor merged.
    std::string xml = R"(<Root><Row><Cell>Id</Cell><Cell>Text</Cell></Row><Row/>
  <Row><Cell>2</Cell><Cell>b</Cell></Row><!-- c --><Row><Cell>1</Cell><Cell>a</Cell></Row>
  <Row><Cell>2</Cell><Cell>again</Cell></Row></Root>)";
    ASSERT_TRUE(DataSerialization::FormatRowsForXmlStr(xml, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Text, "b");
    EXPECT_EQ(records[1].Text, "a");
    EXPECT_EQ(records[2].Text, "again");
    EXPECT_EQ(records[2].Count, 5); // no column: keeps its constructed value
}
