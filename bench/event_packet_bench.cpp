// A frame's event packet of about 4 KB (object states, values and a data
// record, as the replication writes them): building it, packing it for the
// gate (beside zlib's level 6 on the same bytes, the packer it replaced)
// and unpacking it again.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "net/event_packet.h"
#include "net/payload_codec.h"

namespace {

// Builds one fixed packet and times building, packing, unpacking and walking it. The packet holds
// 221 records: 100 object states, 60 floats, 60 integers and one data block. Its content depends
// on loop counters alone, so both packers get the same bytes and their "packed" counters can be
// compared. Apart from the build benchmark, the packet is made once before the timed loop.
void buildFrame(EventPacket* p) {
    p->reset();
    for (int i = 0; i < 100; ++i) {
        const float six[6] = {100.0f + i, 200.5f - i, 3.25f, 0.1f * i, 0.0f, -0.02f * i};
        p->addObjectState(1000 + 10 * i, six, 0);
    }
    for (int i = 0; i < 60; ++i) p->addFloat(5000 + i, i * 0.75);
    for (int i = 0; i < 60; ++i) p->addInt(6000 + i, i % 3);
    unsigned char data[200];
    // The product wraps at 256: i = 37 gives 259, stored as 3. As 7 is odd, no value repeats
    // within the 200 bytes.
    for (int i = 0; i < 200; ++i) data[i] = static_cast<unsigned char>(i * 7);
    p->addData(903, data, sizeof data);
}

void BM_BuildFramePacket(benchmark::State& state) {
    EventPacket p;
    for (auto _ : state) {
        // buildFrame resets the packet first, so one object serves every pass without growing.
        buildFrame(&p);
        benchmark::DoNotOptimize(p.bytes());
    }
    state.counters["bytes"] = p.size();
}
BENCHMARK(BM_BuildFramePacket);

void BM_PackFramePacket(benchmark::State& state) {
    EventPacket p;
    buildFrame(&p);
    PayloadCodec codec;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        codec.pack(&out, p.bytes(), p.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = p.size();
    state.counters["packed"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PackFramePacket);

// The same gzip member at level 6 through zlib's stream, reset per payload.
void BM_PackFramePacketZlibBaseline(benchmark::State& state) {
    EventPacket p;
    buildFrame(&p);
    z_stream z{};
    // 15 + 16 asks zlib for its largest window with a gzip header and trailer in place of the zlib
    // ones.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked after the init because it depends on the stream's settings. With that
    // much room a single Z_FINISH call completes the member; the four bytes in front stay free for
    // a prefix and are added to the "packed" counter.
    std::vector<uint8_t> out(4 + deflateBound(&z, static_cast<uLong>(p.size())));
    uLong packed = 0;
    for (auto _ : state) {
        // The reset keeps the stream's memory and settings but zeroes its totals, so total_out
        // covers this payload alone. deflate moves the pointers and counts as it works, so all
        // four are set again for each pass.
        deflateReset(&z);
        z.next_in = const_cast<Bytef*>(p.bytes());
        z.avail_in = static_cast<uInt>(p.size());
        z.next_out = out.data() + 4;
        z.avail_out = static_cast<uInt>(out.size() - 4);
        deflate(&z, Z_FINISH);
        packed = z.total_out;
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&z);
    state.counters["bytes"] = p.size();
    state.counters["packed"] = static_cast<double>(packed + 4);
}
BENCHMARK(BM_PackFramePacketZlibBaseline);

void BM_UnpackFramePacket(benchmark::State& state) {
    EventPacket p;
    buildFrame(&p);
    PayloadCodec codec;
    std::vector<uint8_t> packed, out;
    codec.pack(&packed, p.bytes(), p.size());
    for (auto _ : state) {
        codec.unpack(&out, packed.data(), static_cast<int>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnpackFramePacket);

void BM_WalkFramePacket(benchmark::State& state) {
    EventPacket built;
    buildFrame(&built);
    EventPacket p;
    for (auto _ : state) {
        p.assign(built.bytes(), built.size());
        int records = 0;
        // The result of next is folded to 0 or 1, and the walk stops at the first non-zero result
        // or at a record whose type is not 0. A rewind that does not return 0 therefore counts no
        // records.
        for (int r = p.rewind(); r == 0 && p.recordType() == 0; r = p.next() == 0 ? 0 : 1) ++records;
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_WalkFramePacket);

}  // namespace
