// The vehicle's state block and its messages between owner and replicas.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "net/event_packet.h"
#include "net/net_world.h"
#include "testkit/vehicle_message_writer.h"
#include "vehicles/tests/recorded_records.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

using VehicleState = vehicletest::VehicleWorld;

// A vehicle built with this id is a replica, one built without an id is an owner. The number does
// not fit 16 bits: cut short it would become 4464 and no longer match.
constexpr int kReplicaId = 70000;

TEST_F(VehicleState, BlockRoundTripRestoresTheDamageSum) {
    _Vehicle* a = onModel(types.car);
    a->damageTable[1].setValue(1.0f);
    // The value is written directly, past setValue, because the block has to carry a negative
    // number unchanged and not clamp it to zero.
    a->damageTable[6].value = -0.4f;  // a move drove it negative
    a->ownTech[2].setState(0.25f);
    a->setSpareValue(0.5f);
    a->physicalModel()->setDamageValue(0, 0.3f);
    float saved[kVehicleStateWords];
    EXPECT_EQ(a->get_state(saved), 49);
    const float sum = a->damageLevel();
    EXPECT_GT(sum, 0);
    delete a;

    _Vehicle* b = onModel(types.car);
    EXPECT_FLOAT_EQ(b->damageLevel(), 0);
    EXPECT_EQ(b->set_state(saved), 49);
    // The sum starts at 0 on the fresh vehicle, so set_state must rebuild it from the restored
    // parts. Restoring the table alone would leave it wrong.
    EXPECT_FLOAT_EQ(b->damageLevel(), sum);
    EXPECT_FLOAT_EQ(b->damageTable[6].value, -0.4f);
    EXPECT_EQ(b->damageTable[1].index, 3);
    EXPECT_FLOAT_EQ(b->ownTech[2].state(), 0.25f);
    EXPECT_FLOAT_EQ(b->getSpareValue(), 0.5f);
    float again[kVehicleStateWords];
    b->get_state(again);
    // Reading the block back and comparing each word also covers those not checked by name above.
    for (int i = 0; i < kVehicleStateWords; ++i) EXPECT_FLOAT_EQ(again[i], saved[i]) << i;
}

TEST_F(VehicleState, WithoutAModelTheBlockEndsAfterTheExtraValue) {
    _Vehicle* v = fromData(types.car);
    float block[kVehicleStateWords];
    for (float& f : block) f = 7;
    // The returned size is 49 with or without a model, but the 35 words from 14 on must then be
    // zeroed. The fill of 7 reveals a word left unwritten. Reading is different: set_state stops
    // after 14 words.
    EXPECT_EQ(v->get_state(block), 49);
    for (int i = 14; i < 49; ++i) EXPECT_EQ(block[i], 0) << i;
    block[0] = 0.5f;
    EXPECT_EQ(v->set_state(block), 14);
    EXPECT_FLOAT_EQ(v->damageTable[0].value, 0.5f);
}

class VehicleMessagesTest : public VehicleState {
protected:
    void SetUp() override {
        VehicleState::SetUp();
        replica = fromData(types.smallLorry, translationMatrix(0, 0, 1), kReplicaId);
        owner = fromData(types.car, translationMatrix(20, 0, 1));
    }
    // The result tells whether the message was recognised, not whether it changed anything:
    // refused contents also give 1. Tests therefore check the fields after each delivery.
    int deliver(_Vehicle* v, const std::vector<uint8_t>& m) {
        return v->receiveNetMessage(m.data(), static_cast<int>(m.size()));
    }
    _Vehicle* replica = nullptr;
    _Vehicle* owner = nullptr;
};

TEST_F(VehicleMessagesTest, ReplicaTakesTheOwnersMessages) {
    ASSERT_TRUE(replica->isReplica);
    const int id = replica->netId;
    const qvMatrix offset = translationMatrix(0, -0.3f, -0.8f);
    EXPECT_EQ(deliver(replica, testkit::vehicleLoadMessage(id, 9000, qvVector(1, 2, 3), offset)), 1);
    EXPECT_FLOAT_EQ(replica->mass, 9000);
    EXPECT_FLOAT_EQ(replica->inertia.y, 2);
    EXPECT_FLOAT_EQ(replica->nodeFromBody.row[3].z, -0.8f);
    // The message carries one direction of the transform. The replica has to derive the inverse
    // itself, so -0.8 becomes 0.8; a stale inverse would put the model and the body apart.
    EXPECT_FLOAT_EQ(replica->bodyFromNode.row[3].z, 0.8f);

    // The first slot is sent empty and the second filled, which shows that a slot's place in the
    // list decides its index.
    EXPECT_EQ(deliver(replica, testkit::vehicleEventSlotsMessage(id, {{}, {3, qvVector(1, 2, 3), 0.5f}})), 1);
    EXPECT_EQ(replica->eventSlots[1].flag, 3);
    EXPECT_FLOAT_EQ(replica->eventSlots[1].level, 0.5f);

    EXPECT_EQ(deliver(replica, testkit::vehicleMemberMessage(id, 1, 17, true)), 1);
    EXPECT_EQ(replica->objectNumber, 17);
    EXPECT_EQ(deliver(replica, testkit::vehicleMemberMessage(id, 3, 0, false)), 1);  // nothing to change
    EXPECT_EQ(replica->objectNumber, 17);

    // The zone index 9 is cut to 3, while the wheel state 4 is taken as sent. The two lists have
    // different limits.
    EXPECT_EQ(deliver(replica, testkit::vehicleDamageStatesMessage(id, {0, 2, 0, 9}, {1, 0, 0, 4}, 0.75f)),
              1);
    EXPECT_EQ(replica->damageTable[1].index, 2);
    EXPECT_EQ(replica->damageTable[3].index, 3);  // at most the zone's maximum
    EXPECT_EQ(replica->wheelDamageState[3], 4);
    EXPECT_FLOAT_EQ(replica->netVehIn.vehicleValue, 0.75f);

    EXPECT_EQ(deliver(replica, testkit::vehicleMemberMessage(id, 99, 0, false)), 1);
    std::vector<uint8_t> unknown = testkit::vehicleMemberMessage(id, 1, 0, false);
    // Overwriting this byte makes the kind of message unknown, which gives 0. An unknown member
    // number inside a known kind, such as 99 above, still gives 1.
    unknown[4] = 42;
    EXPECT_EQ(deliver(replica, unknown), 0);
}

