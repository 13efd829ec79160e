// The tanker and petrol-station explosions.
#include "effects/blast_processes.h"

#include <algorithm>

#include "effects/blast_sound.h"
#include "effects/effect_random.h"
#include "effects/effect_vehicle.h"
#include "effects/fire_tasks.h"
#include "effects/fireballs.h"
#include "effects/room_effects.h"
#include "effects/spawners.h"

// Runs the two kinds of explosion as tasks that reactivate themselves until their end time. The
// constructors draw jittered blast times; run adds the frame step to age, fires each blast once
// when its time has passed, and uses later runs to count up to the status 0 notice. The tanker
// places its blasts through its vehicle's current matrices, so it needs a live vehicle on every
// run, while the station works from a placement matrix given at the start and asks its callback
// before each pump.
const qvVector kTankBlastPoints[kTankBlasts] = {
    {-1.0f, -9.0f, 1.7f},  {1.0f, -8.0f, 2.0f},  {1.45f, -6.6f, 1.3f},  {-1.45f, -3.5f, 1.3f},
    {1.45f, -3.1f, 1.3f},  {-1.45f, 0.0f, 1.3f}, {0.0f, -2.2f, 3.0f},   {1.45f, 0.0f, 1.3f},
    {-1.45f, -1.0f, 1.3f}, {0.0f, 1.8f, 3.0f},   {-1.45f, -3.0f, 1.3f}, {1.45f, -5.0f, 1.3f},
    {-1.45f, -6.0f, 1.3f}, {-1.0f, -8.0f, 1.4f},
};

const qvVector kTankJetPoints[kTankJets] = {
    {-1.45f, -6.6f, 1.0f}, {-1.45f, -6.1f, 1.0f}, {-1.45f, -5.6f, 1.0f}, {-1.45f, -5.1f, 1.0f},
    {-1.45f, -4.6f, 1.0f}, {0.0f, 1.8f, 3.0f},    {1.45f, -6.6f, 1.0f},  {1.45f, -6.1f, 1.0f},
    {1.45f, -5.6f, 1.0f},  {1.45f, -5.1f, 1.0f},  {1.45f, -4.6f, 1.0f},  {0.0f, -2.2f, 3.0f},
};

// Entry j belongs to kTankJetPoints[j], so both tables must keep the same order: points at x =
// -1.45 have a direction with x = -1, those at 1.45 have x = 1, and the two at x = 0 go along z
// only.
const qvVector kTankJetDirections[kTankJets] = {
    {-1, 0, 4}, {-1, 0, 4}, {-1, 0, 4}, {-1, 0, 4}, {-1, 0, 4}, {0, 0, 5},
    {1, 0, 4},  {1, 0, 4},  {1, 0, 4},  {1, 0, 4},  {1, 0, 4},  {0, 0, 5},
};

const qvVector kPumpPoints[kPumps] = {{-9, 1, 1}, {0, 1, 1}, {8, 1, 1}};

namespace {

constexpr const char* kTankSounds[2] = {"blowgazstation0Sound", "blowgazstation1Sound"};
constexpr const char* kPumpSounds[2] = {"blowgazstation3Sound", "blowgazstation2Sound"};

float blastFrameStep(const NetSystemBase* room) {
    return room ? static_cast<float>(room->frameStep) : 0.0f;
}

// The second of two names when r > 0.5.
const char* pickSound(const char* const (&names)[2]) {
    return names[unitDraw() > 0.5f ? 1 : 0];
}

void makeBlow(NetSystemBase* room, const qvVector& position) {
    if (!room) return;
    auto* blow = new _Blow(room, position);
    blow->activateDirect(1);
}

}  // namespace

// ---- the tanker --------------------------------------------------------------------------

BlowProcessTank::BlowProcessTank(NetSystemBase* r, EffectVehicle* v, TankBlastCallback cb)
    : Task(0, "BlowProcessTank"), room(r), vehicle(v), callback(cb) {
    if (room) room->taskManager().add(this);
    for (int i = 0; i < kTankBlasts; ++i) {
        // Two separate statements fix which draw is r1; inside one expression C++ would leave the
        // order open. With r1 = 0.75 and r2 = 0.25 the blast comes half a kTankBlastJitter early.
        const float r1 = unitDraw();
        const float r2 = unitDraw();
        blastTimes[i] = kTankBlastInterval * static_cast<float>(i) + kTankBlastJitter * (r2 - r1);
        // Jitter can let a lower index blast last, so the end time rests on the maximum and not on
        // the last entry.
        latestBlast = std::max(latestBlast, blastTimes[i]);
    }
    endTime = latestBlast + kBlastAfterglow;
    watchBlastVehicle(&vehicle);
    if (room) activate(1);
}

BlowProcessTank::~BlowProcessTank() {
    unwatchBlastVehicle(&vehicle);
}

// The offset frame is applied first and the body matrix second; the blasts follow a moving vehicle
// because both are read anew for each point.
qvVector BlowProcessTank::worldPoint(const EffectVehicle& v, const qvVector& model) const {
    return v.bodyMatrix().transformPoint(v.modelOffsetFrame().transformPoint(model));
}

