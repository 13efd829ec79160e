// Sector reading: prefetched blocks, reads across sectors and buffers, the
// file's end and a missing file.
#include "render/sector_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace {

// Checks that reads return the right bytes of a file, both straight from disk and out of a
// prefetched block, and that a refused read leaves the caller's buffer alone. Each test writes a
// patterned file, opens a reader on it and compares results with the bytes kept in memory. While a
// prefetched block is active, reads must fall inside the requested range; once it is used up,
// cancelled or was never accepted, they go to the file.
std::string patterned(size_t size) {
    std::string s(size, '\0');
    // i * 7 alone repeats every 256 bytes, so every sector would look alike. The i / 251 term
    // breaks this: byte 0 is 0 but byte 512 is 2, and a read from the wrong sector shows up.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

struct SectorFile {
    // Declared first, so the directory exists before the file is written and is removed last.
    testkit::TempDir dir;
    std::string bytes;
    std::string path;
    explicit SectorFile(size_t size) : bytes(patterned(size)) { path = dir.write("data.bin", bytes); }
    std::string at(size_t offset, size_t count) const { return bytes.substr(offset, count); }
};

std::string readOf(SectorReader& reader, uint64_t offset, size_t count, int& result) {
    // The filler reveals whether a failing read wrote anything.
    std::string out(count, '\x5A');
    result = reader.read(offset, out.data(), count);
    return out;
}

TEST(SectorReader, DirectReadsAcrossSectorsAndBuffers) {
    SectorFile file(kSectorBufferBytes * 2 + 1000);
    SectorReader reader;
    ASSERT_EQ(reader.open(file.path), 1);
    ASSERT_TRUE(reader.isOpen());
    const struct {
        uint64_t offset;
        // The cases cover a sector boundary (511 and 512), a full buffer's length begun
        // mid-sector, which spills into a second fill, and reads that end exactly at the file's
        // end.
        size_t count;
    } cases[] = {{0, 1},
                 {511, 2},
                 {100, 1500},
                 {3, kSectorBufferBytes},
                 {700, kSectorBufferBytes * 2},
                 {file.bytes.size() - 10, 10},
                 {0, file.bytes.size()}};
    for (const auto& c : cases) {
        int result = 0;
        const std::string got = readOf(reader, c.offset, c.count, result);
        EXPECT_EQ(result, 1) << c.offset << "+" << c.count;
        EXPECT_EQ(got, file.at(c.offset, c.count)) << c.offset << "+" << c.count;
    }
}

TEST(SectorReader, ReadPastTheFileFailsAndCopiesNothing) {
    SectorFile file(1300);
    SectorReader reader;
    reader.open(file.path);
    // 1290 + 11 is one byte past the 1300 in the file. The ten bytes that do exist must not be
    // delivered either: a read is all or nothing.
    for (const auto& [offset, count] : {std::pair<uint64_t, size_t>{1290, 11}, {1300, 1}, {5000, 4}}) {
        int result = 1;
        const std::string got = readOf(reader, offset, count, result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(got, std::string(count, '\x5A'));
    }
}

TEST(SectorReader, PrefetchedBlockServesReadsInTurn) {
    SectorFile file(4000);
    SectorReader reader;
    reader.open(file.path);
    // The block covers 500 to 1599. The three reads take 20 + 1000 + 80 = 1100 bytes, and reaching
    // its end releases it.
    reader.prefetch(500, 1100);  // sectors 0 to 3
    int result = 0;
    EXPECT_EQ(readOf(reader, 500, 20, result), file.at(500, 20));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readOf(reader, 520, 1000, result), file.at(520, 1000));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readOf(reader, 1520, 80, result), file.at(1520, 80));
    EXPECT_EQ(result, 1);
    // The block is spent: reads go to the file again.
    EXPECT_EQ(readOf(reader, 3000, 900, result), file.at(3000, 900));
    EXPECT_EQ(result, 1);
}

TEST(SectorReader, ReadOutsideThePrefetchedBlockFails) {
    SectorFile file(4000);
    SectorReader reader;
    reader.open(file.path);
    reader.prefetch(600, 100);
    // The limits are the requested bytes 600 to 699, not the sectors loaded for them: byte 599
    // shares a sector with 600 and is still refused.
    for (const auto& [offset, count] :
         {std::pair<uint64_t, size_t>{600, 101}, {599, 10}, {690, 20}, {0, 1}, {2000, 4}}) {
        int result = 1;
        EXPECT_EQ(readOf(reader, offset, count, result), std::string(count, '\x5A')) << offset;
        EXPECT_EQ(result, 0) << offset;
    }
    // A failed read leaves the block in place; cancelling it reads the file.
    int result = 0;
    EXPECT_EQ(readOf(reader, 650, 50, result), file.at(650, 50));
    EXPECT_EQ(result, 1);
    reader.prefetch(600, 100);
    reader.cancelPrefetch();
    EXPECT_EQ(readOf(reader, 0, 10, result), file.at(0, 10));
    EXPECT_EQ(result, 1);
}

TEST(SectorReader, PrefetchAtTheFileEndHoldsOnlyTheFile) {
    SectorFile file(1030);
    SectorReader reader;
    reader.open(file.path);
    // The request is cut to the file's end, leaving 30 bytes, 1000 to 1029; a 31st must fail.
    reader.prefetch(1000, 100);
    int result = 0;
    EXPECT_EQ(readOf(reader, 1000, 30, result), file.at(1000, 30));
    EXPECT_EQ(result, 1);
    reader.prefetch(1000, 100);
    readOf(reader, 1000, 31, result);
    EXPECT_EQ(result, 0);
}

TEST(SectorReader, PrefetchLargerThanTheBufferIsIgnored) {
    SectorFile file(kSectorBufferBytes + 2000);
    SectorReader reader;
    reader.open(file.path);
    // Starting mid-sector, the buffer's size covers one sector too many.
    reader.prefetch(10, kSectorBufferBytes);
    int result = 0;
    // Offset 5 lies before the requested range, so success shows that no block was installed. The
    // same read fails below, where the prefetch was accepted.
    EXPECT_EQ(readOf(reader, 5, 40, result), file.at(5, 40));
    EXPECT_EQ(result, 1);
    // Exactly the buffer from a sector start fits.
    reader.prefetch(kSectorBytes, kSectorBufferBytes);
    EXPECT_EQ(readOf(reader, 5, 40, result), std::string(40, '\x5A'));
    EXPECT_EQ(result, 0);
}

TEST(SectorReader, MissingFileOpensWithoutHandle) {
    testkit::TempDir dir;
    SectorReader reader;
    // Opening reports 1 even for an absent file, so callers must ask isOpen(); prefetching and
    // reading without a handle must still return normally.
    EXPECT_EQ(reader.open(dir.file("absent.bin")), 1);
    EXPECT_FALSE(reader.isOpen());
    reader.prefetch(0, 10);
    char out[4] = {};
    EXPECT_EQ(reader.read(0, out, sizeof out), 0);
}

}  // namespace
