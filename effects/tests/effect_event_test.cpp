// The effect event: the records the spawners announce (byte for byte as an
// independent writer builds them), when they are announced, and the replay
// of received records: every kind, the reserved and unknown kinds, records
// cut short or carrying numbers that are not finite, and hostile counts.
#include "effects/effect_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "animated_fixture.h"
#include "effects/spawners.h"
#include "net/event_packet.h"
#include "testkit/effect_event_writer.h"

namespace {

using animated_test::AnimatedRoom;

// The records of message 957 in a packet, in order.
std::vector<std::vector<uint8_t>> effectRecords(EventPacket& packet) {
    // Rewinds the packet first and leaves its read position at the end, so a test may call this
    // after any number of announcements and always gets the whole list. The walk ends at the first
    // answer other than kRecord.
    std::vector<std::vector<uint8_t>> out;
    packet.rewind();
    int type = 0;
    while (packet.recordType(&type) == EventPacket::kRecord) {
        if (type == EventPacket::kDataRecord) {
            int id = 0, n = 0;
            std::vector<uint8_t> bytes(256);
            // The buffer's size goes in as the limit and n comes back as the record's length. The
            // vector is then trimmed to n, because the tests compare whole vectors with the
            // writers' bytes and trailing zeros would make equal records differ.
            packet.readData(&id, bytes.data(), &n, static_cast<int>(bytes.size()));
            bytes.resize(static_cast<size_t>(n));
            if (id == kEffectEventMessage) out.push_back(bytes);
        }
        packet.next();
    }
    return out;
}

// The constructor's body runs after every member is built, so the link gets the address of a
// finished packet although packet is declared after r. A test starts unrecorded and calls
// recording() when it wants announcements.
class EffectEventTest : public ::testing::Test {
protected:
    EffectEventTest() { r.link.packet = &packet; }
    void recording() { r.link.recording = 1; }

    AnimatedRoom r;
    EventPacket packet;
    // The three vectors differ from one another, so a field written in the wrong place changes the
    // bytes and fails the comparison.
    const qvVector p{1, 2, 3}, d{0, 4, 1}, v{0.5f, -1, 2};
};

TEST_F(EffectEventTest, EveryKindsRecordIsTheWritersByteForByte) {
    struct Case {
        EffectEvent event;
        std::vector<uint8_t> expected;
    };
    // Only kind and position are filled in here. Whatever a kind needs beyond that is set below,
    // and the rest keeps the defaults of EffectEvent.
    auto event = [&](int kind) {
        EffectEvent e;
        e.kind = kind;
        e.position = p;
        return e;
    };
    EffectEvent sparks = event(1), sparks2 = event(2), parts = event(3), burning = event(4), cloud = event(5),
                steam = event(6), burst = event(9), blow = event(10);
    // Smoke clouds and fire bursts carry their vector v in the direction field. Car parts are the
    // one kind here that fills both direction and velocity.
    sparks.direction = sparks2.direction = parts.direction = burning.direction = d;
    cloud.direction = burst.direction = v;
    parts.velocity = v;
    parts.speed = 3;
    parts.count = 10;
    parts.size = 0.4f;
    burning.intensity = 0.8f;
    cloud.word = 77;
    steam.size = 1.5f;
    const Case cases[] = {
        {sparks, testkit::sparksEvent(p, d)},
        {sparks2, testkit::sparks2Event(p, d)},
        {parts, testkit::carPartsEvent(p, d, v, 3, 10, 0.4f)},
        {burning, testkit::burningEvent(p, d, 0.8f)},
        {cloud, testkit::smokeCloudEvent(p, v, 77)},
        {steam, testkit::steamEvent(p, 1.5f)},
        {burst, testkit::fireBurstEvent(p, v)},
        {blow, testkit::explosionEvent(p)},
    };
    // In the order of cases. A vector takes 12 bytes and a number 4, after 4 leading bytes: sparks
    // are 4 + 12 + 12 = 28, car parts 4 + 3 * 12 + 3 * 4 = 52, and an explosion with its position
    // alone is 16. A new case needs its length here too, since i runs along with the loop.
    const int lengths[] = {28, 28, 52, 32, 32, 20, 28, 16};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.kind);
        EXPECT_EQ(encodeEffectEvent(c.event), c.expected);
        EXPECT_EQ(static_cast<int>(c.expected.size()), lengths[i++]);
        EXPECT_EQ(effectEventLength(c.event.kind), static_cast<int>(c.expected.size()));
        EffectEvent back;
        // Decoding and encoding again must give the same bytes, which shows a field lost on the
        // way without comparing the members of EffectEvent one by one.
        ASSERT_TRUE(decodeEffectEvent(c.expected.data(), static_cast<int>(c.expected.size()), back));
        EXPECT_EQ(encodeEffectEvent(back), c.expected);
    }
}

