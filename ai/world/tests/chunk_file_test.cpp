// Chunk writing and bounded reading, from memory and from files.
#include "ai/world/chunk_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testkit/chunk_writer.h"
#include "testkit/temp_dir.h"

namespace {

TEST(ChunkFile, WriterPadsAndPatchesLengths) {
    std::vector<uint8_t> out;
    { ChunkWriter empty(out, chunkTag("EMPT")); }
    // A header takes 8 bytes, the tag and then the length, and is written even when no body
    // follows.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[4], 0);
    {
        // The length is filled in when the writer goes out of scope. The child is declared last
        // and so closes first, which lets the parent count the child's padding as well.
        ChunkWriter parent(out, chunkTag("PRNT"));
        ChunkWriter child(out, chunkTag("CHLD"));
        // The body begins at 24 and ends at 29, so three zero bytes bring the chunk to a multiple
        // of four at 32. The child's own length stays 5, without the padding.
        for (int i = 0; i < 5; ++i) out.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    // Parent header at 8, child at 16 with length 5, three zero bytes.
    ASSERT_EQ(out.size(), 8u + 8u + 8u + 8u);
    EXPECT_EQ(out[12], 16);  // parent length 8 + 5 + 3
    EXPECT_EQ(out[20], 5);   // child length
    EXPECT_EQ(out[29], 0);
    EXPECT_EQ(out[31], 0);
    // The independent writer gives the same bytes.
    testkit::ChunkFileWriter w;
    w.begin("EMPT").end().begin("PRNT").begin("CHLD").bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4}).end().end();
    EXPECT_EQ(w.data(), out);
}

TEST(ChunkFile, MemReaderSkipsUnknownAndPartlyReadChildren) {
    testkit::ChunkFileWriter w;
    w.begin("PRNT").chunk("ODD1", {1, 2, 3, 4, 5}).chunk("KNWN", {7, 0, 0, 0}).u32(0).end();
    w.chunk("NEXT", {9});
    const std::vector<uint8_t>& d = w.data();
    const uint8_t* cursor = d.data();
    const uint8_t* end = d.data() + d.size();
    std::vector<uint32_t> seen;
    {
        // The reader works on the caller's cursor: it steps over the header when built and moves
        // to the chunk's aligned end when destroyed. That is why it sits in a scope of its own,
        // and why NEXT can be read after it.
        MemChunkReader parent(cursor, end);
        ASSERT_TRUE(parent.ok());
        // ODD1 takes 8 + 5 + 3 = 16 bytes, KNWN 8 + 4 = 12, and the stray word 4.
        EXPECT_EQ(parent.length(), 16u + 12u + 4u);
        while (parent.more()) {
            // No body is read here. The loop moves on only because each child, when destroyed,
            // puts the shared cursor behind itself; bounding it by the parent's end keeps it from
            // running into NEXT.
            MemChunkReader child(cursor, parent.bodyEnd());
            // A trailing stray word inside the parent reads as a cut header.
            if (!child.ok()) break;
            seen.push_back(child.tag());
        }
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{chunkTag("ODD1"), chunkTag("KNWN")}));
    MemChunkReader next(cursor, end);
    EXPECT_TRUE(next.ok());
    EXPECT_EQ(next.tag(), chunkTag("NEXT"));
    EXPECT_EQ(next.body()[0], 9);
}

