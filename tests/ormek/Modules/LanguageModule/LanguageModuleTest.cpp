/*
 * Starts the language module with various arguments, with or without its table, and checks the
 * texts it returns. A lookup goes from the key to a table row and from there to the column of
 * SelectLanguage; ChanageLanguage switches that column and then calls the subscribers. Lookups
 * that find nothing return an empty string, so the tests read the log too, to tell one cause from
 * another. They clear it before a step whose messages must not be mixed with earlier ones.
 */
#include <gtest/gtest.h>

#include "tests/ormek/Modules/LanguageModule/LanguageTestSupport.h"

using namespace ormek;
using ormektest::LanguageFixture;

namespace {
// EveryLanguageReadsItsOwnColumn pairs this list with its expected texts by index, so both must
// keep the same order and length.
const LanguageType kAll[] = {LanguageType::ZH, LanguageType::EN, LanguageType::ES,
                             LanguageType::HI, LanguageType::ID, LanguageType::VI,
                             LanguageType::RU, LanguageType::JA};
}

TEST(LanguageModule, LoadsTheTableAndSpeaksTheStartLanguage) {
    LanguageFixture f({LanguageType::HI});
    ASSERT_NE(f.language, nullptr);
    ASSERT_EQ(f.language->State, ModelBaseState::Start);
    EXPECT_EQ(f.language->SelectLanguage, LanguageType::HI);
    ASSERT_NE(f.language->ResourceComp, nullptr);
    ASSERT_NE(f.language->Data_Comp, nullptr);
    ASSERT_NE(f.language->Data_Comp->Languages, nullptr);
    EXPECT_EQ(f.language->Data_Comp->Languages->name, "LanguageTable");
    EXPECT_EQ(f.language->Data_Comp->Languages->Datas.size(), 2u);
    // HI is declared before ES in a row but comes after it in the enumeration.
    EXPECT_EQ(f.language->GetStatement("Play"), "खेलें");
    EXPECT_EQ(f.t.log().Count(engine::LogLevel::Error), 0u);
}

TEST(LanguageModule, EveryLanguageReadsItsOwnColumn) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    // Fetching the row first separates a missing key from a wrong column: once the row is there, a
    // mismatch below comes from the choice of language.
    const Statement* row = f.language->Data_Comp->Languages->GetData("Buy");
    ASSERT_NE(row, nullptr);
    const std::string expected[] = {"购买", "Buy", "Comprar", "खरीदें",
                                    "Beli", "Mua", "Купить",  "購入"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        f.language->ChanageLanguage(kAll[i]);
        EXPECT_EQ(f.language->SelectLanguage, kAll[i]);
        EXPECT_EQ(f.language->GetStatement("Buy"), expected[i]);
    }
    // A value outside the enumeration reads as the empty string, without a message.
    f.t.log().Clear();
    f.language->ChanageLanguage(LanguageType(42));
    EXPECT_EQ(f.language->GetStatement("Buy"), "");
    EXPECT_EQ(f.t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(LanguageModule, AMissingKeyIsLoggedByTheTableAndReadsEmpty) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    // The second pass shows that a missing key is logged on each lookup and not just on the first.
    // The log is cleared each time so that the first message cannot satisfy the second check.
    for (int call = 0; call < 2; ++call) {
        f.t.log().Clear();
        EXPECT_EQ(f.language->GetStatement("Nope"), "");
        EXPECT_TRUE(
            f.t.log().Contains(engine::LogLevel::Error, "LanguageTable: 没有找到数据 Nope"));
    }
}

TEST(LanguageModule, WrongArgumentsAreReportedAndLoadNoTable) {
    struct Case {
        const char* name;
        Args args;
    };
    // The first two cases have the wrong count. The third has the right count but the wrong type:
    // the text "EN" is not converted to a LanguageType.
    for (const Case& c : std::vector<Case>{{"none", {}},
                                           {"two", {LanguageType::EN, LanguageType::RU}},
                                           {"not a language", {std::string("EN")}}}) {
        SCOPED_TRACE(c.name);
        LanguageFixture f(c.args);
        ASSERT_NE(f.language, nullptr);
        // The module still starts: it reached load end before it read its arguments.
        EXPECT_EQ(f.language->State, ModelBaseState::Start);
        EXPECT_TRUE(
            f.t.log().Contains(engine::LogLevel::Error, "LanguageModule 启动参数错误，请检查代码"));
        EXPECT_EQ(f.language->Data_Comp, nullptr);
        EXPECT_TRUE(f.language->MyComps.empty());
        // Cleared so that the next check sees the message of the lookup itself. With no data
        // component, the module reports the key, not the table as in the missing-key case.
        f.t.log().Clear();
        EXPECT_EQ(f.language->GetStatement("Play"), "");
        EXPECT_TRUE(
            f.t.log().Contains(engine::LogLevel::Error, "LanguageModule No LanguageTable:Play"));
    }
}

TEST(LanguageModule, AMissingTableLeavesEveryLookupEmpty) {
    // The second argument withholds the table while the start language stays valid.
    LanguageFixture f({LanguageType::EN}, false);
    ASSERT_NE(f.language, nullptr);
    EXPECT_EQ(f.language->State, ModelBaseState::Start);
    EXPECT_TRUE(f.t.log().Contains(engine::LogLevel::Error, "Bundle文件不存在 ModelName = "
                                                            "languagemodule BundleName = data"));
    // Here the component exists and only its table is null, whereas wrong arguments leave the
    // component itself null. GetStatement has to cope with both.
    EXPECT_EQ(f.language->Data_Comp->Languages, nullptr);
    EXPECT_EQ(f.language->GetStatement("Play"), "");
}

TEST(LanguageModule, ChangeCallsSubscribersInOrderUntilTheyLeave) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    f.language->ChanageLanguage(LanguageType::JA); // no subscribers: nothing happens
    std::vector<std::string> calls;
    // Add returns the id that Remove needs later. The callback looks up a text, so the recorded
    // "Играть" proves that the language had already changed when subscribers were called.
    int a = f.language->chanagelanguage.Add(
        [&] { calls.push_back("a:" + f.language->GetStatement("Play")); });
    f.language->chanagelanguage.Add(
        [&] { calls.push_back("b:" + f.language->GetStatement("Play")); });
    f.language->ChanageLanguage(LanguageType::RU);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Играть", "b:Играть"}));
    // Only the first subscriber leaves, so the next change must reach b alone.
    f.language->chanagelanguage.Remove(a);
    calls.clear();
    f.language->ChanageLanguage(LanguageType::ZH);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:开始"}));
}
