// pb against libprotobuf's own encoding of the same messages, both ways.
#include <gtest/gtest.h>

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"

namespace {

namespace gp = google::protobuf;

// Both sides load this same text, libprotobuf through Reference and Lua through pb.loadproto, so a
// difference in the bytes comes from the encoding and not from the schema. The fields cover plain
// and zigzag varints, fixed-width numbers, strings, bytes, an enum, repeated fields, nested
// messages and a map.
const char* kProto = R"(syntax = "proto3";
package wire;
enum Kind { NONE = 0; TOP = 1; BOMB = 2; }
message Item { int32 id = 1; string label = 2; }
message Record {
  int32 level = 1;
  int64 coins = 2;
  uint32 flags = 3;
  sint32 delta = 4;
  fixed32 stamp = 5;
  float speed = 6;
  double weight = 7;
  bool vip = 8;
  string name = 9;
  bytes blob = 10;
  Kind kind = 11;
  repeated int32 scores = 12;
  repeated Item items = 13;
  map<string, int32> counts = 14;
}
)";

// The message that the text format gives and the same values as a Lua table.
const char* kText = R"(level: 12 coins: 123456789012 flags: 4000000000 delta: -77 stamp: 99
speed: 1.5 weight: -0.125 vip: true name: "Añna" blob: "\000\377" kind: BOMB
scores: [1, -2, 300] items { id: 1 label: "a" } items { id: 2 }
counts { key: "x" value: 5 })";
// Must stay equal to the text format above. The blob is the same two bytes in both, octal \377
// there and decimal \255 here. The second item leaves out its label in both, and the map holds a
// single entry because protobuf does not fix the order of map entries on the wire.
const char* kTable = R"({level = 12, coins = 123456789012, flags = 4000000000, delta = -77,
stamp = 99, speed = 1.5, weight = -0.125, vip = true, name = "Añna", blob = "\0\255",
kind = "BOMB", scores = {1, -2, 300}, items = {{id = 1, label = "a"}, {id = 2}},
counts = {x = 5}})";

// Builds the message type at run time from kProto, without generated classes. The factory uses the
// pool, so it is declared after it and destroyed before it. Messages from New depend on both, so a
// Reference must outlive them.
struct Reference {
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
    const gp::Descriptor* record = nullptr;
    Reference() {
        gp::io::ArrayInputStream in(kProto, int(strlen(kProto)));
        gp::io::Tokenizer tokens(&in, nullptr);
        gp::FileDescriptorProto file;
        gp::compiler::Parser parser;
        EXPECT_TRUE(parser.Parse(&tokens, &file));
        // The parser leaves the file's name unset, so it is given here before the file goes into
        // the pool.
        file.set_name("wire.proto");
        EXPECT_NE(pool.BuildFile(file), nullptr);
        record = pool.FindMessageTypeByName("wire.Record");
    }
    std::unique_ptr<gp::Message> New() {
        return std::unique_ptr<gp::Message>(factory.GetPrototype(record)->New());
    }
};

std::string Hex(const std::string& s) {
    std::string out;
    // Room for two hex digits and the closing zero. The loop reads unsigned bytes, so 255 prints
    // as "ff" and is not sign-extended.
    char b[3];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

} // namespace

