/*
 * Checks the text form of cell values in both directions: reading text as a requested type and
 * writing a value as text. The largest test is a table of cases in which each text is read and
 * then printed back, so one expected string covers both steps. The smaller tests cover what such a
 * string cannot show, such as logged messages, partly filled vectors and the results of the
 * splitting helpers. Absent text (nullopt) is kept apart from empty text, because several types
 * treat the two differently.
 */
#include "ormek/data/DataSerialization.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "tests/ormek/data/DataTestRecords.h"

using ormek::CellView;
using ormek::DataFormatError;
using ormek::DataSerialization;
using testdata::Tier;

namespace {

// GetValue of a text as T, printed back through GetString (or "<nothing>"), or "<error>".
template <class T> std::string Read(CellView text) {
    // The three markers keep the outcomes apart: no value at all, a value that has no text form,
    // and text that was rejected. Just DataFormatError is caught, so an exception of another kind
    // still fails the test.
    try {
        std::any value = DataSerialization::GetValue(text, &ormek::TypeOf<T>());
        if (!value.has_value()) return "<nothing>";
        return DataSerialization::GetString(value, ormek::TypeOf<T>()).value_or("<no text>");
    } catch (const DataFormatError&) {
        return "<error>";
    }
}

// One row of the table below. The kind is used only in the failure message; the type that is read
// is fixed by the Read instance stored in the row.
struct Case {
    const char* kind;
    std::function<std::string(CellView)> read;
    std::optional<std::string> text; // nullopt: absent
    std::string expected;
};

} // namespace

