/*
 * Checks the conversion of a packed struct to raw bytes and back, through two classes that must
 * agree on both the layout and the error text.
 */
#include "ormek/data/DataChangeTools.h"

#include <gtest/gtest.h>

#include "ormek/data/DataSerialization.h"

namespace {

#pragma pack(push, 1)
// Packing removes the padding, so the size is 2 + 4 + 1 + 8 = 15 bytes. With padding, the expected
// byte list below would no longer fit.
struct MessageHead {
    std::uint16_t type;
    std::int32_t length;
    std::uint8_t flag;
    double stamp;
};
#pragma pack(pop)
static_assert(sizeof(MessageHead) == 15);

} // namespace

TEST(DataChangeTools, StructToBytesIsTheLittleEndianLayout) {
    // The low byte comes first: 0x0102 becomes 02 01, -2 becomes FE FF FF FF, and the double 1.0
    // ends in F0 3F.
    MessageHead head{0x0102, -2, 7, 1.0};
    auto bytes = ormek::DataChangeTools::StructToBytes(head);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0,
                                                0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(ormek::DataSerialization::StructToBytes(head), bytes);

    bytes.push_back(0xAA); // extra bytes are ignored
    auto back = ormek::DataChangeTools::ByteaToStruct<MessageHead>(bytes);
    // Copies: the fields of a packed record cannot bind to the references EXPECT_EQ takes.
    EXPECT_EQ(decltype(head.type)(back.type), decltype(head.type)(head.type));
    EXPECT_EQ(decltype(head.length)(back.length), decltype(head.length)(head.length));
    EXPECT_EQ(decltype(head.flag)(back.flag), decltype(head.flag)(head.flag));
    EXPECT_EQ(decltype(head.stamp)(back.stamp), decltype(head.stamp)(head.stamp));
}

TEST(DataChangeTools, TooFewBytesIsAnOutOfRangeError) {
    std::vector<std::uint8_t> bytes(14);
    // The unary plus turns each lambda into a plain function pointer. The braced list needs one
    // common element type, and two lambdas never share one.
    for (auto convert : {+[](const std::vector<std::uint8_t>& b) {
                             return ormek::DataChangeTools::ByteaToStruct<MessageHead>(b);
                         },
                         +[](const std::vector<std::uint8_t>& b) {
                             return ormek::DataSerialization::ByteaToStruct<MessageHead>(b);
                         }}) {
        try {
            convert(bytes);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            // The message carries the number of bytes given, 14, which is one short of the
            // struct's 15.
            EXPECT_STREQ(error.what(), "byte转结构体异常 Struct =MessageHead  Data = 14");
        }
    }
}