TEST(ChunkFile, MemReaderNeverLeavesItsLimit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    testkit::ChunkFileWriter longer;
    longer.rawHeader("LONG", 1000).u32(1);
    testkit::ChunkFileWriter huge;
    // The largest length is the hard case: rounded up to a multiple of four in 32 bits it would
    // wrap to 0, and added to the cursor it would point far outside the block.
    huge.rawHeader("HUGE", 0xFFFFFFFFu);
    const Case cases[] = {
        {"header cut short", {'A', 'B', 'C', 'D', 1, 0}},
        {"length past the block", longer.data()},
        {"largest length", huge.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t* cursor = c.bytes.data();
        const uint8_t* end = c.bytes.data() + c.bytes.size();
        {
            MemChunkReader r(cursor, end);
            EXPECT_FALSE(r.ok());
            EXPECT_LE(r.bodyEnd(), end);
        }
        // After a bad chunk the cursor stands at the limit, so a loop over chunks ends instead of
        // reading the same bytes again.
        EXPECT_EQ(cursor, end);
    }
}

// A header cut short reads as the bytes that were there, not as a tag 0
// chunk: from memory and from a file alike.
TEST(ChunkFile, HeaderCutShortKeepsTheBytesItRead) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t tag;
    };
    // The bytes that are missing count as zero in the tag. In the second case the tag is whole but
    // the length is not, so the length reads as 0 and the byte 1 that was there is not used.
    const Case cases[] = {
        {"three bytes of the tag", {'R', 'N', 'O'}, chunkTag("RNO\0")},
        {"the tag and two length bytes", {'A', 'B', 'C', 'D', 1, 0}, chunkTag("ABCD")},
        {"one byte", {'Z'}, chunkTag("Z\0\0\0")},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t* cursor = c.bytes.data();
        const uint8_t* end = cursor + c.bytes.size();
        {
            MemChunkReader r(cursor, end);
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.shortHeader());
            EXPECT_EQ(r.headerBytes(), c.bytes.size());
            EXPECT_EQ(r.tag(), c.tag);
            EXPECT_EQ(r.length(), 0u);
        }
        EXPECT_EQ(cursor, end);

        const std::string path = dir.file("cut.bin");
        std::FILE* f = std::fopen(path.c_str(), "wb+");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        // A stream opened for both needs a repositioning between writing and reading, and the
        // reader starts at the current position.
        std::rewind(f);
        {
            // For files the limit is an offset from the start of the file, not a pointer.
            FileChunkReader r(f, static_cast<long>(c.bytes.size()));
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.shortHeader());
            EXPECT_EQ(r.headerBytes(), c.bytes.size());
            EXPECT_EQ(r.tag(), c.tag);
        }
        EXPECT_EQ(std::ftell(f), static_cast<long>(c.bytes.size()));
        std::fclose(f);
    }
    // A whole header is no short one, though its body runs past the end.
    testkit::ChunkFileWriter longer;
    longer.rawHeader("LONG", 1000);
    const uint8_t* cursor = longer.data().data();
    // Just the 8 header bytes are there. The chunk is still not ok, but its tag can be relied on,
    // which is what shortHeader() tells apart.
    MemChunkReader r(cursor, cursor + longer.data().size());
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.shortHeader());
    EXPECT_EQ(r.tag(), chunkTag("LONG"));
}

TEST(ChunkFile, FileReaderSeeksToAlignedEndsAndStaysInTheFile) {
    testkit::TempDir dir;
    testkit::ChunkFileWriter w;
    w.begin("PRNT").chunk("AAAA", {1, 2, 3, 4, 5}).chunk("BBBB", {6, 0, 0, 0}).end();
    w.rawHeader("BAD!", 500).u32(0x11223344);
    const std::string path = dir.file("c.bin");
    ASSERT_TRUE(w.save(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The first chunk is read right after this, so taking the length has to leave the stream at
    // the start.
    const long size = fileLength(f);
    std::vector<uint32_t> tags;
    uint8_t firstByte = 0;
    {
        FileChunkReader parent(f, size);
        ASSERT_TRUE(parent.ok());
        while (parent.more()) {
            FileChunkReader child(f, parent.bodyEnd());
            tags.push_back(child.tag());
            uint8_t b = 0;
            // One byte of five is read, so the stream stands inside AAAA. The child's end must
            // seek over the other four and the three padding bytes; the 6 read from BBBB shows it
            // landed right.
            ASSERT_TRUE(child.read(&b, 1));  // read only part of the body
            if (child.tag() == chunkTag("BBBB")) firstByte = b;
        }
    }
    EXPECT_EQ(tags, (std::vector<uint32_t>{chunkTag("AAAA"), chunkTag("BBBB")}));
    EXPECT_EQ(firstByte, 6);
    {
        FileChunkReader bad(f, size);
        EXPECT_FALSE(bad.ok());
        // The stated 500 is cut down to the 4 bytes the file still holds, and a read of more than
        // that fails.
        EXPECT_EQ(bad.length(), 4u);
        uint8_t big[16];
        EXPECT_FALSE(bad.read(big, sizeof big));
    }
    EXPECT_EQ(std::ftell(f), size);
    {
        FileChunkReader atEnd(f, size);
        EXPECT_FALSE(atEnd.ok());
    }
    std::fclose(f);
}

}  // namespace