TEST(LuaPb, EncodesAsLibprotobufDoesAndDecodesItsBytes) {
    Reference ref;
    auto expected = ref.New();
    ASSERT_TRUE(gp::TextFormat::ParseFromString(kText, expected.get()));
    std::string reference;
    // These bytes are the yardstick for both directions: Lua's encoding must equal them, and Lua
    // must decode them.
    ASSERT_TRUE(expected->SerializeToString(&reference));

    ormektest::LuaHost h;
    h.Script("Wire", "wire", kProto, "Pb");
    ASSERT_TRUE(h.Start());
    h.Run("assert(pb.loadproto(LuaManager:ReadProtoFile('Wire/wire'), 'wire.proto'))");
    h.Run(std::string("Encoded = pb.encode('wire.Record', ") + kTable + ")");
    // Map entries and field order: libprotobuf writes fields by number, as pb does.
    h.Run("EncodedHex = pb.tohex(Encoded):gsub(' ', ''):lower()");
    // Comparing hex keeps zero bytes out of the strings and makes a mismatch readable. Blanks are
    // stripped and letters lowered on the Lua side to match Hex.
    EXPECT_EQ(h.Eval("EncodedHex"), Hex(reference));

    // Libprotobuf's bytes decode in Lua to the same values.
    std::string lua = "Ref = '";
    // Decimal escapes carry any byte into the Lua literal, zeros and quotes included.
    for (unsigned char c : reference)
        lua += "\\" + std::to_string(c);
    h.Run(lua + "' Back = pb.decode('wire.Record', Ref)");
    // Too large for 32 bits, so a truncated int64 would show here.
    EXPECT_EQ(h.Eval("Back.coins"), "123456789012");
    // Above the signed 32-bit maximum of 2147483647; read as signed it would come out as
    // -294967296.
    EXPECT_EQ(h.Eval("Back.flags"), "4000000000");
    EXPECT_EQ(h.Eval("Back.delta"), "-77");
    // Enum values decode to their names, not their numbers.
    EXPECT_EQ(h.Eval("Back.kind"), "BOMB");
    EXPECT_EQ(h.Eval("Back.name"), "Añna");
    EXPECT_EQ(h.Eval("Back.blob == '\\0\\255'"), "true");
    EXPECT_EQ(h.Eval("Back.items[2].id"), "2");
    // A field that was not on the wire is not filled with an empty string here; it reads as nil.
    EXPECT_EQ(h.Eval("Back.items[2].label"), "nil");
    EXPECT_EQ(h.Eval("Back.scores[2]"), "-2");
    EXPECT_EQ(h.Eval("Back.counts.x"), "5");
    EXPECT_EQ(h.Eval("Back.speed"), "1.5");

    // And what Lua encodes parses in libprotobuf to an equal message.
    std::string encoded = *h.host->GetLuaState()->GetGlobalString("Encoded");
    auto parsed = ref.New();
    ASSERT_TRUE(parsed->ParseFromString(encoded));
    // The debug text covers all set fields, so one comparison checks the whole message and shows
    // what differs.
    EXPECT_EQ(parsed->DebugString(), expected->DebugString());
}

TEST(LuaStruct, PacksTheBytesACStructHas) {
    ormektest::LuaHost h;
    ASSERT_TRUE(h.Start());
#pragma pack(push, 1)
    // Packed to one byte, the struct has no padding: 2 + 4 + 4 + 8 + 1 = 19 bytes. The '<' in the
    // Lua format means little-endian without alignment, so the comparison expects a little-endian
    // machine.
    struct Wire {
        int16_t a;
        uint32_t b;
        float c;
        double d;
        uint8_t e;
    } w{-300, 4000000000u, 0.75f, -1e10, 200};
#pragma pack(pop)
    std::string bytes(reinterpret_cast<const char*>(&w), sizeof w);
    h.Run("Packed = struct.pack('<hIfdB', -300, 4000000000, 0.75, -1e10, 200)");
    EXPECT_EQ(*h.host->GetLuaState()->GetGlobalString("Packed"), bytes);
    std::string lua = "Raw = '";
    for (unsigned char c : bytes)
        lua += "\\" + std::to_string(c);
    h.Run(lua + "' A, B, C, D, E, Next = struct.unpack('<hIfdB', Raw)");
    // The last result is the position after the data, counted from 1: 19 bytes read give 20.
    EXPECT_EQ(h.Eval("A .. ' ' .. B .. ' ' .. C .. ' ' .. D .. ' ' .. E .. ' ' .. Next"),
              "-300 4000000000 0.75 -10000000000 200 20");
}