TEST_F(VehicleMessagesTest, WhatAPeerCannotChange) {
    const int id = replica->netId;
    const float mass = replica->mass;
    // Wrong lengths, a load that cannot be used, an object number past 999.
    std::vector<uint8_t> load = testkit::vehicleLoadMessage(id, 9000, qvVector(1, 2, 3), qvMatrix());
    // One byte too few is refused as a whole, and the states message further down is refused for
    // one byte too many, so the length has to match exactly.
    load.pop_back();
    EXPECT_EQ(deliver(replica, load), 1);
    // A NaN mass would spread through each later calculation that uses it, so the old mass must
    // stand.
    EXPECT_EQ(deliver(replica, testkit::vehicleLoadMessage(id, NAN, qvVector(1, 2, 3), qvMatrix())), 1);
    EXPECT_FLOAT_EQ(replica->mass, mass);
    // 1000 is the first number past the limit, and it is dropped rather than cut to 999.
    EXPECT_EQ(deliver(replica, testkit::vehicleMemberMessage(id, 1, 1000, true)), 1);
    EXPECT_EQ(replica->objectNumber, 0);
    std::vector<uint8_t> states = testkit::vehicleDamageStatesMessage(id, {0, 2}, {}, 0);
    states.push_back(0);
    EXPECT_EQ(deliver(replica, states), 1);
    EXPECT_EQ(replica->damageTable[1].index, 0);

    // Raw bytes into the object: never.
    std::vector<uint8_t> raw = testkit::vehicleRawMemberMessage(id, 8, std::vector<uint8_t>(64, 0xFF));
    EXPECT_EQ(deliver(replica, raw), 1);
    EXPECT_EQ(replica->objectNumber, 0);
    // The type index is checked too, because the tables are looked up by it and a stray write
    // would send those lookups elsewhere.
    EXPECT_EQ(replica->techIndex, types.smallLorry);

    // Another vehicle's id: a warning, not the end of the game.
    EXPECT_EQ(deliver(replica, testkit::vehicleMemberMessage(id + 10, 1, 5, true)), 0);
    EXPECT_EQ(replica->objectNumber, 0);

    // The owner's vehicle is not told by others.
    EXPECT_EQ(deliver(owner, testkit::vehicleMemberMessage(owner->netId, 1, 5, true)), 1);
    EXPECT_EQ(owner->objectNumber, 0);
}

// A replica takes its number and look from the owner and tells nobody: its
// owner would refuse the message. The owner tells its replicas.
TEST_F(VehicleMessagesTest, OnlyTheOwnerTellsItsNumberAndVariant) {
    // Recording has to be open before the setters run, and closed before the file is read back
    // below.
    ASSERT_TRUE(scene.world.history.openForRecording("members.tr"));
    replica->setNumber(17);
    replica->setVariant(1);
    // The owner gets an id of its own, different from the replica's, so the recorded message shows
    // which vehicle sent it.
    owner->netId = kReplicaId + 1;
    owner->setNumber(5);
    scene.world.history.closeHistory();
    EXPECT_EQ(replica->objectNumber, 17);
    const auto sent = recordedData("members.tr", movingItemChannelId);
    // One message is expected from three setter calls: the replica's two change it locally and
    // leave nothing in the recording.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], testkit::vehicleMemberMessage(owner->netId, 1, 5, true));
}

// A lorry's replica shows what the lorry's record carries.
TEST_F(VehicleState, ReplicaUnpacksTheLorrysRecord) {
    _Vehicle* lorry = fromData(types.smallLorry, translationMatrix(0, 0, 1));
    _Vehicle* copy = fromData(types.smallLorry, translationMatrix(30, 0, 1), kReplicaId);
    _NetVehIn& r = lorry->netVehIn;
    r.signal |= _NetVehIn::kSignalVip | _NetVehIn::kSignalBrake;
    r.steering = -64;
    const uint8_t compression[4] = {10, 200, 128, 0};
    // The values include both ends of the range and the middle, and differ from wheel to wheel, so
    // swapped wheels or a signed reading would show.
    for (int i = 0; i < 4; ++i) r.compression[i] = compression[i];
    r.cornerFlags[1] = r.cornerFlags[2] = 1;
    r.contactMask = 0xF;
    ASSERT_EQ(r.put(), 46);

    ASSERT_NE(copy->netVehIn.channelId, 0);
    // The bytes go in through the replica's channel, as network data does, so this also checks
    // that the vehicle registered its record there. A channel id of 0 would mean it had not.
    EXPECT_EQ(scene.world.replicas.apply(copy->netVehIn.channelId, ReplicaEntry::kData, r.packed(), 46), 1);
    const _NetVehIn& c = copy->netVehIn;
    // A negative steering value has to keep its sign through the packed form.
    EXPECT_EQ(c.steering, -64);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.compression[i], compression[i]);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c.cornerFlags[j], r.cornerFlags[j]);
    EXPECT_TRUE(c.isVip());
    EXPECT_TRUE(c.signal & _NetVehIn::kSignalBrake);
    EXPECT_EQ(c.contactMask, 0xF);
}

}  // namespace
