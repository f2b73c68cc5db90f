/*
 * Checks the conversion between XML tables and memory in both directions. Reading turns the rows
 * under a root element into a store of columns keyed by header text, where a cell's slot is its
 * row's position among the root's children. Writing turns either a single record, as key and value
 * rows, or a map of records, as one row per entry, into a file whose text is compared with a
 * literal. The file tests work in a folder of their own from Scratch and remove it as their last
 * step, and failures are observed through a captured log.
 */
#include "ormek/data/Xml_Parser.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Debug.h"
#include "tests/ormek/data/DataTestRecords.h"

using ormek::CellText;
using ormek::Xml_Parser;
using ormek::XmlColumnStore;
namespace fs = std::filesystem;

namespace {

// Renders a column as one string so a whole column can be compared at once: a present cell becomes
// its text in brackets and an absent one a dash. This keeps "[]", an empty cell, distinct from
// "-", no cell at all.
std::string Slots(const std::vector<CellText>& cells) {
    std::string text;
    for (const auto& cell : cells)
        text += (cell ? "[" + *cell + "]" : "-");
    return text;
}

// Binary mode keeps line endings as they are on disk, so the layout comparisons are exact.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Must be called from inside a running test, because the folder name is built from the current
// test's suite and name. The process id keeps parallel runs apart, and the folder is wiped first
// so leftovers from an aborted run with the same id cannot leak in.
fs::path Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto path = fs::path(TUOLUO_BINARY_DIR) / "scratch" /
                (std::string(info->test_suite_name()) + "." + info->name() + "." +
                 std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

} // namespace

TEST(Xml_Parser, ColumnStoreSlotsFollowChildPositions) {
    const char* xml = R"(<?xml version="1.0"?>
<Table>
  <Row><Cell>Id</Cell><Cell>Name</Cell><Note>ignored</Note><Cell>Name</Cell><Cell>Extra</Cell></Row>
  <Row><Cell>Id is Describe</Cell><Cell>first name</Cell></Row>
  <!-- a comment takes a row position -->
  <Row><Cell>1</Cell><Cell>left</Cell><Skip/><Cell>right</Cell><Cell>  </Cell></Row>
  <Other><Cell>9</Cell></Other>
  <Row><Cell>2</Cell></Row>
  <Row><Cell><b>a</b>b<![CDATA[<c>]]></Cell><Cell/><Skip/><Cell> s </Cell><Cell/></Row>
</Table>)";
    XmlColumnStore store;
    ASSERT_TRUE(Xml_Parser::ReadXmlTextToDictionary(xml, store));
    // Id, Name and Extra. The Note element in the header row makes no column, but it still takes a
    // position, so the second Name cell is at position 3 and Extra at 4.
    ASSERT_EQ(store.size(), 3u);
    // There are seven slots, one per child element or comment of the root. The comment is slot 2
    // and the Other element slot 4, both absent. The last slot shows that nested elements, plain
    // text and CDATA are joined in document order.
    EXPECT_EQ(Slots(store.at("Id")), "[Id][Id is Describe]-[1]-[2][ab<c>]");
    // The rightmost of equal header cells wins: both Name cells of a row write into it.
    EXPECT_EQ(Slots(store.at("Name")), "[Name][first name]-[right]--[ s ]");
    // An empty cell is the empty text; a missing cell stays absent.
    EXPECT_EQ(Slots(store.at("Extra")), "[Extra]--[]--[]");
}

TEST(Xml_Parser, NestedCellTextWithinTheDepthBoundIsAllItsDescendants) {
    const int depth = 250;
    std::string xml = "<Root><Row><Cell>Id</Cell></Row><Row><Cell>d</Cell></Row><Row><Cell>";
    for (int i = 0; i < depth; ++i)
        xml += "<a>x";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    xml += "y</Cell></Row></Root>";
    XmlColumnStore store;
    ASSERT_TRUE(Xml_Parser::ReadXmlTextToDictionary(xml, store));
    const CellText& cell = store.at("Id").at(2);
    ASSERT_TRUE(cell.has_value());
    // One "x" from each of the 250 nested elements plus the final "y" gives 251 characters. The
    // "y" sits outside the nesting, so finding it last shows that reading went on after the
    // deepest level was closed.
    EXPECT_EQ(cell->size(), size_t(depth) + 1);
    EXPECT_EQ(cell->back(), 'y');
}

TEST(Xml_Parser, MalformedOrNonTableDocumentsGiveFalseAndAnEmptyStore) {
    struct Case {
        const char* name;
        const char* xml;
    };
    for (const Case& c : std::vector<Case>{
             {"malformed", "<Root><Row><Cell>Id</Cell></Row>"},
             {"not xml", "Id,Name"},
             {"empty", ""},
             {"more cells than the header",
              "<Root><Row><Cell>Id</Cell></Row><Row><Cell>1</Cell><Cell>2</Cell></Row></Root>"},
             {"first child not a header", "<Root><!-- c --><Row><Cell>1</Cell></Row></Root>"},
         }) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // The store starts with a column in it, so the emptiness check below proves that a failed
        // read clears the caller's old content.
        XmlColumnStore store{{"stale", {}}};
        EXPECT_FALSE(Xml_Parser::ReadXmlTextToDictionary(c.xml, store));
        EXPECT_TRUE(store.empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Xml_Parser: "));
    }
    engine::LogCapture log;
    XmlColumnStore store;
    EXPECT_FALSE(Xml_Parser::ReadXmlPathToDictionary("/no/such/table.xml", store));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "/no/such/table.xml"));
}