// Integers are rounded before their range is checked: "-0.4" fits a uint8 as 0 and "-2147483648.5"
// fits an int32, while "-1" and "2147483648" do not. Going through a double also loses precision
// above 2^53, so "9007199254740993" comes back ending in 992.
TEST(DataSerialization, GetValueByKind) {
    // What absent text gives depends on the type: nothing for text and arrays, 0 for integers, an
    // empty list for lists, and an error for floats, booleans, enumerations, vectors, quaternions
    // and maps.
    const auto absent = std::nullopt;
    // Expected strings are the printed values, not the input. "7" names no Tier and stays a
    // number. "1:2|1.0:3" fails because both keys read as 1, and "a:b:c" keeps only "b" as its
    // value. OrderedMap prints in input order, while std::map sorts by key. In "1||3" the empty
    // piece counts as absent, which gives 0 for an int array but an error for a float array; the
    // blank piece in "1| |3" is not absent and fails even for integers.
    std::vector<Case> cases = {
        {"text", Read<std::string>, "  as is ", "  as is "},
        {"text", Read<std::string>, absent, "<nothing>"},
        {"text", Read<std::string>, "", ""},
        // Integers read as doubles rounded half to even.
        {"int32", Read<std::int32_t>, "2.5", "2"},
        {"int32", Read<std::int32_t>, "3.5", "4"},
        {"int32", Read<std::int32_t>, "4.5", "4"},
        {"int32", Read<std::int32_t>, "5.5", "6"},
        {"int32", Read<std::int32_t>, "-2.5", "-2"},
        {"int32", Read<std::int32_t>, " 42 ", "42"},
        {"int32", Read<std::int32_t>, "+7", "7"},
        {"int32", Read<std::int32_t>, "1e3", "1000"},
        {"int32", Read<std::int32_t>, absent, "0"},
        {"int32", Read<std::int32_t>, "", "<error>"},
        {"int32", Read<std::int32_t>, "  ", "<error>"},
        {"int32", Read<std::int32_t>, "12abc", "<error>"},
        {"int32", Read<std::int32_t>, "1,5", "<error>"},
        {"int32", Read<std::int32_t>, "2147483647", "2147483647"},
        {"int32", Read<std::int32_t>, "2147483648", "<error>"},
        {"int32", Read<std::int32_t>, "-2147483648.5", "-2147483648"},
        {"int32", Read<std::int32_t>, "nan", "<error>"},
        {"uint8", Read<std::uint8_t>, "255", "255"},
        {"uint8", Read<std::uint8_t>, "256", "<error>"},
        {"uint8", Read<std::uint8_t>, "-1", "<error>"},
        {"uint8", Read<std::uint8_t>, "-0.4", "0"},
        {"int8", Read<std::int8_t>, "-128", "-128"},
        {"int8", Read<std::int8_t>, "128", "<error>"},
        {"int16", Read<std::int16_t>, "-32768", "-32768"},
        {"uint16", Read<std::uint16_t>, "65536", "<error>"},
        {"uint32", Read<std::uint32_t>, "4294967295", "4294967295"},
        {"uint32", Read<std::uint32_t>, "-1", "<error>"},
        {"int64", Read<std::int64_t>, "9007199254740993", "9007199254740992"},
        {"int64", Read<std::int64_t>, "9223372036854775808", "<error>"},
        {"uint64", Read<std::uint64_t>, "18446744073709551616", "<error>"},
        {"uint64", Read<std::uint64_t>, "1e19", "10000000000000000000"},
        // Floats read directly; absent or empty text is an error.
        {"float", Read<float>, "0.1", "0.1"},
        {"float", Read<float>, " -1.5e2 ", "-150"},
        {"float", Read<float>, "1e39", "inf"},
        {"float", Read<float>, absent, "<error>"},
        {"float", Read<float>, "", "<error>"},
        {"float", Read<float>, "1.5f", "<error>"},
        {"double", Read<double>, "0.1", "0.1"},
        {"double", Read<double>, "1e-400", "0"},
        {"double", Read<double>, absent, "<error>"},
        // Booleans.
        {"bool", Read<bool>, "0", "False"},
        {"bool", Read<bool>, "1", "True"},
        {"bool", Read<bool>, " tRuE ", "True"},
        {"bool", Read<bool>, "FALSE", "False"},
        {"bool", Read<bool>, "yes", "<error>"},
        {"bool", Read<bool>, " 1", "<error>"},
        {"bool", Read<bool>, "", "<error>"},
        {"bool", Read<bool>, absent, "<error>"},
        // Enumerations by name (case-sensitive) or number.
        {"enum", Read<Tier>, "High", "High"},
        {"enum", Read<Tier>, "5", "High"},
        {"enum", Read<Tier>, "1", "Mid"},
        {"enum", Read<Tier>, "7", "7"},
        {"enum", Read<Tier>, "high", "<error>"},
        {"enum", Read<Tier>, "", "<error>"},
        {"enum", Read<Tier>, absent, "<error>"},
        // Vectors: brackets dropped; short or malformed text gives zeros; absent is an error.
        {"vec2", Read<glm::vec2>, "(1.5, 2)", "1.5,2"},
        {"vec2", Read<glm::vec2>, " [1,-2] ", "1,-2"},
        {"vec2", Read<glm::vec2>, "(1,2,3)", "0,0"},
        {"vec2", Read<glm::vec2>, "(1,)", "0,0"},
        {"vec2", Read<glm::vec2>, "1,2", "0,0"},
        {"vec2", Read<glm::vec2>, "", "0,0"},
        {"vec2", Read<glm::vec2>, absent, "<error>"},
        {"vec3", Read<glm::vec3>, "(1,2,3)", "1,2,3"},
        {"vec3", Read<glm::vec3>, "(1,2)", "0,0,0"},
        {"vec3", Read<glm::vec3>, "(1,x,3)", "1,0,0"},
        {"vec3", Read<glm::vec3>, absent, "<error>"},
        {"quat", Read<glm::quat>, "(0.5,1,2,3)", "0.5,1,2,3"},
        {"quat", Read<glm::quat>, "(1,2,3)", "0,0,0,0"},
        {"quat", Read<glm::quat>, absent, "<error>"},
        // Maps: no trimming, pieces need ':', keys must not repeat.
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "1:2|3:4", "1:2|3:4"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "3:4|1:2", "3:4|1:2"},
        {"map", Read<ormek::OrderedMap<std::string, std::string>>, "a:b:c| x:y ", "a:b| x:y "},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "", "<error>"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, absent, "<error>"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "1:2|", "<error>"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "1:2|1:3", "<error>"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "1:2|1.0:3", "<error>"},
        {"map", Read<ormek::OrderedMap<std::int32_t, std::int32_t>>, "1:x", "<error>"},
        {"map", Read<std::map<std::int32_t, std::string>>, "3:c|1:a", "1:a|3:c"},
        // Lists: trimmed, empty pieces dropped.
        {"list", Read<std::vector<std::string>>, " a | | b ", "a|b"},
        {"list", Read<std::vector<std::int32_t>>, "1|2|3", "1|2|3"},
        {"list", Read<std::vector<std::int32_t>>, "  ", ""},
        {"list", Read<std::vector<std::int32_t>>, absent, ""},
        {"list", Read<std::vector<std::int32_t>>, "1|x", "<error>"},
        {"list", Read<std::vector<bool>>, "1|False", "True|False"},
        // Arrays: one element per piece, an empty piece read as absent text.
        {"array", Read<ormek::Array<std::int32_t>>, "1||3", "1|0|3"},
        {"array", Read<ormek::Array<std::string>>, " a || b ", "a||b"},
        {"array", Read<ormek::Array<std::int32_t>>, "", "<nothing>"},
        {"array", Read<ormek::Array<std::int32_t>>, absent, "<nothing>"},
        {"array", Read<ormek::Array<std::int32_t>>, "1| |3", "<error>"},
        {"array", Read<ormek::Array<float>>, "1||3", "<error>"},
        // Kinds without a cell form give nothing.
        {"record", Read<testdata::Settings>, "x", "<nothing>"},
        {"color32", Read<ormek::Color32>, "(1,2,3,4)", "<nothing>"},
    };
    for (const Case& c : cases) {
        // An absent case has to stay nullopt here; turning it into empty text would test a
        // different rule.
        CellView text = c.text ? CellView(*c.text) : std::nullopt;
        // All cases fail at this same line, so the message names the kind and the input.
        EXPECT_EQ(c.read(text), c.expected)
            << c.kind << " from " << (c.text ? "'" + *c.text + "'" : "absent");
    }
}