void BlowProcessTank::run() {
    EffectVehicle* v = liveBlastVehicle(&vehicle);
    if (!v) {
        releaseLater(1);
        return;
    }
    age += blastFrameStep(room);
    for (int i = 0; i < kTankBlasts; ++i) {
        if (!(age > blastTimes[i])) continue;
        if (!fired[i]) {
            fired[i] = 1;
            const qvVector at = worldPoint(*v, kTankBlastPoints[i]);
            (new mnBlow2(room, at))->activateDirect(1);
            playBlastSound(room, pickSound(kTankSounds), at);
            continue;
        }
        // The firing run skips this part through continue, so counting starts one run later: from
        // 0, a notice stage of 3 would be met on the fourth run after firing. The equality test,
        // with the increment below, keeps the notice to one call per blast.
        if (stages[i] == kBlastNoticeStage && callback) {
            callback(kTankBlastPoints[i], kBlastTookEffect, v);
            // The callback may have let the vehicle go.
            v = liveBlastVehicle(&vehicle);
            // Leaving at once matters, since the remaining blasts and the jets would use v for
            // their points.
            if (!v) {
                releaseLater(1);
                return;
            }
        }
        ++stages[i];
    }
    if (age > jetTime && !jetsStarted) {
        jetsStarted = 1;
        float longest = 0;
        for (int j = 0; j < kTankJets; ++j) {
            const float life = kTankJetLife + kTankJetLifeSpread * unitDraw();
            longest = std::max(longest, life);
            startFire(room, worldPoint(*v, kTankJetPoints[j]), kTankJetDirections[j], life);
        }
        // The longest of the drawn lives is passed on, so status 1 comes once for all the jets
        // together. The notice adds itself to the room's task manager and does not depend on this
        // process still running.
        new TankNotify(room, callback, v, longest);
    }
    if (age > endTime)
        releaseLater(1);
    else
        activate(1);
}

// ---- the petrol station ------------------------------------------------------------------

BlowProcessBenzo::BlowProcessBenzo(NetSystemBase* r, const qvMatrix& m, int firstPump, BenzoBlastCallback cb,
                                   void* s)
    : Task(0, "BlowProcessBenzo"), room(r), placement(m), callback(cb), station(s) {
    if (room) room->taskManager().add(this);
    // An index outside the range is pulled to the nearest end: 5 becomes 2 and gives the order 2,
    // 1, 0. From an end pump the blasts run along the row; from the middle one a draw picks which
    // neighbour follows.
    switch (std::clamp(firstPump, 0, kPumps - 1)) {
        case 0:
            order[0] = 0, order[1] = 1, order[2] = 2;
            break;
        case 1: {
            const bool zeroSecond = unitDraw() > 0.5f;
            order[0] = 1;
            order[1] = zeroSecond ? 0 : 2;
            order[2] = zeroSecond ? 2 : 0;
            break;
        }
        default:
            order[0] = 2, order[1] = 1, order[2] = 0;
            break;
    }
    for (int k = 0; k < kPumps; ++k) {
        const float r1 = unitDraw();
        const float r2 = unitDraw();
        blastTimes[k] = kPumpJitter * (r2 - r1) + kPumpInterval * static_cast<float>(k);
        latestBlast = std::max(latestBlast, blastTimes[k]);
    }
    endTime = latestBlast + kBlastAfterglow;
    if (room) activate(1);
}

void BlowProcessBenzo::run() {
    age += blastFrameStep(room);
    for (int k = 0; k < kPumps; ++k) {
        if (!(age > blastTimes[k])) continue;
        const int pump = order[k];
        if (!fired[k]) {
            // Marked before the callback is asked, so a refusal is final and the pump is not asked
            // again on the next run. Without a callback no ball is made at all.
            fired[k] = 1;
            if (callback && callback(pump, kPumpAboutToBlow, station) == 0) {
                auto* ball = new mnBlow3(room, placement, kPumpPoints[pump]);
                // These fields are filled in before activateDirect so that the ball has its
                // callback, station and pump number once it is active.
                ball->callback = callback;
                ball->station = station;
                ball->pump = pump;
                ball->activateDirect(1);
                playBlastSound(room, pickSound(kPumpSounds), placement.transformPoint(kPumpPoints[pump]));
            }
            continue;
        }
        if (stages[k] == kBlastNoticeStage && callback) callback(pump, kBlastTookEffect, station);
        ++stages[k];
    }
    if (age > endTime)
        releaseLater(1);
    else
        activate(1);
}

// ---- starters ----------------------------------------------------------------------------

BlowProcessTank* startTankBlast(EffectVehicle* vehicle, TankBlastCallback callback) {
    // The process is bound to the room that is current now and keeps it. The caller gets null when
    // there is no room or no vehicle; otherwise the task releases itself when done, so the pointer
    // must not be deleted by the caller.
    NetSystemBase* room = roomEffects().room;
    if (!room || !vehicle) return nullptr;
    return new BlowProcessTank(room, vehicle, callback);
}

BlowProcessBenzo* startBenzoBlast(const qvMatrix& placement, int index, BenzoBlastCallback callback,
                                  void* station) {
    NetSystemBase* room = roomEffects().room;
    if (!room) return nullptr;
    return new BlowProcessBenzo(room, placement, index, callback, station);
}

void installBlastMaker() {
    installBlowMaker(&makeBlow);
}
