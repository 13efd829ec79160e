// _Traffic_Light: the light that starts the player's run. After a restart
// it waits 2 s, goes dark, beeps three times and turns green with a final
// tone; until green it holds the player's truck, and at green it tells the
// game the run has begun. The station that decides (a game alone or the
// network host) runs the countdown; every other station receives what the
// light shows through a 4-byte replicated channel and shows the same.
// Nothing to do with the road crossings' lights (traffic_lights.h).
//
// Time line after a restart at T on the deciding station: red until T + 2,
// dark, beeps from T + 2⅔, 3⅔ and 4⅔ (a third of a second each), green with
// the tone at the first frame after T + 5.5, and at the first frame after
// T + 10.5 the light finishes (green stays lit) and its task stops.
#pragma once

#include <cstdint>

#include "engine/task_manager.h"

class qvNetWorld;
class qvNode;
class ReplicaEntry;
class SoundSource;

// What the light shows (the replicated value).
constexpr int32_t kStartLightFinished = -1;
constexpr int32_t kStartLightDark = 0;
constexpr int32_t kStartLightRed = 1;
constexpr int32_t kStartLightBeep = 2;
constexpr int32_t kStartLightGreen = 3;

constexpr int kStartLightPriority = 100;
constexpr const char* kStartLightKind = "Traffic_Light";

// The creation record another station builds the light's copy from: the
// world-object record with the kind name and the net id, every other byte 0.
void encodeStartLightRecord(int32_t netId, uint8_t out[250]);

class _Traffic_Light : public Task {
public:
    // The deciding station's light: its state goes out on a channel of a
    // new net id, and the creation record is sent (and recorded).
    explicit _Traffic_Light(qvNetWorld* world);
    // Another station's light, its state received on the channel `netId`.
    _Traffic_Light(qvNetWorld* world, int32_t netId);
    ~_Traffic_Light() override;
    _Traffic_Light(const _Traffic_Light&) = delete;
    _Traffic_Light& operator=(const _Traffic_Light&) = delete;

    // Master flag, lamps and sound looked up, the countdown at its start
    // values; the player's truck held while the viewer's start-light flag
    // is set (released otherwise); red.
    void init();
    // A new countdown from now. A light that finished shows red again, so
    // the countdown runs once more.
    void restart();
    void run() override;
    // Lamp slot i shows its lit child when v = i + 1: 1 red, 3 green, other
    // values dark.
    void setLamps(int v);

    int32_t master = 0;
    int32_t state = kStartLightRed;
    int32_t tonePlayed = 0;
    qvNode* lamps[3] = {};
    float countdownStart = 0;
    float beepStart = 0;
    float greenTime = 0;
    float greenEnd = 0;
    int32_t phase = 0;
    SoundSource* alarm = nullptr;
    int32_t ownRoom = 0;
    int32_t netId = 0;

protected:
    // The alarm kept playing for this frame, and played once.
    virtual void loopAlarm();
    virtual void playAlarmOnce();

private:
    void advanceCountdown(float now);
    void releasePlayerTruck();

    qvNetWorld* world_ = nullptr;
    ReplicaEntry* channel_ = nullptr;
};

// Phases of the deciding station's countdown.
constexpr int32_t kStartLightWaiting = 0;
constexpr int32_t kStartLightBeeping = 2;
constexpr int32_t kStartLightGreenPhase = 3;
constexpr int32_t kStartLightDone = 4;
