// Little-endian stream helpers.
#include "engine/binary_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/math.h"

namespace {

// A temporary file that vanishes when closed. A test either writes and then calls bytes(), or
// calls put() and then reads.
struct TempStream {
    std::FILE* f = std::tmpfile();
    ~TempStream() { std::fclose(f); }
    // The rewind is also what C requires between writing and reading one stream. Keeping c an int
    // tells the byte 0xff from EOF.
    std::vector<unsigned char> bytes() {
        std::rewind(f);
        std::vector<unsigned char> out;
        for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    void put(std::vector<unsigned char> b) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::rewind(f);
    }
};

TEST(BinaryIoTest, ByteOrder) {
    TempStream s;
    writeInt(s.f, 258);
    writeShort(s.f, -2);
    writeShort(s.f, 0x12345);  // only the low 16 bits
    EXPECT_EQ(s.bytes(), (std::vector<unsigned char>{0x02, 0x01, 0, 0, 0xfe, 0xff, 0x45, 0x23}));
}

TEST(BinaryIoTest, ReadsSignedValues) {
    TempStream s;
    // In order: 0xffff, 0x8000, 0xfffffffe and 0x3f800000, so both 16-bit values must be
    // sign-extended.
    s.put({0xff, 0xff, 0x00, 0x80, 0xfe, 0xff, 0xff, 0xff, 0x00, 0x00, 0x80, 0x3f});
    EXPECT_EQ(readShort(s.f), -1);
    EXPECT_EQ(readShort(s.f), -32768);
    EXPECT_EQ(readInt(s.f), -2);
    EXPECT_EQ(readFloat(s.f), 1.0f);
    // Past the end every reader gives 0.
    EXPECT_EQ(readShort(s.f), 0);
    EXPECT_EQ(readInt(s.f), 0);
    EXPECT_EQ(readFloat(s.f), 0.0f);
}

TEST(BinaryIoTest, ShortReadGivesZero) {
    TempStream s;
    // One byte short of an int: the three bytes read must not leak out as 0x030201.
    s.put({0x01, 0x02, 0x03});
    EXPECT_EQ(readInt(s.f), 0);
}

TEST(BinaryIoTest, VectorAndMatrixRecords) {
    TempStream s;
    auto putFloat = [&](float v) {
        unsigned char b[4];
        std::memcpy(b, &v, 4);  // the test host is little-endian like the files
        std::fwrite(b, 1, 4, s.f);
    };
    // Rows of three floats, so row r starts at 3r + 1: row 3 holds 10, 11 and 12.
    for (int i = 1; i <= 12; ++i) putFloat(static_cast<float>(i));
    // Directly behind the matrix, so reading these right also shows that it took exactly 48 bytes.
    for (float v : {0.5f, 1.5f, 2.5f, -1.0f}) putFloat(v);
    std::rewind(s.f);
    qvMatrix m;
    m.read(s.f);
    EXPECT_EQ(m.row[0].x, 1);
    EXPECT_EQ(m.row[2].z, 9);
    EXPECT_EQ(m.row[3].x, 10);
    EXPECT_EQ(m.row[3].z, 12);
    qvVector v;
    float f = 0;
    readVectorAndFloat(s.f, v, f);
    EXPECT_EQ(v.y, 1.5f);
    EXPECT_EQ(f, -1.0f);
}

}  // namespace
