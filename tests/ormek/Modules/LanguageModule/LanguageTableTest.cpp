// The shipped language table: it reads as the table type "LanguageTable", every key has a
// string in each of the eight languages, and a statement answers by language name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/Debug.h"
#include "ormek/Modules/LanguageModule/LanguageTable.h"
#include "ormek/data/TableTypeRegistry.h"

using namespace ormek;

namespace {

std::string ShippedTableXml() {
    std::ifstream in(std::string(TUOLUO_SOURCE_DIR) +
                     "/content/LanguageModule/Data/LanguageTable.xml");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const LanguageType kAll[] = {LanguageType::ZH, LanguageType::EN, LanguageType::ES,
                             LanguageType::HI, LanguageType::ID, LanguageType::VI,
                             LanguageType::RU, LanguageType::JA};

} // namespace

TEST(LanguageTable, ShippedTableHasEveryKeyInAllEightLanguages) {
    engine::LogCapture log;
    std::string xml = ShippedTableXml();
    ASSERT_FALSE(xml.empty());
    auto asset = CreateTable("LanguageTable", "LanguageTable", xml);
    auto table = std::dynamic_pointer_cast<LanguageTable>(asset);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name, "LanguageTable");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);

    std::set<std::string> keys;
    for (const Statement& row : table->Datas) {
        SCOPED_TRACE(row.Id);
        EXPECT_TRUE(keys.insert(row.Id).second) << "repeated key";
        for (LanguageType language : kAll)
            EXPECT_FALSE(row.Get(language).empty()) << int(language);
        // A row whose strings are all English was not translated.
        EXPECT_NE(row.ZH, row.EN);
        EXPECT_NE(row.RU, row.EN);
        EXPECT_NE(row.HI, row.EN);
    }
    // Keys the framework's dialogs and the game's tips and lines look up.
    for (const char* key : {"Gold inadequate", "Adv no load", "Login failed", "Output Error",
                            "The Battle Begins", "Matching", "Confirm", "Cancel", "Close"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.count(key));
    }
    // "Matching" is a format with two places, in every language.
    const Statement* matching = table->GetData("Matching");
    ASSERT_NE(matching, nullptr);
    for (LanguageType language : kAll) {
        const std::string& s = matching->Get(language);
        EXPECT_NE(s.find("{0}"), std::string::npos) << s;
        EXPECT_NE(s.find("{1}"), std::string::npos) << s;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST(LanguageTable, StatementAnswersByLanguageNameNotFieldOrder) {
    // HI is declared before ES in the row but comes after it in the enumeration.
    auto table = std::dynamic_pointer_cast<LanguageTable>(CreateTable("LanguageTable", "T", R"(
<Root>
  <Row><Cell>Id</Cell><Cell>ZH</Cell><Cell>EN</Cell><Cell>HI</Cell><Cell>ES</Cell>
       <Cell>ID</Cell><Cell>VI</Cell><Cell>RU</Cell><Cell>JA</Cell></Row>
  <Row><Cell>d</Cell><Cell>d</Cell><Cell>d</Cell><Cell>d</Cell><Cell>d</Cell>
       <Cell>d</Cell><Cell>d</Cell><Cell>d</Cell><Cell>d</Cell></Row>
  <Row><Cell>k</Cell><Cell>zh</Cell><Cell>en</Cell><Cell>hi</Cell><Cell>es</Cell>
       <Cell>id</Cell><Cell>vi</Cell><Cell>ru</Cell><Cell>ja</Cell></Row>
</Root>)"));
    ASSERT_NE(table, nullptr);
    const Statement* row = table->GetData("k");
    ASSERT_NE(row, nullptr);
    struct Case {
        LanguageType language;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{LanguageType::ZH, "zh"},
                                           {LanguageType::EN, "en"},
                                           {LanguageType::ES, "es"},
                                           {LanguageType::HI, "hi"},
                                           {LanguageType::ID, "id"},
                                           {LanguageType::VI, "vi"},
                                           {LanguageType::RU, "ru"},
                                           {LanguageType::JA, "ja"},
                                           {LanguageType(8), ""},
                                           {LanguageType(-1), ""}}) {
        SCOPED_TRACE(int(c.language));
        EXPECT_EQ(row->Get(c.language), c.text);
    }
}
