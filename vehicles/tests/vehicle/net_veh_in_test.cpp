// The vehicle's replicated record: sizes, encodings and refusals.
#include "vehicles/vehicle/net_veh_in.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// put() writes the record into its own buffer and returns the length in bytes. The copy lets a
// test alter bytes and keep them after the record changes.
std::vector<uint8_t> packed(_NetVehIn& rec) {
    const int n = rec.put();
    return std::vector<uint8_t>(rec.packed(), rec.packed() + n);
}

// The sizes follow 24 + 3 × wheels, with 10 more for a vip record: 24 + 12 = 36 for four wheels,
// 24 + 24 + 10 = 58 for eight.
TEST(NetVehIn, RecordSizesFollowTheWheelCount) {
    struct Case {
        int wheels;
        bool vip;
        int size;
    };
    for (const Case& c : {Case{4, false, 36}, Case{4, true, 46}, Case{8, false, 48}, Case{8, true, 58}}) {
        _NetVehIn rec;
        rec.setWheelCount(c.wheels);
        if (c.vip) rec.signal |= _NetVehIn::kSignalVip;
        EXPECT_EQ(rec.put(), c.size) << c.wheels << " wheels, vip " << c.vip;
        // The record opens with its own length, low byte first; get() checks it.
        EXPECT_EQ(rec.packed()[0] | (rec.packed()[1] << 8), c.size);
        EXPECT_EQ(rec.packed()[2], 1);
    }
}

TEST(NetVehIn, SpinTravelsModuloAQuarterTurn) {
    _NetVehIn rec;
    rec.setWheelCount(4);
    rec.spinAngle[0] = -0.1f;
    rec.spinAngle[1] = 0.1f;
    rec.wheelValue[2] = 0.35f;
    std::vector<uint8_t> bytes = packed(rec);
    // Each wheel has three bytes from byte 11 on, so wheel 2 starts at 11 + 2 × 3 = 17. The low
    // ten bits of its word are the spin.
    const int word0 = bytes[11] | (bytes[12] << 8);
    EXPECT_EQ(word0 & 0x3FF, 959);
    const int word2 = bytes[17] | (bytes[18] << 8);
    // The three bits above the spin hold the wheel value: 0.35 is stored as 3 and comes back as
    // 3/7, about 0.43.
    EXPECT_EQ((word2 >> 10) & 7, 3);

    _NetVehIn replica;
    replica.setWheelCount(4);
    ASSERT_TRUE(replica.get(bytes.data(), bytes.size()));
    // −0.1 and −0.1 + π/2 = 1.4708 are the same angle here. The ten bits give steps of about
    // 0.0015, hence the small difference.
    EXPECT_NEAR(replica.spinAngle[0], 1.4718f, 1e-4);
    EXPECT_NEAR(replica.spinAngle[1], 0.1f, 2e-3);
    EXPECT_FLOAT_EQ(replica.wheelValue[2], 3.0f / 7.0f);
}

TEST(NetVehIn, CornerDepthBelowTheReference) {
    _NetVehIn rec;
    rec.setWheelCount(4);
    rec.referenceHeight = 0;
    rec.cornerPoints[0].z = -0.5f;
    rec.cornerPoints[1].z = 0.25f;  // above the reference
    rec.cornerNormals[2] = qvVector(0.5f, -2.0f, 0);
    rec.cornerFlags[3] = 1;
    rec.contactMask = 0x5;
    rec.gearNibble = 9;
    std::vector<uint8_t> bytes = packed(rec);
    EXPECT_EQ(bytes[22], 1 << 3);
    // Depth is counted downwards from the reference height in steps of about 0.0123: 0.5 becomes
    // 40 whole steps and reads back as 0.4928. A corner above the reference is stored as 0 and
    // comes back at the reference itself.
    EXPECT_EQ(bytes[23], 40);
    EXPECT_EQ(bytes[24], 0);
    // The last byte shares its halves: gear 9 in the upper four bits, contact mask 5 in the lower
    // four.
    EXPECT_EQ(bytes[35], 0x95);

    _NetVehIn replica;
    replica.setWheelCount(4);
    // Only depths travel, so the replica needs the same reference height before get() to rebuild
    // the corners.
    replica.referenceHeight = 0;
    ASSERT_TRUE(replica.get(bytes.data(), bytes.size()));
    EXPECT_NEAR(replica.cornerPoints[0].z, -0.4928f, 1e-4);
    EXPECT_FLOAT_EQ(replica.cornerPoints[1].z, 0);
    // Normals travel in steps of 1/127, cut down to whole steps: 0.5 × 127 = 63.5 becomes 63.
    // Components beyond ±1 are limited, so −2 arrives as −1.
    EXPECT_NEAR(replica.cornerNormals[2].x, 63.0f / 127.0f, 1e-6);
    EXPECT_FLOAT_EQ(replica.cornerNormals[2].y, -1.0f);
    EXPECT_EQ(replica.cornerFlags[3], 1);
    EXPECT_EQ(replica.contactMask, 5);
    EXPECT_EQ(replica.gearNibble, 9);
}

