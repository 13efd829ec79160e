// Fireballs: the rising ball of fire and smoke of one blast. `mnBlow2` is a
// blast of the tanker explosion, in the world; `mnBlow3` a petrol pump's,
// in the station's frame, where the pieces that rise into the canopy
// (4 high over x −10 … 10, y 0 … 12) spread flat under it, and whose end
// leaves two long fires at the pump and tells the station when they die.
#pragma once

#include "effects/blast_notices.h"
#include "engine/matrix.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

inline constexpr float kFireballLife = 2.0f;
inline constexpr float kFireballSpread = 4.0f;
inline constexpr float kFireballBaseSize = 0.5f;
inline constexpr int kTankerFireballBursts = 20;
inline constexpr int kTankerFireballPieces = 15;
inline constexpr int kPumpFireballBursts = 5;
inline constexpr int kPumpFireballPieces = 5;
// The station's canopy, in its frame.
inline constexpr float kCanopyHeight = 4.0f;
inline constexpr float kCanopyLeft = -10, kCanopyRight = 10, kCanopyFront = 0, kCanopyBack = 12;

// Where the fireballs' pieces go: the explosion spawners unless a test
// watches them.
struct FireballSpawners {
    void (*burst)(const qvVector& position, const qvVector& velocity);
    void (*fire)(const qvVector& position, const qvVector& velocity, float startSize, float endSize,
                 float extra, float life, int type);
};
FireballSpawners& fireballSpawners();
// The explosion spawners again.
void resetFireballSpawners();

// A piece of a pump's fireball (station frame) moved under the canopy when
// it would rise into it within 0.75 s: the point is put at the canopy's
// height and the velocity loses its upward part. True when moved.
bool flattenUnderCanopy(qvVector& point, qvVector& velocity);

class mnBlow2 : public Task {
public:
    // Twenty explosion bursts from `position`; the task in the room's task
    // manager. The creator activates it.
    mnBlow2(NetSystemBase* room, const qvVector& position);
    // Rises at 2 a second throwing smoke, vapour and (ever rarer) fire
    // pieces; ends after 2 s.
    void run() override;

    float endTime = kFireballLife;
    float age = 0;
    NetSystemBase* room;
    qvVector position;
    qvVector velocity;
    qvVector startPosition;
    float spreadSize = kFireballSpread;
    float baseSize = kFireballBaseSize;

protected:
    mnBlow2(NetSystemBase* room, const qvVector& position, const char* name, int pieces);
    // The pieces of one run; the pump's fireball moves them into the
    // station.
    virtual void throwPiece(qvVector point, qvVector velocity);
    virtual void throwSmoke(const qvVector& drift);
    virtual void finish() {}

private:
    int pieces_;
};

class mnBlow3 : public mnBlow2 {
public:
    // Five bursts from the placement applied to `localPosition`. The
    // creator fills the callback, the station and the pump.
    mnBlow3(NetSystemBase* room, const qvMatrix& placement, const qvVector& localPosition);

    qvMatrix placement;
    BenzoBlastCallback callback = nullptr;
    void* station = nullptr;
    int pump = 0;

protected:
    void throwPiece(qvVector point, qvVector velocity) override;
    void throwSmoke(const qvVector& drift) override;
    // Two long fires at the pump (60–90 s with flames, 30–45 s of smoke)
    // and the pump's notice for the longer one.
    void finish() override;
};
