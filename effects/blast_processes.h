// The two chains of explosions. A burning tank trailer blows at fourteen
// points along the tank, one about every 1.5 s, and burns from twelve jets
// for 15 to 20 s; a petrol station's three pumps blow one after the other,
// about 4 s apart, starting with the one that caught fire, each leaving two
// long fires. Both report back through their callbacks (blast_notices.h).
#pragma once

#include "effects/blast_notices.h"
#include "engine/matrix.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

inline constexpr int kTankBlasts = 14;
inline constexpr int kTankJets = 12;
inline constexpr float kTankBlastInterval = 1.5f;
inline constexpr float kTankBlastJitter = 0.23f;
inline constexpr float kTankJetStart = 3.0f;
inline constexpr float kTankJetLife = 15, kTankJetLifeSpread = 5;
inline constexpr int kPumps = 3;
inline constexpr float kPumpInterval = 4.0f;
inline constexpr float kPumpJitter = 1.5f;
// A process ends this long after its last blast.
inline constexpr float kBlastAfterglow = 2.0f;
// A blast's notice comes on the fourth run after it.
inline constexpr int kBlastNoticeStage = 3;

// The tank's blast points and jets in the trailer's model frame (x across,
// y forward, z up), in blast order.
extern const qvVector kTankBlastPoints[kTankBlasts];
extern const qvVector kTankJetPoints[kTankJets];
extern const qvVector kTankJetDirections[kTankJets];
// The pumps in the station's frame.
extern const qvVector kPumpPoints[kPumps];

class BlowProcessTank : public Task {
public:
    // In the room's task manager with the blast times drawn; first run a
    // frame later.
    BlowProcessTank(NetSystemBase* room, EffectVehicle* vehicle, TankBlastCallback callback);
    ~BlowProcessTank() override;
    // Fires each blast that is due (a fireball and a bang where the point
    // is now), gives each its notice on the fourth run after it, starts the
    // jets at 3 s; ends 2 s after the last blast time, or at once when its
    // vehicle has gone.
    void run() override;

    // A model point where the trailer now stands in the world.
    qvVector worldPoint(const EffectVehicle& v, const qvVector& model) const;

    int fired[kTankBlasts] = {};
    float blastTimes[kTankBlasts] = {};
    int stages[kTankBlasts] = {};
    float jetTime = kTankJetStart;
    int jetsStarted = 0;
    float latestBlast = 0;
    float endTime = 0;
    float age = 0;
    NetSystemBase* room;
    EffectVehicle* vehicle;
    TankBlastCallback callback;
};

class BlowProcessBenzo : public Task {
public:
    // The blast order by the first pump (0: 0, 1, 2; 1: 1, then 0 and 2 in
    // random order; 2: 2, 1, 0; any other number is taken as the nearest
    // pump) and the blast times 4k ± 1.5 s; first run a frame later.
    BlowProcessBenzo(NetSystemBase* room, const qvMatrix& placement, int firstPump,
                     BenzoBlastCallback callback, void* station);
    // Each pump that is due is asked (status 2) and, when not refused,
    // blows with a fireball and a bang; each gets its status 0 on the
    // fourth run after, refused or not; ends 2 s after the last blast time.
    void run() override;

    float blastTimes[kPumps] = {};
    int fired[kPumps] = {};
    int order[kPumps] = {};
    int stages[kPumps] = {};
    float latestBlast = 0;
    float endTime = 0;
    float age = 0;
    NetSystemBase* room;
    qvMatrix placement;
    BenzoBlastCallback callback;
    void* station;
};

// The tanker explosion of `vehicle` in the current effect room; null
// without a room or a vehicle.
BlowProcessTank* startTankBlast(EffectVehicle* vehicle, TankBlastCallback callback);
// A petrol station's explosion in the current effect room, starting with
// pump `index`; null without a room.
BlowProcessBenzo* startBenzoBlast(const qvMatrix& placement, int index, BenzoBlastCallback callback,
                                  void* station);

// Makes the explosions of the spawners (`spawnBlow`) into `_Blow` tasks.
void installBlastMaker();
