// The vehicle's memory of its last ten seconds: a ring of 50 samples taken
// every 0.2 s of physics time, and from it the last good place, a place
// about a second old where the vehicle stood on all its wheels. The viewer
// puts the player's vehicle back there; the debug dump lists the ring.
#pragma once

#include "engine/math.h"

class qvNode;

constexpr int kHistoryRoomNameSize = 33;  // 32 characters and the terminator
constexpr int kHistoryGoodMarks = 5;

struct VehicleHistorySample {
    float time = 0;
    int frame = 0;  // the world's frame counter when the sample was taken
    qvMatrix matrix;
    qvVector groundNormal{0, 0, 1};  // the model's; unchanged without a model
    qvMatrix modelMatrix;            // the model output's matrix
    int motionMode = 0;
    qvNode* room = nullptr;
    char roomName[kHistoryRoomNameSize] = {};
    qvVector velocity;
    qvVector angularVelocity;
    float forwardSpeed = 0;  // V's y component in the body frame
};

struct VehicleHistory {
    static constexpr int kSize = 50;
    static constexpr float kInterval = 0.2f;

    // Every slot cleared (identity matrices), the clock at `time`, the
    // last good place at `matrix` in `room`.
    void reset(float time, const qvMatrix& matrix, const qvNode* room);
    // True when more than the interval has passed since the newest sample.
    bool due(float now) const { return now - lastSampleTime > interval; }
    // Moves to the next slot and stamps it with `now`; the caller fills it.
    VehicleHistorySample& advance(float now);
    // The sample k steps back (0 the newest, kSize - 1 the oldest); null
    // outside that range.
    const VehicleHistorySample* back(int k) const;
    // The good marks move one back; mark 0 becomes `good`, and after five
    // good samples in a row the last good place takes the sample five
    // samples (a second) before the newest.
    void markGood(bool good);
    void clearMarks();
    // The last good place becomes this one now.
    void takeGoodPlace(const qvMatrix& matrix, const qvNode* room);

    float interval = kInterval;
    float lastSampleTime = 0;
    int newest = 0;
    VehicleHistorySample ring[kSize];
    int goodMarks[kHistoryGoodMarks] = {};
    qvMatrix lastGoodM;
    char lastGoodRoomName[kHistoryRoomNameSize] = {};
};

// The node's name cut to fit a history name slot (empty for null).
void copyHistoryRoomName(char (&out)[kHistoryRoomNameSize], const qvNode* room);
