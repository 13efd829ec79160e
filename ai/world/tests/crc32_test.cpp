// The road-file fingerprint: CRC-32 over memory and chained over files.
#include "ai/world/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/road_fingerprint.h"
#include "testkit/temp_dir.h"

namespace {

// Bit by bit, straight from the polynomial, to check the table.
uint32_t slowCrc(const std::string& s) {
    return ~testkit::bitwiseCrc32(0xFFFFFFFFu, std::vector<uint8_t>(s.begin(), s.end()));
}

uint32_t memoryCrc(const std::string& s) {
    // crc32Update takes the register by reference and leaves it uncomplemented, so that blocks can
    // follow one another; the final complement is left to the caller.
    uint32_t c = kCrc32Start;
    crc32Update(c, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
    return ~c;
}

TEST(Crc32, KnownVectors) {
    // This is the check value of the CRC-32 that takes the high bit first, as in bzip2; the
    // reflected form used by zip gives 0xCBF43926.
    EXPECT_EQ(memoryCrc("123456789"), 0xFC891918u);
    EXPECT_EQ(memoryCrc("abcdef"), 0xA0F54FB9u);
    const std::string text = "The road network of the world";
    EXPECT_EQ(memoryCrc(text), slowCrc(text));
    uint32_t c = 5;
    const uint8_t b = 1;
    // A size of zero or less reads nothing: the data pointer comes back unmoved and the register
    // keeps its 5.
    EXPECT_EQ(crc32Update(c, &b, 0), &b);
    EXPECT_EQ(crc32Update(c, &b, -3), &b);
    EXPECT_EQ(c, 5u);
}

TEST(Crc32, RegisterIsCarriedAcrossFiles) {
    testkit::TempDir dir;
    const std::string digits = dir.write("digits.way", "123456789");
    const std::string abc = dir.write("a.way", "abc");
    const std::string def = dir.write("b.way", "def");
    const std::string empty = dir.write("e.way", "");

    uint32_t c = kCrc32Start, count = 0;
    EXPECT_EQ(crc32File(c, count, digits.c_str()), 0);
    // No complement is needed here, as crc32File does it at the end of each file.
    EXPECT_EQ(c, 0xFC891918u);
    EXPECT_EQ(count, 9u);

    c = kCrc32Start;
    count = 0;
    crc32File(c, count, abc.c_str());
    // The second file starts from the complemented register, so the result is not the 0xA0F54FB9
    // of "abcdef" in one piece. Splitting or joining files therefore changes the fingerprint.
    crc32File(c, count, def.c_str());
    EXPECT_EQ(c, 0x179132B9u);
    EXPECT_EQ(count, 6u);

    // An empty file only complements; a missing one changes nothing.
    uint32_t before = c;
    EXPECT_EQ(crc32File(c, count, empty.c_str()), 0);
    EXPECT_EQ(c, ~before);
    before = c;
    EXPECT_EQ(crc32File(c, count, dir.file("missing.way").c_str()), 1);
    EXPECT_EQ(c, before);
    EXPECT_EQ(count, 6u);
}

TEST(Crc32, FilesAreNamedTheWayTheDataNamesThem) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("env/roads.way", "123456789");
    uint32_t c = kCrc32Start, count = 0;
    // Backslashes and capitals still find env/roads.way, also where file names are case-sensitive.
    EXPECT_EQ(crc32File(c, count, ".\\ENV\\ROADS.WAY"), 0);
    EXPECT_EQ(c, 0xFC891918u);
    EXPECT_EQ(crc32File(c, count, nullptr), 1);
}

TEST(Crc32, LargeFileMatchesMemory) {
    testkit::TempDir dir;
    std::string big(40000, '\0');
    // The cast keeps the low byte, so the pattern runs through all 256 values before it repeats.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    const std::string path = dir.write("big.way", big);
    uint32_t c = kCrc32Start, count = 0;
    crc32File(c, count, path.c_str());
    EXPECT_EQ(c, memoryCrc(big));
    EXPECT_EQ(count, 40000u);
}

}  // namespace