TEST_F(EffectEventTest, TheSpawnersAnnounceOnlyWhenAskedWhileRecordedOrNetworked) {
    // Neither recorded nor networked: nothing goes out.
    spawnSparks(p, d, true);
    EXPECT_EQ(packet.recordCount(), 0);
    recording();
    spawnSparks(p, d, false);  // not asked
    EXPECT_EQ(packet.recordCount(), 0);
    spawnSparks(p, d, true);
    spawnSparks2(p, d, true);
    spawnCarParts(p, d, v, 3, 10, 0.4f, true);
    spawnFireBurst(p, v, true);
    EXPECT_EQ(effectRecords(packet),
              (std::vector<std::vector<uint8_t>>{testkit::sparksEvent(p, d), testkit::sparks2Event(p, d),
                                                 testkit::carPartsEvent(p, d, v, 3, 10, 0.4f),
                                                 testkit::fireBurstEvent(p, v)}));
    // A network game announces as well (host or client), without recording.
    packet.reset();
    // Recording goes off before the role is set and the packet has just been emptied, so the one
    // record counted below can only come from the network role.
    r.link.recording = 0;
    r.link.role = 2;
    spawnSparks(p, d, true);
    EXPECT_EQ(effectRecords(packet).size(), 1u);
}

TEST(EffectEventOffTest, CarPartsAndFireBurstsAreAnnouncedEvenWithEveryEffectOff) {
    // This test builds its own room with 0 instead of using the fixture, whose room is built with
    // the default argument.
    AnimatedRoom r(0);
    EventPacket packet;
    r.link.packet = &packet;
    r.link.recording = 1;
    const qvVector p(1, 2, 3), d(0, 4, 1);
    spawnCarParts(p, d, qvVector(), 3, 10, 0.4f, true);
    spawnFireBurst(p, d, true);
    spawnSparks(p, d, true);  // the sparks look at their switch first
    EXPECT_EQ(effectRecords(packet).size(), 2u);
    EXPECT_EQ(r.children(), 0);  // and nothing shows here
}

TEST_F(EffectEventTest, AReplayedEventPlaysAndIsNeverSentOn) {
    recording();
    // Taken as a starting value because the test checks the difference, so sparks counted before
    // this point do not matter.
    const long sparksBefore = sparksEmitted();
    const std::vector<uint8_t> rec = testkit::sparksEvent(p, qvVector(0, 10, 0));
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, rec.data(), static_cast<int>(rec.size())), 1);
    EXPECT_EQ(sparksEmitted() - sparksBefore, 60);
    const std::vector<uint8_t> parts = testkit::carPartsEvent(p, d, v, 3, 10, 0.4f);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, parts.data(), static_cast<int>(parts.size())), 1);
    EXPECT_EQ(carPartPool->usedCount(), 10);
    const std::vector<uint8_t> burst = testkit::fireBurstEvent(p, v);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, burst.data(), static_cast<int>(burst.size())), 1);
    // Recording is still on, so a replay that announced its effect like an ordinary spawn would
    // have left a record here.
    EXPECT_EQ(packet.recordCount(), 0);
}

TEST_F(EffectEventTest, TheReceivedOnlyKindsPlayTheirSpawners) {
    const long blows = explosionsStarted();
    struct Case {
        std::vector<uint8_t> record;
        Pool* pool;
    };
    const Case cases[] = {
        {testkit::burningEvent(p, d, 1.0f), smokePool},  // a smoke puff (and a flame)
        {testkit::smokeCloudEvent(p, v, 0xFFFFFFFF), smokeCloudPool},
        {testkit::steamEvent(p, 2), steamPool},
    };
    for (const Case& c : cases) {
        // Counted afresh for each case, so that only the piece added by this one replay is
        // measured.
        const int before = c.pool->usedCount();
        EXPECT_EQ(replayEffectEvent(kEffectEventMessage, c.record.data(), static_cast<int>(c.record.size())),
                  1);
        // The cast makes a failure print the first byte as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(c.pool->usedCount(), before + 1) << int(c.record[0]);
    }
    EXPECT_EQ(flamePool->usedCount(), 1);
    const std::vector<uint8_t> blow = testkit::explosionEvent(p);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, blow.data(), static_cast<int>(blow.size())), 1);
    EXPECT_EQ(explosionsStarted(), blows + 1);
}

