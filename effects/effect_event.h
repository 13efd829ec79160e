// The effect event: the record (message 957) by which a station tells the
// other stations of a network game, and the recording, that an effect
// started, and its replay where it arrives.
//
// A record is little-endian: byte 0 the kind, bytes 1 … 3 zero padding,
// then the kind's fields (vectors as three 32-bit floats):
//   1 sparks, 2 sparks of the second switch (28): position, direction
//   3 car parts (52): position, direction, base velocity, spread speed,
//     piece count (int32), piece size
//   4 burning (32): position, direction, intensity
//   5 smoke cloud (32): position, velocity, a word the receiver ignores
//   6 steam (20): position, size
//   7, 8 reserved: taken and ignored
//   9 fire burst (28): position, velocity
//   10 explosion (16): position
// Only kinds 1, 2, 3 and 9 are sent by this program; the others are
// replayed when they arrive.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/vector.h"

inline constexpr int kEffectEventMessage = 957;

enum EffectEventKind : int {
    kEffectSparks = 1,
    kEffectSparks2 = 2,
    kEffectCarParts = 3,
    kEffectBurning = 4,
    kEffectSmokeCloud = 5,
    kEffectSteam = 6,
    kEffectReserved7 = 7,
    kEffectReserved8 = 8,
    kEffectFireBurst = 9,
    kEffectExplosion = 10,
};

// The most car parts one received record may throw.
inline constexpr int kMaxReplayedCarParts = 500;

// One record's fields; what a kind does not carry stays zero.
struct EffectEvent {
    int kind = 0;
    qvVector position;
    qvVector direction;  // the velocity for smoke clouds and fire bursts
    qvVector velocity;   // the car parts' base velocity
    float speed = 0;     // the car parts' spread speed
    int32_t count = 0;   // the car parts' piece count
    float size = 0;      // the car parts' piece size, the steam's size
    float intensity = 0;
    uint32_t word = 0;  // the smoke cloud's ignored word
};

// The record length of a kind; -1 for the reserved kinds and kinds not
// known.
int effectEventLength(int kind);

// The record of an event (empty for a kind that has no record).
std::vector<uint8_t> encodeEffectEvent(const EffectEvent& event);
// Reads a record of one of the kinds that has a layout: false when it is
// shorter than its kind's length or carries a number that is not finite.
// Bytes past the kind's length are not looked at.
bool decodeEffectEvent(const uint8_t* record, int length, EffectEvent& out);

// Whether the game wants effects announced now: while it is recorded
// (recording mode 1) or is a network game.
bool effectEventsWanted();
// Appends the event's record to the room's outgoing event packet when the
// game wants it (and there is a packet).
void announceEffect(const EffectEvent& event);

// The handler the game world offers a received message to last: 0 unless
// the message is 957 and its kind is known; otherwise the effect is
// played (nothing is sent on) and the answer is 1. A record too short for
// its kind, or with a number that is not finite, is taken and dropped;
// the car-part count is held to 0 … 500.
int replayEffectEvent(int message, const void* record, int length);
