// Read rate of the XML table text form: the column store alone, and records by Id.
#include <benchmark/benchmark.h>

#include <string>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/DataSerialization.h"
#include "ormek/data/Xml_Parser.h"

namespace {

// The members take a different cell form each, from number, text and flag to vector, list and map,
// so one row exercises many conversions.
struct Row : ormek::ConfigDataBase<std::int32_t> {
    std::string Name;
    float Attack = 0;
    float Defence = 0;
    bool Unlocked = false;
    glm::vec3 Offset{0};
    std::vector<std::int32_t> Arenas;
    ormek::OrderedMap<std::string, std::int32_t> Prices;
    // The names given here match the header cells that Document writes, and a column renamed in
    // one place has to be renamed in the other.
    static void DescribeMembers(ormek::MemberTable<Row>& m) {
        m.Field("Id", &Row::Id)
            .Field("Name", &Row::Name)
            .Field("Attack", &Row::Attack)
            .Field("Defence", &Row::Defence)
            .Field("Unlocked", &Row::Unlocked)
            .Field("Offset", &Row::Offset)
            .Field("Arenas", &Row::Arenas)
            .Field("Prices", &Row::Prices);
    }
};

// Builds the input text: a header row, a description row, then the given number of data rows, so
// 100 rows make 102 rows of cells.
std::string Document(std::int64_t rows) {
    std::vector<std::vector<ormek::CellText>> cells = {
        {"Id", "Name", "Attack", "Defence", "Unlocked", "Offset", "Arenas", "Prices"},
        {"Id is Describe", "", "", "", "", "", "", ""}};
    // Values vary with the row number. Row 8 gets an Attack of 0.5 + 1 = 1.5, the Unlocked text
    // "0" because 8 is even, and "gem:8"; odd rows spell the flag "True".
    for (std::int64_t i = 0; i < rows; ++i) {
        cells.push_back({std::to_string(i), "Top number " + std::to_string(i),
                         std::to_string(0.5 + double(i % 7)), "12.25", i % 2 ? "True" : "0",
                         "(1.5,2,-3)", "1|2|3|4", "coin:100|gem:" + std::to_string(i % 50)});
    }
    return ormek::Xml_Parser::RowsToXmlText(cells);
}

void BM_ReadColumnStore(benchmark::State& state) {
    // The text is made before the loop, so building it is not timed.
    const std::string xml = Document(state.range(0));
    for (auto _ : state) {
        // A new store for each pass keeps one read from landing on the columns of the last.
        ormek::XmlColumnStore store;
        benchmark::DoNotOptimize(ormek::Xml_Parser::ReadXmlTextToDictionary(xml, store));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(xml.size()));
}
BENCHMARK(BM_ReadColumnStore)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_FormatRecordsById(benchmark::State& state) {
    const std::string xml = Document(state.range(0));
    for (auto _ : state) {
        auto table = ormek::DataSerialization::FormatDataForXmlStr<std::int32_t, Row>(xml);
        // The Ids run from 0 without repeats, so a table keyed by Id must hold exactly as many
        // records as rows were written.
        if (std::int64_t(table.size()) != state.range(0)) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(xml.size()));
}
BENCHMARK(BM_FormatRecordsById)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