TEST(NetVehIn, InstrumentsOfAVipVehicleRoundTrip) {
    _NetVehIn rec;
    rec.setWheelCount(8);
    rec.signal = _NetVehIn::kSignalVip | _NetVehIn::kSignalBrake;
    rec.detailLevel = 12;  // clamped to 7
    rec.fireState = 2;
    rec.fireTime = 13;
    rec.steering = -40;
    rec.compression[7] = 200;
    rec.I1 = 50;
    rec.I2 = 12345;
    rec.I3 = 150;
    rec.I4 = 0.5f;
    rec.I5 = 0.2f;
    rec.I6 = -3;
    rec.I7 = 1;
    rec.S1 = 5;
    rec.S3 = 0;
    rec.S4 = 2;
    rec.S5 = 1;
    rec.engineState = 6;
    std::vector<uint8_t> bytes = packed(rec);
    ASSERT_EQ(bytes.size(), 58u);

    _NetVehIn replica;
    replica.setWheelCount(8);
    ASSERT_TRUE(replica.get(bytes.data(), bytes.size()));
    EXPECT_TRUE(replica.isVip());
    EXPECT_EQ(replica.detailLevel, 7);
    EXPECT_EQ(replica.fireState, 2);
    // Fire time travels in steps of 4, and 13 holds three whole ones.
    EXPECT_FLOAT_EQ(replica.fireTime, 12);
    EXPECT_EQ(replica.steering, -40);
    EXPECT_EQ(replica.compression[7], 200);
    EXPECT_NEAR(replica.I1, 50, 0.4);
    // I2 keeps whole hundreds only, so 12345 loses its last 45.
    EXPECT_FLOAT_EQ(replica.I2, 12300);
    // I3 is limited to 100, whatever larger value the sender holds.
    EXPECT_NEAR(replica.I3, 100, 1e-4);
    EXPECT_NEAR(replica.I4, 0.5f, 0.005);
    EXPECT_NEAR(replica.I5, 0.2f, 0.005);
    EXPECT_FLOAT_EQ(replica.I6, 1.0f / 255.0f);  // -255 keeps only its low byte
    EXPECT_FLOAT_EQ(replica.I7, 1);
    EXPECT_EQ(replica.S1, 1);
    EXPECT_EQ(replica.S2, 0);
    EXPECT_EQ(replica.S3, 0);
    EXPECT_EQ(replica.S4, 2);
    EXPECT_EQ(replica.S5, 1);
    EXPECT_EQ(replica.engineState, 6);
}

TEST(NetVehIn, EngineStateIsCheckedOnlyInVipRecords) {
    _NetVehIn plain;
    plain.setWheelCount(4);
    plain.engineState = 8;
    EXPECT_EQ(plain.put(), 36);

    _NetVehIn vip;
    vip.setWheelCount(4);
    vip.signal = _NetVehIn::kSignalVip;
    vip.engineState = 8;
    // put() ends the process for this state, so the check runs it in a child process and looks for
    // exit code 1.
    EXPECT_EXIT(vip.put(), testing::ExitedWithCode(1), "");
}

TEST(NetVehIn, RecordsThatDoNotFitAreRefusedAndChangeNothing) {
    _NetVehIn sender;
    sender.setWheelCount(4);
    sender.steering = 90;
    std::vector<uint8_t> good = packed(sender);

    _NetVehIn replica;
    replica.setWheelCount(4);
    replica.steering = 7;

    std::vector<uint8_t> lengthPlus = good;
    // Byte 0 is the low byte of the length 36. A length one too large or one too small is refused,
    // although the data itself is complete.
    lengthPlus[0] = 37;
    std::vector<uint8_t> lengthMinus = good;
    lengthMinus[0] = 35;
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> vipBitWithoutBlock = good;
    // With the vip bit set a four-wheel record needs 46 bytes, but only 36 are there.
    vipBitWithoutBlock[4] |= 1;
    for (const std::vector<uint8_t>* bad : {&lengthPlus, &lengthMinus, &cut, &vipBitWithoutBlock}) {
        EXPECT_FALSE(replica.get(bad->data(), bad->size()));
        // The 7 set beforehand must survive: a record is checked before anything of it is taken
        // over.
        EXPECT_EQ(replica.steering, 7);
    }
    EXPECT_FALSE(replica.get(nullptr, 0));

    _NetVehIn sixWheels;  // another wheel count: another length
    sixWheels.setWheelCount(6);
    // Six wheels expect 24 + 18 = 42 bytes, so a four-wheel record of 36 does not fit.
    EXPECT_FALSE(sixWheels.get(good.data(), good.size()));

    EXPECT_TRUE(replica.get(good.data(), good.size()));
    EXPECT_EQ(replica.steering, 90);
}

TEST(NetVehIn, UnknownFireStatesReadAsNoFire) {
    _NetVehIn sender;
    sender.setWheelCount(4);
    std::vector<uint8_t> bytes = packed(sender);
    _NetVehIn replica;
    replica.setWheelCount(4);
    for (int state = 0; state < 8; ++state) {
        // The state sits in the low three bits and the time above it, here 3 steps of 4, which
        // gives 12.
        bytes[8] = static_cast<uint8_t>(state | (3 << 3));
        ASSERT_TRUE(replica.get(bytes.data(), bytes.size()));
        // States 0 to 4 are kept and 5 to 7 become 0, while the time is still read. put() applies
        // the same rule when it writes, as the 6 below shows.
        EXPECT_EQ(replica.fireState, state < 5 ? state : 0);
        EXPECT_FLOAT_EQ(replica.fireTime, 12);
    }
    sender.fireState = 6;
    bytes = packed(sender);
    EXPECT_EQ(bytes[8] & 7, 0);
}

}  // namespace
