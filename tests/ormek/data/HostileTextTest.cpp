// Hostile text through the data layer's readers: each is refused with an error, never a crash
// or an allocation far beyond the text's size.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/data/JsonTools.h"
#include "ormek/data/XmlDocument.h"
#include "ormek/data/Xml_Parser.h"

using namespace ormek;

namespace {

// One double is enough to carry a number that is out of range through the conversion to an object.
struct Sized {
    double Size = 0;
    static void DescribeMembers(MemberTable<Sized>& m) { m.Field("Size", &Sized::Size); }
};

std::string Repeat(const std::string& part, size_t times) {
    std::string text;
    // Reserving the full length first avoids repeated regrowth for the texts of several megabytes
    // built below.
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

} // namespace

TEST(JsonTools, NumbersBeyondADoubleAndDeepNestingAreFormatErrors) {
    // The largest double is about 1.8e308, so 1e400 has no finite value. It must be an error and
    // not become infinity.
    EXPECT_THROW(JsonTools::Parse(R"({"Size": 1e400})"), JsonFormatError);
    EXPECT_THROW(JsonTools::JsonStrToObject<Sized>(R"({"Size": -1e400})"), JsonFormatError);
    // A reader that called itself once per bracket without a limit could exhaust the stack at this
    // depth.
    EXPECT_THROW(JsonTools::Parse(Repeat("[", 400000) + Repeat("]", 400000)), JsonFormatError);
    try {
        // The object is level 1, so the 256th bracket on the second line opens level 257. That is
        // the first one past the limit, hence column 256 in the message.
        JsonTools::Parse("{\"a\":\n" + Repeat("[", 300) + Repeat("]", 300) + "}");
        FAIL() << "deep text was accepted";
    } catch (const JsonFormatError& e) {
        EXPECT_STREQ(e.what(), "JSON line 2, column 256: nesting deeper than 256 levels");
    }
    // A large number that still fits a double must keep working.
    EXPECT_EQ(JsonTools::JsonStrToObject<Sized>(R"({"Size": 1e300})")->Size, 1e300);
}

TEST(AppModuleAssetInfo, HostileAssetListsAreRefusedAndStoreNothing) {
    // One text for each way to fail: a number out of range, arrays nested too deeply, and objects
    // nested too deeply, where 300 levels suffice to pass the limit of 256.
    const std::vector<std::string> lists = {
        R"({"AppResInfo": {"a": {"Id": "a", "Size": 1e400}}})",
        R"({"AppResInfo": {"a": {"Id": )" + Repeat("[", 400000) + Repeat("]", 400000) + "}}}",
        R"({"AppResInfo": {"a": {"Dependencies": )" + Repeat("{\"x\":", 300) + "1" +
            Repeat("}", 300) + "}}}",
    };
    for (const auto& text : lists) {
        // Each list gets a fresh object, so an empty AppResInfo afterwards shows that this text
        // stored nothing, not even the entry "a" it began.
        AppModuleAssetInfo info;
        std::string why;
        EXPECT_FALSE(info.LoadAppBuileInfo(text, &why));
        EXPECT_NE(why.find("malformed JSON"), std::string::npos) << why;
        EXPECT_TRUE(info.AppResInfo.empty());
    }
}

TEST(Xml_Parser, DeepNestingIsRefused) {
    const std::string deep = "<Root><Row><Cell>" + Repeat("<b>", 100000) + Repeat("</b>", 100000) +
                             "</Cell></Row></Root>";
    // The parser throws, while the table reader below turns the same failure into a log line, a
    // false result and an empty store.
    EXPECT_THROW(XmlDocument::Parse(deep), XmlError);
    engine::LogCapture log;
    XmlColumnStore store;
    EXPECT_FALSE(Xml_Parser::ReadXmlTextToDictionary(deep, store));
    EXPECT_TRUE(log.Contains("elements nested deeper than 256 levels"));
    EXPECT_TRUE(store.empty());
}

TEST(Xml_Parser, ATableShapeFarBeyondItsTextIsRefused) {
    // A wide header over many empty rows would need columns x rows slots (gigabytes here).
    const std::string text = "<Root><Row>" + Repeat("<Cell>c</Cell>", 14000) + "</Row>" +
                             Repeat("<Row/>", 14000) + "</Root>";
    engine::LogCapture log;
    XmlColumnStore store;
    EXPECT_FALSE(Xml_Parser::ReadXmlTextToDictionary(text, store));
    EXPECT_TRUE(log.Contains("far more cells than the document holds"));
    // Besides showing that nothing was stored, this matters because the same store is filled again
    // below.
    EXPECT_TRUE(store.empty());
    // A dense table of the same text size reads.
    std::string dense = "<Root>";
    for (int r = 0; r < 100; ++r) {
        dense += "<Row>";
        // With fewer than 1000 columns, r * 1000 + c is different for each cell: row 1, column 2
        // holds 1002. The first row serves as the header, so its names must not repeat.
        for (int c = 0; c < 100; ++c)
            dense += "<Cell>" + std::to_string(r * 1000 + c) + "</Cell>";
        dense += "</Row>";
    }
    dense += "</Root>";
    ASSERT_TRUE(Xml_Parser::ReadXmlTextToDictionary(dense, store));
    EXPECT_EQ(store.size(), 100u);
    EXPECT_EQ(store.begin()->second.size(), 100u);
}