TEST(Xml_Parser, ReadsFilesAndParsedDocuments) {
    auto dir = Scratch();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(dir / "t.xml")
        << "<R><Row><Cell>Key</Cell></Row><Row/><Row><Cell>a</Cell></Row></R>";
    XmlColumnStore fromFile, fromDocument;
    ASSERT_TRUE(Xml_Parser::ReadXmlPathToDictionary((dir / "t.xml").string(), fromFile));
    ASSERT_TRUE(Xml_Parser::ReadXmlToDictionary(ormek::XmlDocument::Load((dir / "t.xml").string()),
                                                fromDocument));
    // The empty Row has no cell to give, yet it keeps its position and shows as an absent slot
    // between the two values.
    EXPECT_EQ(Slots(fromFile.at("Key")), "[Key]-[a]");
    EXPECT_EQ(fromFile, fromDocument);
    // Parsing a document directly throws on bad input, unlike the Xml_Parser readers above, which
    // return false and log.
    EXPECT_THROW(ormek::XmlDocument::Parse("<a>"), ormek::XmlError);
    fs::remove_all(dir);
}

TEST(Xml_Parser, KeyValueWriterLayout) {
    auto dir = Scratch();
    testdata::Settings settings;
    settings.Title = "Tops & <Co>";
    settings.Volume = 7;
    settings.Scale = 0.25;
    settings.Tags = {"a", "b"};
    settings.Offset = {1.5f, -2};
    ASSERT_TRUE(Xml_Parser::DataToXml((dir / "s.xml").string(), settings));
    // The whole file is compared, so indentation and the final newline count. Two heading rows
    // come before the data, list items are joined with "|", vector parts with ",", and "&" and "<"
    // in a title are escaped.
    EXPECT_EQ(ReadFile(dir / "s.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Row>
    <Cell>Key</Cell>
    <Cell>Value</Cell>
  </Row>
  <Row>
    <Cell>Key is Describe</Cell>
    <Cell>Value is Describe</Cell>
  </Row>
  <Row>
    <Cell>Title</Cell>
    <Cell>Tops &amp; &lt;Co&gt;</Cell>
  </Row>
  <Row>
    <Cell>Volume</Cell>
    <Cell>7</Cell>
  </Row>
  <Row>
    <Cell>Scale</Cell>
    <Cell>0.25</Cell>
  </Row>
  <Row>
    <Cell>Tags</Cell>
    <Cell>a|b</Cell>
  </Row>
  <Row>
    <Cell>Offset</Cell>
    <Cell>1.5,-2</Cell>
  </Row>
</Root>
)");
    // The key-value form needs an existing folder.
    engine::LogCapture log;
    EXPECT_FALSE(Xml_Parser::DataToXml((dir / "missing/s.xml").string(), settings));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing/s.xml"));
    fs::remove_all(dir);
}

TEST(Xml_Parser, TableWriterLayoutAndRoundTrip) {
    auto dir = Scratch();
    testdata::Sample first;
    first.Id = 3;
    first.Name = "three";
    first.Speed = 1.5f;
    first.Open = true;
    first.Level = testdata::Tier::High;
    first.Items = {1, 2, 3};
    first.Counts = {{1, 10}, {2, 20}};
    testdata::Sample second;
    second.Id = 1;
    // Key 3 is put in before key 1, so insertion order and sorted order differ and the row order
    // check below can tell them apart.
    ormek::OrderedMap<std::int32_t, testdata::Sample> map{{3, first}, {1, second}};
    // Neither "made" nor "here" exists yet. The table form creates the folders it needs, unlike
    // the key-value form.
    const std::string path = (dir / "made/here/t.xml").string();
    ASSERT_TRUE(Xml_Parser::DataToXml(path, map));
    std::string text = ReadFile(path);
    const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Row>
    <Cell>Id</Cell>
    <Cell>Name</Cell>
    <Cell>Speed</Cell>
    <Cell>Open</Cell>
    <Cell>Level</Cell>
    <Cell>Position</Cell>
    <Cell>Items</Cell>
    <Cell>Counts</Cell>
  </Row>
)";
    EXPECT_EQ(text.substr(0, header.size()), header);
    // One row per entry in the map's order; an empty list or map is an empty cell.
    EXPECT_NE(text.find("<Cell>Id is Describe</Cell>"), std::string::npos);
    EXPECT_NE(text.find("<Cell>3</Cell>\n    <Cell>three</Cell>\n    <Cell>1.5</Cell>\n"
                        "    <Cell>True</Cell>\n    <Cell>High</Cell>\n    <Cell>0,0,0</Cell>\n"
                        "    <Cell>1|2|3</Cell>\n    <Cell>1:10|2:20</Cell>"),
              std::string::npos);
    EXPECT_LT(text.find("<Cell>3</Cell>"), text.find("<Cell>1</Cell>"));
    // The second record sets nothing but its Id, so this is how default values are written: the
    // Low tier, a zero position and two empty cells.
    EXPECT_NE(text.find("<Cell>Low</Cell>\n    <Cell>0,0,0</Cell>\n    <Cell />\n    <Cell />"),
              std::string::npos);

    // An empty map is written as an empty cell, which does not read back as a map: the
    // second record ends the read.
    engine::LogCapture log;
    auto read = ormek::DataSerialization::FormatDataForXmlStr<std::int32_t, testdata::Sample>(text);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FormatData Error: Sample  "));
    // The record read before the failing one is kept, so a failed read can still return part of
    // the table.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->first, 3);
    const auto& back = read.at(3);
    EXPECT_EQ(back.Name, "three");
    EXPECT_EQ(back.Speed, 1.5f);
    EXPECT_TRUE(back.Open);
    EXPECT_EQ(back.Level, testdata::Tier::High);
    EXPECT_EQ(back.Items, first.Items);
    EXPECT_EQ(back.Counts, first.Counts);
    fs::remove_all(dir);
}