TEST_F(EffectEventTest, ReservedKindsAreTakenOthersAndOtherMessagesAreNot) {
    // The return value tells whether the record was taken, not whether something was played: these
    // two give 1, yet the room has no children at the end.
    for (int kind : {7, 8}) {
        const std::vector<uint8_t> rec = testkit::otherEvent(kind, 0);
        EXPECT_EQ(replayEffectEvent(kEffectEventMessage, rec.data(), static_cast<int>(rec.size())), 1);
    }
    // 0 and 11 lie just outside the kinds 1 to 10, and 255 is the largest value a byte can hold.
    for (int kind : {0, 11, 255}) {
        const std::vector<uint8_t> rec = testkit::otherEvent(kind, 60);
        EXPECT_EQ(replayEffectEvent(kEffectEventMessage, rec.data(), static_cast<int>(rec.size())), 0);
    }
    const std::vector<uint8_t> rec = testkit::sparksEvent(p, d);
    // The record itself is a good one; only the message number, one below 957, makes it refused.
    EXPECT_EQ(replayEffectEvent(956, rec.data(), static_cast<int>(rec.size())), 0);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, nullptr, 0), 0);
    EXPECT_EQ(r.children(), 0);
}

TEST_F(EffectEventTest, ShortRecordsAndNumbersThatAreNotFiniteAreTakenAndDropped) {
    const long sparksBefore = sparksEmitted();
    const std::vector<std::vector<uint8_t>> whole = {
        testkit::sparksEvent(p, d),        testkit::carPartsEvent(p, d, v, 3, 10, 0.4f),
        testkit::burningEvent(p, d, 1.0f), testkit::smokeCloudEvent(p, v),
        testkit::steamEvent(p, 2),         testkit::fireBurstEvent(p, v),
        testkit::explosionEvent(p)};
    const long blows = explosionsStarted();
    for (const std::vector<uint8_t>& rec : whole) {
        // Cut one byte short, copied to a buffer of exactly that size so a
        // read past it would be seen.
        std::vector<uint8_t> cut(rec.begin(), rec.end() - 1);
        // A record that is too short still returns 1. The checks after the loop show that it
        // played nothing.
        EXPECT_EQ(replayEffectEvent(kEffectEventMessage, cut.data(), static_cast<int>(cut.size())), 1);
    }
    std::vector<uint8_t> nan = testkit::carPartsEvent(p, d, v, 3, 10, 0.4f);
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // Offset 16 is the first float of the direction, after the 4 leading bytes and the 12 of the
    // position. The bytes are copied in because the vector holds bytes, not floats.
    std::memcpy(&nan[16], &bad, 4);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, nan.data(), static_cast<int>(nan.size())), 1);
    const std::vector<uint8_t> infinite = testkit::sparksEvent(p, qvVector(INFINITY, 0, 0));
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, infinite.data(), static_cast<int>(infinite.size())), 1);
    // These three checks cover all the cut records as well as the two with a NaN or an infinity,
    // so they must stay ahead of the steam replay below, which does play.
    EXPECT_EQ(r.children(), 0);
    EXPECT_EQ(sparksEmitted(), sparksBefore);
    EXPECT_EQ(explosionsStarted(), blows);
    // Longer than its kind: the rest is not looked at.
    std::vector<uint8_t> longer = testkit::steamEvent(p, 2);
    // A steam record has 20 bytes, so this appends 44 bytes of filler.
    longer.resize(64, 0xEE);
    EXPECT_EQ(replayEffectEvent(kEffectEventMessage, longer.data(), static_cast<int>(longer.size())), 1);
    EXPECT_EQ(steamPool->usedCount(), 1);
}

TEST_F(EffectEventTest, AHostileCarPartCountIsHeldToTheMost) {
    for (int32_t count : {std::numeric_limits<int32_t>::max(), -5}) {
        const std::vector<uint8_t> rec = testkit::carPartsEvent(p, d, v, 3, count, 0.4f);
        EXPECT_EQ(replayEffectEvent(kEffectEventMessage, rec.data(), static_cast<int>(rec.size())), 1);
    }
    // The pool is not emptied between the two replays, so this is their total: the huge count is
    // cut to the limit and -5 adds no pieces.
    EXPECT_EQ(carPartPool->usedCount(), kMaxReplayedCarParts);
}

}  // namespace