TEST(DataSerialization, ColoursReadOnThe255Scale) {
    auto read = [](const char* text) {
        return DataSerialization::GetValue<engine::Color>(CellView(text));
    };
    // Each part is divided by 255, so 51 becomes 0.2 and 255 becomes 1.
    EXPECT_EQ(read("(255,0,51,255)"), engine::Color(1, 0, 0.2f, 1));
    EXPECT_EQ(read("(1,2,3)"), engine::Color::clear());
    // One bad part clears the whole colour, red included. A vec3 differs: it keeps the parts
    // before the bad one.
    EXPECT_EQ(read("(255,x,0,0)"), engine::Color::clear());
    EXPECT_EQ(read("short"), engine::Color::clear());
    EXPECT_THROW(DataSerialization::GetValue<engine::Color>(std::nullopt), DataFormatError);
    // Only the 8-bit colour has a text form.
    EXPECT_EQ(DataSerialization::GetString(ormek::Color32(255, 0, 51, 128)), "255,0,51,128");
    EXPECT_EQ(DataSerialization::GetString(engine::Color(1, 0, 0, 1)), std::nullopt);
}

TEST(DataSerialization, MalformedVectorPartsAreLoggedAndKeepEarlierParts) {
    engine::LogCapture log;
    // Starting at 9 shows which components were written: x and y become 1 and 2, and z is still 9
    // when "zz" fails.
    glm::vec3 v(9);
    EXPECT_FALSE(DataSerialization::ParseVector3("(1, 2 ,zz)", v));
    EXPECT_EQ(v, glm::vec3(1, 2, 9));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "zz"));
    log.Clear();
    glm::vec2 w(7);
    EXPECT_FALSE(DataSerialization::ParseVector2("(1,2", w)); // too short: no message
    // Text that is too short is rejected before any component is written, so both stay 7.
    EXPECT_EQ(w, glm::vec2(7));
    EXPECT_EQ(log.Count(engine::LogLevel::Log), 0u);
    EXPECT_TRUE(DataSerialization::ParseVector2("( 1 , 2 )", w));
    EXPECT_EQ(w, glm::vec2(1, 2));
}

