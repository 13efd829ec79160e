// The vehicle's network messages: lengths and checks.
#include "vehicles/vehicle/vehicle_messages.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testkit/vehicle_message_writer.h"

namespace {

// The decoding tests below feed on testkit messages, so comparing the two encoders byte for byte
// ties those tests to the vehicle's own encoders too.
TEST(VehicleMessages, OwnWritersGiveTheStationsBytes) {
    qvMatrix offset = translationMatrix(0, 0.3f, -0.5f);
    VehicleLoad load{12000, qvVector(1, 2, 3), offset};
    EXPECT_EQ(encodeLoadMessage(70001, load),
              testkit::vehicleLoadMessage(70001, 12000, qvVector(1, 2, 3), offset));

    EventSlot slots[kEventSlotCount];
    // The trailing 12 has no counterpart in the expected message: a slot's time stays on this
    // station and is not sent.
    slots[3] = EventSlot{2, qvVector(1, 0, -1), 0.75f, 12};
    EXPECT_EQ(encodeEventSlotsMessage(5, slots),
              testkit::vehicleEventSlotsMessage(5, {{}, {}, {}, {2, qvVector(1, 0, -1), 0.75f}}));

    EXPECT_EQ(encodeMemberMessage(5, kMemberObjectNumber, 17), testkit::vehicleMemberMessage(5, 1, 17, true));
    // Kind 3 carries no value, so the 17 passed in is dropped and the bytes equal those of a
    // message written without one.
    EXPECT_EQ(encodeMemberMessage(5, 3, 17), testkit::vehicleMemberMessage(5, 3, 0, false));

    VehicleDamageStates states;
    // One entry away from the start of each list, with different numbers, shows both the order of
    // the entries and that zones and wheels are not swapped.
    states.zone[1] = 3;
    states.wheel[7] = 2;
    states.value = 0.25f;
    EXPECT_EQ(encodeDamageStatesMessage(5, states),
              testkit::vehicleDamageStatesMessage(5, {0, 3}, {0, 0, 0, 0, 0, 0, 0, 2}, 0.25f));
}

TEST(VehicleMessages, PinnedLengths) {
    EventSlot slots[kEventSlotCount];
    EXPECT_EQ(encodeLoadMessage(1, VehicleLoad{1, {}, {}}).size(), 72u);
    EXPECT_EQ(encodeEventSlotsMessage(1, slots).size(), 195u);
    // The value makes the whole difference between the two member forms: 16 bytes with it, 12
    // without.
    EXPECT_EQ(encodeMemberMessage(1, kMemberVariant, 2).size(), 16u);
    EXPECT_EQ(encodeMemberMessage(1, 0, 2).size(), 12u);
    EXPECT_EQ(encodeDamageStatesMessage(1, VehicleDamageStates{}).size(), 29u);
}

// Every message one byte longer or shorter than its length is refused.
TEST(VehicleMessages, LengthsOneOffAreRefused) {
    const std::vector<uint8_t> messages[] = {
        testkit::vehicleLoadMessage(1, 1500, qvVector(1, 1, 1), qvMatrix()),
        testkit::vehicleEventSlotsMessage(1, {}),
        testkit::vehicleMemberMessage(1, 1, 5, true),
        testkit::vehicleMemberMessage(1, 4, 0, false),
        testkit::vehicleDamageStatesMessage(1, {}, {}, 0),
    };
    // The size is passed apart from the bytes, so a message can be announced as shorter than its
    // buffer really is.
    auto decodes = [](const std::vector<uint8_t>& m, size_t size) {
        VehicleLoad load;
        EventSlot slots[kEventSlotCount];
        VehicleMember member;
        VehicleDamageStates states;
        // Byte 4 tells the messages apart; here 5, 7 and 8 are named and the damage states take
        // the default branch.
        switch (m[4]) {
            case 5:
                return decodeLoadMessage(m.data(), size, &load);
            case 7:
                return decodeEventSlotsMessage(m.data(), size, slots);
            case 8:
                return decodeMemberMessage(m.data(), size, &member);
            default:
                return decodeDamageStatesMessage(m.data(), size, &states);
        }
    };
    for (const std::vector<uint8_t>& m : messages) {
        EXPECT_TRUE(decodes(m, m.size())) << int(m[4]);
        EXPECT_FALSE(decodes(m, m.size() - 1)) << int(m[4]);
        // The extra byte is really appended, so a decoder that reads up to the announced size
        // still stays inside the buffer.
        std::vector<uint8_t> longer = m;
        longer.push_back(0);
        EXPECT_FALSE(decodes(longer, longer.size())) << int(m[4]);
    }
    // A valued kind without its value, a plain kind with one.
    VehicleMember member;
    // The right length depends on the kind: kind 4 is accepted above without a value, while kind 2
    // at that same length is refused.
    std::vector<uint8_t> kind2Short = testkit::vehicleMemberMessage(1, 2, 0, false);
    EXPECT_FALSE(decodeMemberMessage(kind2Short.data(), kind2Short.size(), &member));
    std::vector<uint8_t> kind3Long = testkit::vehicleMemberMessage(1, 3, 9, true);
    EXPECT_FALSE(decodeMemberMessage(kind3Long.data(), kind3Long.size(), &member));
}

TEST(VehicleMessages, LoadsThatCannotBeUsedAreRefused) {
    VehicleLoad load;
    qvMatrix singular;
    // A zero row makes the determinant 0, so this offset has no inverse although all its numbers
    // are finite.
    singular.row[2] = qvVector();
    const float nan = std::nanf("");
    // Each message spoils a single field and leaves the rest usable, so a refusal points to the
    // check on that field.
    const std::vector<uint8_t> bad[] = {
        testkit::vehicleLoadMessage(1, nan, qvVector(1, 1, 1), qvMatrix()),
        testkit::vehicleLoadMessage(1, 0, qvVector(1, 1, 1), qvMatrix()),
        testkit::vehicleLoadMessage(1, 1500, qvVector(1, INFINITY, 1), qvMatrix()),
        testkit::vehicleLoadMessage(1, 1500, qvVector(1, 1, 1), translationMatrix(nan, 0, 0)),
        testkit::vehicleLoadMessage(1, 1500, qvVector(1, 1, 1), singular),
    };
    for (const std::vector<uint8_t>& m : bad) EXPECT_FALSE(decodeLoadMessage(m.data(), m.size(), &load));
    // A usable load must still pass, or a decoder that refused everything would satisfy the loop
    // above.
    std::vector<uint8_t> good =
        testkit::vehicleLoadMessage(1, 1500, qvVector(1, 2, 3), translationMatrix(0, 1, 0));
    ASSERT_TRUE(decodeLoadMessage(good.data(), good.size(), &load));
    EXPECT_FLOAT_EQ(load.mass, 1500);
    EXPECT_FLOAT_EQ(load.inertia.z, 3);
    EXPECT_FLOAT_EQ(load.modelOffset.row[3].y, 1);
}

TEST(VehicleMessages, EventSlotsCarryTheLevelsBits) {
    std::vector<uint8_t> m = testkit::vehicleEventSlotsMessage(1, {{}, {1, qvVector(0, 2, 0), -0.5f}});
    EventSlot slots[kEventSlotCount];
    // The time is set before decoding and must still be 99 afterwards: decoding fills the flag,
    // vector and level and leaves the receiver's own time alone.
    slots[1].time = 99;
    ASSERT_TRUE(decodeEventSlotsMessage(m.data(), m.size(), slots));
    EXPECT_EQ(slots[1].flag, 1);
    EXPECT_FLOAT_EQ(slots[1].vector.y, 2);
    EXPECT_FLOAT_EQ(slots[1].level, -0.5f);
    EXPECT_FLOAT_EQ(slots[1].time, 99);
}

}  // namespace
