/*
 * Checks JSON conversion in both directions for described records and for maps. Info holds the
 * kinds of member whose conversion can go wrong, and Nested puts such records in a list to test
 * recursion. The tests fix the exact output text first, then read text back, including partial and
 * blank input, and then check the errors for text that does not fit. Maps come last, as they have
 * their own rule for empty input.
 */
#include "ormek/data/JsonTools.h"

#include <gtest/gtest.h>

#include "tests/ormek/data/DataTestRecords.h"

using ormek::JsonTools;
using ormek::OrderedMap;

namespace {

struct Info {
    std::string Id;
    std::string Model;
    float Size = 0;
    std::vector<std::string> Dependencies;
    testdata::Tier Level = testdata::Tier::Low;
    glm::vec2 Anchor{0};
    // JSON object keys are strings, so the integer keys must be turned into text and back: 3 is
    // written as "3".
    OrderedMap<std::int32_t, double> Weights;
    // A narrow integer makes range errors easy to provoke: 300 is past its maximum of 127.
    std::int8_t Small = 0;
    static void DescribeMembers(ormek::MemberTable<Info>& m) {
        m.Field("Id", &Info::Id)
            .Field("Model", &Info::Model)
            .Field("Size", &Info::Size)
            .Field("Dependencies", &Info::Dependencies)
            .Field("Level", &Info::Level)
            .Field("Anchor", &Info::Anchor)
            .Field("Weights", &Info::Weights)
            .Field("Small", &Info::Small);
    }
};

struct Nested {
    std::string Name;
    std::vector<Info> Items;
    static void DescribeMembers(ormek::MemberTable<Nested>& m) {
        m.Field("Name", &Nested::Name).Field("Items", &Nested::Items);
    }
};

} // namespace

// Compares the whole string, so member order, spacing and number format are all part of what is
// fixed here.
TEST(JsonTools, ObjectToJsonStrIsCompactInDeclarationOrder) {
    Info info;
    info.Id = "a/b.zyph";
    info.Model = "Tuoluo";
    // Must come out as 0.1. Widened to double first, the value would print as 0.10000000149011612.
    info.Size = 0.1f;
    info.Dependencies = {"x", "y"};
    info.Level = testdata::Tier::High;
    info.Anchor = {1.5f, -2};
    // Listed as 3 before 1 on purpose: the output must keep the order of insertion instead of
    // sorting the keys.
    info.Weights = {{3, 0.5}, {1, 2}};
    EXPECT_EQ(JsonTools::ObjectToJsonStr(info),
              R"({"Id":"a/b.zyph","Model":"Tuoluo","Size":0.1,"Dependencies":["x","y"],)"
              R"("Level":5,"Anchor":{"x":1.5,"y":-2.0},"Weights":{"3":0.5,"1":2.0},"Small":0})");
}

TEST(JsonTools, JsonStrToObjectRoundTripAndDefaults) {
    Nested nested;
    nested.Name = "名字";
    Info info;
    info.Id = "one";
    info.Weights = {{2, 1.25}};
    // The second item is left at its defaults, so empty text, lists and maps go through the round
    // trip too.
    nested.Items = {info, Info{}};
    auto back = JsonTools::JsonStrToObject<Nested>(JsonTools::ObjectToJsonStr(nested));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "名字");
    ASSERT_EQ(back->Items.size(), 2u);
    EXPECT_EQ(back->Items[0].Id, "one");
    EXPECT_EQ(back->Items[0].Weights, info.Weights);

    auto partial =
        JsonTools::JsonStrToObject<Info>(R"({"Model":"m","Level":"Mid","Unknown":[1,2],"Size":3})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->Model, "m");
    EXPECT_EQ(partial->Level, testdata::Tier::Mid);
    EXPECT_EQ(partial->Size, 3.0f);
    EXPECT_EQ(partial->Id, ""); // not in the text: keeps its default

    // Empty text, blanks and a JSON null all mean "no object": the result is empty and nothing is
    // thrown.
    EXPECT_FALSE(JsonTools::JsonStrToObject<Info>(""));
    EXPECT_FALSE(JsonTools::JsonStrToObject<Info>("  "));
    EXPECT_FALSE(JsonTools::JsonStrToObject<Info>("null"));
}

TEST(JsonTools, BadTextIsAnErrorToTheCaller) {
    // Text that breaks off is a syntax error and surfaces as the JSON library's own exception
    // type. The cases below are well-formed JSON whose content does not fit Info.
    EXPECT_THROW(JsonTools::JsonStrToObject<Info>(R"({"Id":)"), nlohmann::json::parse_error);
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message gives the path to the member, down to the key within a map as in
    // Info.Weights.a. A fraction such as 1.5 is refused for an integer here, whereas a table cell
    // with "9.5" is rounded.
    for (const Case& c : std::vector<Case>{
             {R"({"Id":5})", "JSON Info.Id: expected a string, got number"},
             {R"({"Small":300})", "JSON Info.Small: 300 is outside the range of SByte"},
             {R"({"Small":1.5})", "JSON Info.Small: 1.5 is outside the range of SByte"},
             {R"({"Level":"Top"})", "JSON Info.Level: \"Top\" is not a member of Tier"},
             {R"({"Dependencies":"x"})", "JSON Info.Dependencies: expected an array, got string"},
             {R"({"Weights":{"a":1}})", "JSON Info.Weights.a: bad key: "},
             {R"([1])", "JSON Info: expected an object, got array"},
         }) {
        try {
            JsonTools::JsonStrToObject<Info>(c.json);
            // ADD_FAILURE records the problem without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.json << " gave no error";
        } catch (const ormek::JsonFormatError& error) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The detail that follows "bad key: " is therefore left open.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
                << c.json << ": " << error.what();
        }
    }
}

TEST(JsonTools, Dictionaries) {
    // An empty map writes as empty text rather than "{}", and the next check reads that text back
    // as an empty map.
    EXPECT_EQ((JsonTools::DictionaryToJsonStr(OrderedMap<std::string, int>{})), "");
    EXPECT_TRUE((JsonTools::JsonStrToDictionary<std::string, int>("").empty()));
    OrderedMap<std::string, int> map{{"b", 2}, {"a", 1}};
    EXPECT_EQ(JsonTools::DictionaryToJsonStr(map), R"({"b":2,"a":1})");
    EXPECT_EQ((JsonTools::JsonStrToDictionary<std::string, int>(R"({"b":2,"a":1})")), map);
    auto numbers = JsonTools::JsonStrToDictionary<std::int32_t, std::string>(R"({"7":"seven"})");
    EXPECT_EQ(numbers.at(7), "seven");
    // std::map sorts its keys, so 1 is written before 2 although the list starts with 2; the
    // ordered map above keeps "b" before "a".
    EXPECT_EQ(JsonTools::DictionaryToJsonStr(std::map<int, bool>{{2, true}, {1, false}}),
              R"({"1":false,"2":true})");
    // An array is an error, unlike empty text, which reads as an empty map.
    EXPECT_THROW((JsonTools::JsonStrToDictionary<std::string, int>("[1]")), ormek::JsonFormatError);
}