TEST(DataSerialization, GetStringForms) {
    EXPECT_EQ(DataSerialization::GetString(std::string("x")), "x");
    EXPECT_EQ(DataSerialization::GetString(true), "True");
    EXPECT_EQ(DataSerialization::GetString(false), "False");
    EXPECT_EQ(DataSerialization::GetString(0.1f), "0.1");
    EXPECT_EQ(DataSerialization::GetString(1e20f), "1e+20");
    // Sixteen digits are enough to read back the same double.
    EXPECT_EQ(DataSerialization::GetString(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(DataSerialization::GetString(std::int64_t(-9000000000)), "-9000000000");
    // An 8-bit integer prints as a number, not as a character.
    EXPECT_EQ(DataSerialization::GetString(std::uint8_t(200)), "200");
    EXPECT_EQ(DataSerialization::GetString(Tier::Mid), "Mid");
    EXPECT_EQ(DataSerialization::GetString(glm::vec2(1.5f, -2)), "1.5,-2");
    EXPECT_EQ(DataSerialization::GetString(glm::vec3(1, 2, 3)), "1,2,3");
    glm::quat q;
    // The fields are set by name because glm's constructor takes w first by default, whereas the
    // text form puts w last.
    q.x = 1, q.y = 2, q.z = 3, q.w = 4;
    EXPECT_EQ(DataSerialization::GetString(q), "1,2,3,4");
    EXPECT_EQ(DataSerialization::GetString(std::vector<int>{1, 2, 3}), "1|2|3");
    EXPECT_EQ(DataSerialization::GetString(std::vector<int>{}), "");
    // Pairs are written in insertion order, so key 2 comes before key 1.
    EXPECT_EQ(DataSerialization::GetString(ormek::OrderedMap<int, std::string>{{2, "b"}, {1, "a"}}),
              "2:b|1:a");
    EXPECT_EQ(DataSerialization::GetString(ormek::OrderedMap<int, int>{}), "");
    // A record has no text form, which is reported as nullopt and not as empty text; an empty list
    // or map does give empty text.
    EXPECT_EQ(DataSerialization::GetString(testdata::Settings{}), std::nullopt);
    // The type is given, but an empty any holds no value to print.
    EXPECT_EQ(DataSerialization::GetString(std::any(), ormek::TypeOf<int>()), std::nullopt);
}

TEST(DataSerialization, NumbersArePositionalUnlessTheirExponentIsFarOut) {
    // The switch to an exponent depends on the type at the large end: a float of 123456789 is
    // still positional and 1e9 is not, while a double stays positional at 1e16 and changes at
    // 1e17. At the small end, 0.0001 is positional and 0.00001 is not.
    struct FloatCase {
        float value;
        const char* text;
    };
    for (const FloatCase& c : std::vector<FloatCase>{
             {100000.0f, "100000"},
             {1000000.0f, "1000000"},
             {123456789.0f, "123456792"}, // the float nearest to 123456789
             {1e9f, "1e+09"},
             {1e20f, "1e+20"},
             {0.0001f, "0.0001"},
             {0.00001f, "1e-05"},
             {-2.5e-3f, "-0.0025"},
             {1.5f, "1.5"},
             {0.0f, "0"},
             {-0.0f, "-0"},
             {std::numeric_limits<float>::infinity(), "inf"},
         }) {
        EXPECT_EQ(DataSerialization::GetString(c.value), c.text);
        // What is written reads back to the same value.
        EXPECT_EQ(DataSerialization::GetValue<float>(CellView(c.text)), c.value) << c.text;
    }
    struct DoubleCase {
        double value;
        const char* text;
    };
    for (const DoubleCase& c : std::vector<DoubleCase>{
             {1e16, "10000000000000000"},
             {1e17, "1e+17"},
             {0.0001, "0.0001"},
             {1.5e-7, "1.5e-07"},
             {123456.789, "123456.789"},
         }) {
        EXPECT_EQ(DataSerialization::GetString(c.value), c.text);
        EXPECT_EQ(DataSerialization::GetValue<double>(CellView(c.text)), c.value) << c.text;
    }
}

TEST(DataSerialization, NoTypeGivesNothing) {
    // A null type yields an empty result instead of an error.
    EXPECT_FALSE(DataSerialization::GetValue(CellView("1"), nullptr).has_value());
}

TEST(DataSerialization, ParseHelpers) {
    EXPECT_EQ(DataSerialization::ParseList(CellView(" a | | b ")),
              (std::vector<std::string>{"a", "b"}));
    // The separator can be chosen; the empty piece between the two commas is dropped here too.
    EXPECT_EQ(DataSerialization::ParseList(CellView("a,b,,c"), ','),
              (std::vector<std::string>{"a", "b", "c"}));
    auto array = DataSerialization::ParseArray(CellView("a||b"));
    ASSERT_TRUE(array);
    // Unlike a list, an array keeps the empty piece as nullopt, so "b" stays at index 2.
    EXPECT_EQ(*array, (std::vector<ormek::CellText>{"a", std::nullopt, "b"}));
    // Empty text gives no array at all, not an array with one absent element.
    EXPECT_FALSE(DataSerialization::ParseArray(CellView("")));
    auto map = DataSerialization::ParseMap(CellView("k:v|x:y:z"));
    // Text after a second ':' is dropped, so "x:y:z" stores "y" under "x".
    EXPECT_EQ(map, (ormek::OrderedMap<std::string, std::string>{{"k", "v"}, {"x", "y"}}));
    // A piece without ':' has no value to store and makes the whole map fail.
    EXPECT_THROW(DataSerialization::ParseMap(CellView("novalue")), DataFormatError);
}
