// _NetVehIn: the packed picture of a vehicle that other stations show and
// recordings replay: signal lamps, steering, each wheel's spin and spring
// compression, the ground contact at the four corner wheels and, for VIP
// vehicles, the instruments. The owner fills the values after its step and
// packs them with `put`; a replica unpacks what arrived with `get`.
//
// The packed form is a wire and file format (little-endian, 24 + 3n bytes,
// 34 + 3n with the instrument block, n wheels, at most 58 bytes). Its
// encodings are lossy on purpose: the spin angle keeps only 10 bits of the
// angle's two's complement, so it travels modulo about a quarter turn and
// loses its sign; the wheel shows it as a turning pattern, not a position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/math.h"

// clamp(x, a): x limited to [-a, a].
float clampSym(float x, float a);

class _NetVehIn {
public:
    static constexpr int NETVAR_SIZE = 58;
    static constexpr int kMaxWheels = 8;
    static constexpr int kCorners = 4;
    static constexpr int kFormat = 1;

    // Signal word bits.
    static constexpr int32_t kSignalVip = 1 << 0;
    static constexpr int32_t kSignalEngine = 1 << 1;
    static constexpr int32_t kSignalHeadlampMode1 = 1 << 2;
    static constexpr int32_t kSignalNight = 1 << 3;
    static constexpr int32_t kSignalHeadlampMode2 = 1 << 4;
    static constexpr int32_t kSignalBrake = 1 << 5;
    static constexpr int32_t kSignalReverse = 1 << 6;
    static constexpr int kSignalDetailShift = 7;
    static constexpr int32_t kSignalDetailMask = 7 << kSignalDetailShift;
    static constexpr int32_t kSignalExhaust = 1 << 10;
    static constexpr int32_t kSignalMine = 1 << 15;
    static constexpr int32_t kSignalTractor = 1 << 17;
    static constexpr int32_t kSignalLampExtra = 1 << 18;

    _NetVehIn();

    // Sizes the record for the vehicle's wheels (0..8): short size
    // 3 × (n + 8), full size 10 more.
    void setWheelCount(int wheels);

    // Packs the values into `buffer`; the packed length. A record that does
    // not come out at its size, or a VIP record with an engine state outside
    // 0..7, stops the program: both are faults of this station.
    int put();
    // Unpacks a received record of `received` bytes. A record of another
    // length or layout (a peer or recording of another build) is refused:
    // false, nothing changes (the replica keeps its last picture), and the
    // first refusal of this record is written to the warning log.
    bool get(const uint8_t* data, size_t received);

    const uint8_t* packed() const { return buffer; }
    bool isVip() const { return (signal & kSignalVip) != 0; }
    // The length `put` gives for the current signal word.
    int packedSize() const { return isVip() ? fullSize : shortSize; }

    int32_t format = kFormat;
    int32_t shortSize = 0;
    int32_t fullSize = 0;
    int32_t channelId = 0;
    int32_t wheelCount = 0;
    uint8_t buffer[NETVAR_SIZE] = {};

    int32_t signal = 0;
    uint8_t detailLevel = 0;
    float fireTime = 0;
    int32_t fireState = 0;
    int8_t steering = 0;                   // in 1/127 of the largest angle
    uint8_t compression[kMaxWheels] = {};  // in 1/255 of the wheel's travel
    float spinAngle[kMaxWheels] = {};
    float wheelValue[kMaxWheels] = {};
    uint8_t cornerFlags[kCorners] = {};
    float referenceHeight = -0.5f;
    qvVector cornerPoints[kCorners];
    qvVector cornerNormals[kCorners];
    uint8_t contactMask = 0;  // 4 bits
    uint8_t gearNibble = 1;   // 4 bits

    // The instrument block (VIP vehicles only).
    float I1 = 0, I2 = 0, I3 = 0, I4 = 0, I5 = 1, I6 = 0, I7 = 0;
    int32_t S1 = 0, S2 = 0, S3 = 1, S4 = 0, S5 = 0;
    int32_t engineState = 0;

    // The vehicle value that damage message 11 carries (not packed here).
    float vehicleValue = 0;

private:
    bool refuse(int parsed, int lengthField, int receivedFormat);
    bool versionWarned_ = false;
};
