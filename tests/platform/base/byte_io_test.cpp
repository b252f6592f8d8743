#include "platform/base/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteIoTest, WrittenFieldsReadBackLittleEndian) {
    Bytes out;
    byteio::ByteWriter w(out);
    w.u8(0xA1);
    w.u16(0xB2C3);
    w.u32(0xD4E5F607u);
    w.i32(-2);
    w.f32(1.5f);
    w.chars("RIFF");
    w.zeros(2);
    EXPECT_EQ(out, (Bytes{0xA1, 0xC3, 0xB2, 0x07, 0xF6, 0xE5, 0xD4, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F,
                          'R', 'I', 'F', 'F', 0, 0}));

    byteio::ByteReader r(out);
    EXPECT_EQ(r.u8(), 0xA1);
    EXPECT_EQ(r.u16(), 0xB2C3);
    EXPECT_EQ(r.u32(), 0xD4E5F607u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.uint(3), 0x464952u);  // "RIF" as a 24-bit field
    EXPECT_EQ(r.remaining(), 3u);
    EXPECT_TRUE(r.ok());
}

// A decoder reads a whole header and checks once: every read after the first one past
// the end yields 0, even one that would fit in what is left.
TEST(ByteIoTest, AReadPastTheEndFailsTheReaderForGood) {
    const Bytes three{1, 2, 3};
    byteio::ByteReader r(three);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);
    EXPECT_TRUE(r.bytes(1).empty());
    EXPECT_EQ(r.remaining(), 0u);

    byteio::ByteReader beyond(three, 4);
    EXPECT_FALSE(beyond.ok());
    byteio::ByteReader atEnd(three, 3);
    EXPECT_TRUE(atEnd.bytes(0).empty());
    EXPECT_TRUE(atEnd.ok());
    EXPECT_EQ(atEnd.uint(5), 0u);  // no field is five bytes wide
    EXPECT_FALSE(atEnd.ok());

    // A length near the largest size cannot wrap around the bounds check.
    byteio::ByteReader huge(three, 1);
    EXPECT_TRUE(huge.bytes(SIZE_MAX).empty());
    EXPECT_FALSE(huge.ok());
}

}  // namespace
