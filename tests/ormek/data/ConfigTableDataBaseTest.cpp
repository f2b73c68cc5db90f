/*
 * Checks tables that hold records in a list and find them by key through an index. The tests pin
 * when the index is built, which errors repeated and missing keys log, the XML round trip, and
 * creation by a registered type name. A LogCapture started just before the lookups collects the
 * messages, and a helper counts those that match in full.
 */
#include "ormek/data/ConfigTableDataBase.h"

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "ormek/data/TableTypeRegistry.h"
#include "tests/ormek/data/DataTestRecords.h"

using testdata::Sample;
using testdata::Word;

namespace {

class SampleTable : public ormek::ConfigTableDataBase<std::int32_t, Sample> {};
class WordTable : public ormek::ConfigTableDataBase<std::string, Word> {};
// Given only a record type, the table is a plain list of rows. The inherited constructors let a
// test build it from its rows directly.
class SampleList : public ormek::ConfigTableDataBase<Sample> {
public:
    using ConfigTableDataBase::ConfigTableDataBase;
};

Sample Make(std::int32_t id, std::string name) {
    Sample sample;
    sample.Id = id;
    sample.Name = std::move(name);
    // A fixed entry gives the XML round trip a nested value to compare.
    sample.Counts = {{1, 1}};
    return sample;
}

size_t ErrorsWith(const engine::LogCapture& log, const std::string& text) {
    size_t count = 0;
    for (const auto& entry : log.Entries()) {
        // The whole text must match, so an error with a different table name or key is not
        // counted.
        if (entry.level == engine::LogLevel::Error && entry.text == text) ++count;
    }
    return count;
}

} // namespace

TEST(ConfigTableDataBase, RepeatedIdIsLoggedOnceAndTheFirstRecordWins) {
    SampleTable table;
    table.name = "Samples";
    table.AddData(Make(7, "first"));
    table.AddData(Make(8, "eight"));
    table.AddData(Make(7, "second"));
    // Three lookups follow but one error is expected: the repeat is reported while the first
    // lookup builds the index, and later lookups reuse that index.
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Sample* found = table.GetData(7);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, "first");
    }
    EXPECT_EQ(ErrorsWith(log, "Samples: 有重复数据存在 7"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(table.GetData(8)->Name, "eight");
}

TEST(ConfigTableDataBase, MissingKeyIsLoggedOnEveryLookup) {
    WordTable table;
    table.name = "LanguageTable";
    Word word;
    word.Id = "Play";
    word.Text = "Play";
    table.AddData(word);
    engine::LogCapture log;
    EXPECT_EQ(table.GetData("play"), nullptr); // keys are case-sensitive
    EXPECT_EQ(table.GetData("play"), nullptr);
    // Two lookups give two errors, unlike a repeated id, which is reported once.
    EXPECT_EQ(ErrorsWith(log, "LanguageTable: 没有找到数据 play"), 2u);
    EXPECT_EQ(table.GetData("Play")->Text, "Play");
}

TEST(ConfigTableDataBase, TheIndexIsBuiltOnceOnFirstLookup) {
    SampleTable table;
    table.name = "Samples";
    table.AddData(Make(1, "one"));
    // This lookup builds the index, with id 1 as its only entry.
    ASSERT_NE(table.GetData(1), nullptr);
    table.AddData(Make(2, "two")); // after the first lookup: not indexed
    engine::LogCapture log;
    EXPECT_EQ(table.GetData(2), nullptr);
    EXPECT_EQ(ErrorsWith(log, "Samples: 没有找到数据 2"), 1u);
    EXPECT_EQ(table.Datas.size(), 2u);
    EXPECT_EQ(table.GetData(1)->Name, "one"); // positions stay valid as Datas grows
}

TEST(ConfigTableDataBase, ListTableReadsRowsInAuthoredOrderAndWritesThemBack) {
    // Id 3 appears twice and out of order on purpose: the list table neither sorts rows nor drops
    // repeats.
    SampleList original({Make(3, "c"), Make(1, "a"), Make(3, "c again")});
    std::string xml = original.ToXml();
    SampleList copy;
    ASSERT_TRUE(copy.ReadXml(xml));
    ASSERT_EQ(copy.Datas.size(), 3u);
    EXPECT_EQ(copy.Datas[0].Name, "c");
    EXPECT_EQ(copy.Datas[1].Name, "a");
    EXPECT_EQ(copy.Datas[2].Name, "c again");
    EXPECT_EQ(copy.Datas[2].Counts, original.Datas[2].Counts);
    EXPECT_STREQ(copy.kind(), "DataTable");
}

TEST(ConfigTableDataBase, TablesAreCreatedByRegisteredTypeName) {
    ormek::RegisterTableType<SampleTable>("SampleTable");
    EXPECT_TRUE(ormek::IsTableTypeRegistered("SampleTable"));
    // The list table writes the XML that the keyed table reads below, so both must keep the same
    // format. The repeated id 5 survives loading and is reported only at the lookup.
    const std::string xml = SampleList({Make(5, "five"), Make(5, "five again")}).ToXml();
    auto asset = ormek::CreateTable("SampleTable", "Samples", xml);
    auto* table = dynamic_cast<SampleTable*>(asset.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name, "Samples");
    engine::LogCapture log;
    EXPECT_EQ(table->GetData(5)->Name, "five");
    EXPECT_EQ(ErrorsWith(log, "Samples: 有重复数据存在 5"), 1u);

    EXPECT_EQ(ormek::CreateTable("Unknown", "X", xml), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Unknown"));
    // The registry outlives this test, so it is emptied to keep the name from leaking into later
    // ones.
    ormek::ClearTableTypes();
    EXPECT_FALSE(ormek::IsTableTypeRegistered("SampleTable"));
}

TEST(ConfigTableDataBase, RecordsWithoutTheirOwnTableHaveJustId) {
    // With no member table of its own, the record uses the inherited one, where the kind of Id
    // follows the key type.
    struct Bare : ormek::ConfigDataBase<std::uint32_t> {};
    const auto& members = ormek::MembersOf<Bare>();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "Id");
    EXPECT_EQ(members[0].type->kind, ormek::DataKind::UInt32);
    ormek::ormek_SerializeNameAttribute attribute("Speed", true);
    EXPECT_TRUE(attribute.IsWrite);
    EXPECT_FALSE(ormek::ormek_SerializeAttribute().IsWrite);
}
