/*
 * Checks the reader against the writer's output and against short hand-made arrays. Failure is
 * sticky: after one read past the end the reader yields zeros, so a caller can read a whole record
 * and test ok() once.
 */
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReaderTest, ReadsWhatTheWriterWrote) {
    platform::ByteWriter w;
    w.u8(0xab);
    w.i16(-2);
    w.u32(0x01020304);
    w.f32(1.5f);
    w.f64(-0.25);
    w.fixedString("name", 8);
    w.i64(-5);
    platform::ByteReader r(w.data().data(), w.size());
    EXPECT_EQ(r.u8(), 0xab);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x01020304u);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.25);
    EXPECT_EQ(r.fixedString(8), "name");
    EXPECT_EQ(r.i64(), -5);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReaderTest, WritesLittleEndian) {
    platform::ByteWriter w;
    // 258 is 0x0102, so the low byte 2 comes first.
    w.i32(258);
    EXPECT_EQ(w.data(), (std::vector<uint8_t>{2, 1, 0, 0}));
}

TEST(ByteReaderTest, ShortBufferFailsWithZerosAndStaysFailed) {
    const uint8_t bytes[] = {1, 2, 3};
    platform::ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.u8(), 0u);  // even though bytes were left before the failed read
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReaderTest, SubReaderIsBoundedAndHugeLengthsFail) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    platform::ByteReader r(bytes, sizeof bytes);
    // sub(2) moves the parent past those two bytes, so its next read gives 3. Overrunning the
    // sub-reader fails only that one, whereas asking for more than is left fails the parent too.
    platform::ByteReader s = r.sub(2);
    EXPECT_EQ(s.u16(), 0x0201);
    EXPECT_EQ(s.u8(), 0);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(r.u8(), 3);
    EXPECT_TRUE(r.sub(SIZE_MAX).failed());
    EXPECT_TRUE(r.failed());
}

TEST(ByteReaderTest, FixedStringWithoutTerminatorStopsAtFieldEnd) {
    const uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
    platform::ByteReader r(bytes, sizeof bytes);
    // The field's width bounds the string, and the reader moves on by exactly 4 bytes.
    EXPECT_EQ(r.fixedString(4), "abcd");
    EXPECT_EQ(r.u8(), 'e');
}

}  // namespace
