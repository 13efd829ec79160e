// The packed payload: when packing pays, its exact form, and packed blocks
// from a peer that are damaged or would inflate without bound.
#include "net/payload_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the codec against zlib used directly, so that packing and unpacking can't merely agree
// with each other's mistakes. Small payloads travel as they are; larger ones become the four bytes
// CPSD followed by one gzip member. The helpers build such blocks independently. One test follows
// good blocks both ways, the other damages blocks in one respect each and then shows that the same
// codec still works.
std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& payload) {
    z_stream z{};
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer instead of its own.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream, and its worst-case size lets a single Z_FINISH
    // call complete the member.
    std::vector<uint8_t> out(deflateBound(&z, payload.size()));
    z.next_in = const_cast<Bytef*>(payload.data());
    z.avail_in = static_cast<uInt>(payload.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> tagged(const std::vector<uint8_t>& member) {
    std::vector<uint8_t> b = {'C', 'P', 'S', 'D'};
    b.insert(b.end(), member.begin(), member.end());
    return b;
}

TEST(PayloadCodec, SmallPayloadsTravelUnchangedLargeOnesPacked) {
    PayloadCodec codec;
    std::vector<uint8_t> out;
    const std::string small = "twenty bytes payload";
    ASSERT_EQ(small.size(), 20u);
    codec.pack(&out, small.data(), 20);
    EXPECT_EQ(std::string(out.begin(), out.end()), small);
    // Even a 20-byte result leaves the buffer with the minimum capacity.
    EXPECT_GE(out.capacity(), PayloadCodec::kMinBufferCapacity);

    std::vector<uint8_t> same(2000, 'x');
    codec.pack(&out, same.data(), 2000);
    // Fourteen bytes are the tag and the ten-byte gzip header. Stopping here otherwise also keeps
    // the trailer indexes below within the block.
    ASSERT_GT(out.size(), 14u);
    EXPECT_LT(out.size(), 100u);
    EXPECT_EQ(std::memcmp(out.data(), "CPSD", 4), 0);
    // One gzip member: magic, deflate, no optional fields; the trailer holds
    // the CRC-32 and the length of the payload.
    EXPECT_EQ(out[4], 0x1f);
    EXPECT_EQ(out[5], 0x8b);
    EXPECT_EQ(out[6], 8);
    EXPECT_EQ(out[7], 0);
    size_t end = out.size();
    uint32_t crc = static_cast<uint32_t>(crc32(0, same.data(), 2000));
    // The trailer is little-endian: a length of 2000, 0x7D0, is stored as D0 07 00 00. The top
    // byte is widened first because shifting it by 24 as an int could reach the sign bit.
    uint32_t trailerCrc =
        out[end - 8] | (out[end - 7] << 8) | (out[end - 6] << 16) | (uint32_t(out[end - 5]) << 24);
    uint32_t trailerLength =
        out[end - 4] | (out[end - 3] << 8) | (out[end - 2] << 16) | (uint32_t(out[end - 1]) << 24);
    EXPECT_EQ(trailerCrc, crc);
    EXPECT_EQ(trailerLength, 2000u);

    // The same codec, reused, reads back what it packed and what another
    // gzip writer made.
    std::vector<uint8_t> back;
    ASSERT_EQ(codec.unpack(&back, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(back, same);
    std::vector<uint8_t> text(5000);
    // The letters move up by one every 700 bytes, so the text compresses well without being a
    // single run.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abcdefgh"[i % 8] + (i / 700));
    std::vector<uint8_t> foreign = tagged(gzipOf(text));
    ASSERT_EQ(codec.unpack(&back, foreign.data(), static_cast<int>(foreign.size())), 0);
    EXPECT_EQ(back, text);
    // A block without the tag is copied; out holds only the result.
    ASSERT_EQ(codec.unpack(&back, small.data(), 20), 0);
    // back held 5000 bytes before this call, so equality also shows that old content is replaced,
    // not appended to.
    EXPECT_EQ(std::string(back.begin(), back.end()), small);
}

TEST(PayloadCodec, DamagedOrOversizedMembersAreRefused) {
    PayloadCodec codec;
    std::vector<uint8_t> payload(3000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 13);
    std::vector<uint8_t> packed;
    codec.pack(&packed, payload.data(), static_cast<int>(payload.size()));
    // Without the tag the block would be passed through as a plain copy, and the damaged versions
    // below would test nothing.
    ASSERT_EQ(std::memcmp(packed.data(), "CPSD", 4), 0);

    // One byte over the cap, while the next block inflates to exactly the cap, so the pair pins
    // the limit from both sides.
    std::vector<uint8_t> bomb = tagged(gzipOf(std::vector<uint8_t>(PayloadCodec::kMaxUnpacked + 1, 0)));
    std::vector<uint8_t> atCap = tagged(gzipOf(std::vector<uint8_t>(PayloadCodec::kMaxUnpacked, 7)));
    std::vector<uint8_t> badCrc = packed;
    // The last eight bytes are the CRC and then the length, so this flips one bit in the CRC's
    // third byte. The data and length stay right and only the checksum can reveal it.
    badCrc[badCrc.size() - 6] ^= 0x40;
    // The added member is valid, and gzip itself permits several in a row, but a block may hold
    // only one.
    std::vector<uint8_t> twoMembers = packed;
    std::vector<uint8_t> second = gzipOf({1, 2, 3});
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    std::vector<uint8_t> notGzip = {'C', 'P', 'S', 'D', 'n', 'o', 't', ' ', 'g', 'z'};

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    const std::vector<Case> refused = {
        {"inflates past the cap", bomb},
        {"cut in the middle", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
        {"trailer missing", std::vector<uint8_t>(packed.begin(), packed.end() - 8)},
        {"checksum wrong", badCrc},
        {"bytes after the member", twoMembers},
        {"not gzip", notGzip},
        {"tag only", {'C', 'P', 'S', 'D'}},
    };
    // Starts non-empty so that the first refusal has something to clear; a failed unpack must
    // leave no partial output.
    std::vector<uint8_t> out = {9, 9};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codec.unpack(&out, c.block.data(), static_cast<int>(c.block.size())), -1);
        EXPECT_TRUE(out.empty());
    }
    // The codec is still sound afterwards, and the cap itself is allowed.
    ASSERT_EQ(codec.unpack(&out, atCap.data(), static_cast<int>(atCap.size())), 0);
    EXPECT_EQ(out.size(), PayloadCodec::kMaxUnpacked);
    // Unpacks the undamaged original of several refused blocks, showing that their refusal came
    // from the damage and left no state behind.
    ASSERT_EQ(codec.unpack(&out, packed.data(), static_cast<int>(packed.size())), 0);
    EXPECT_EQ(out, payload);
}

}  // namespace
