// A vehicle's fire: smouldering or burning for at most a minute, then burnt
// out; put out by the extinguisher, a repair or the end of a tanker
// explosion, and back to no fire five seconds later. The state and its age
// travel in the vehicle's replicated record, so replicas show the fire
// exactly as long as the owner's record carries it. While the vehicle burns
// a flickering lamp hangs at the type's flame point.
#pragma once

#include <memory>

#include "engine/math.h"
#include "vehicles/vehicle/vehicle_game_link.h"

class LampNode;
class _NetVehIn;
class _Vehicle;

enum VehicleFireState {
    kFireNone = 0,
    kFireSmouldering = 1,
    kFireBurning = 2,
    kFireBurntOut = 3,
    kFirePutOut = 4,
};

// The lamp of a burning vehicle: a scene-wide point light in the room's
// background group whose colour walks the fire flicker tables, one step at
// most every tenth of a second of the room clock.
class FlameLamp {
public:
    static constexpr double kFlickerStep = 0.1;

    FlameLamp(const qvVector& point, float intensity);
    // Takes the lamp out of its group and deletes it.
    ~FlameLamp();
    FlameLamp(const FlameLamp&) = delete;
    FlameLamp& operator=(const FlameLamp&) = delete;

    // Moves the lamp and takes a flicker step; a negative intensity keeps
    // the stored one.
    void update(const qvVector& point, float intensity);

    LampNode* node() const { return node_.get(); }
    int flickerIndex() const { return flickerIndex_; }

private:
    void flicker(float intensity);

    // In the background group when there is one; the room outlives the
    // vehicles, so the lamp always leaves the group before the group goes.
    std::unique_ptr<LampNode> node_;
    float intensity_ = 0;
    double lastStep_ = 0;
    int flickerIndex_ = 0;
};

class VehicleFire {
public:
    static constexpr float kBurnSeconds = 60.0f;
    static constexpr float kPutOutSeconds = 5.0f;

    VehicleFire() { bind(nullptr); }
    // Starts afresh for the vehicle: no fire, no lamp (also a repair).
    void bind(_Vehicle* vehicle);

    int state() const;
    // Physics time at which the current state began.
    float startTime() const { return startTime_; }
    // From no fire only: smouldering; a tank trailer starts its explosion.
    void smoulder(float strength);
    // From no fire only: burning, with the flame lamp.
    void ignite();
    // From smouldering or burning: put out.
    void putOut();
    // The frame's step: the lamp follows the vehicle, a fire burns out after
    // a minute, a put-out fire is forgotten after five seconds; the record's
    // fire time is the age of the current state.
    void update();
    // The strength of smoke and flames; `size` and `spread` for the effects.
    float intensity(float* size, float* spread) const;
    // A stronger blast than any so far in this fire: an explosion at the
    // flame point, and in a solo game the vehicle's condition suffers.
    void reportBlast(int level);

    // The flame point of the type in the world.
    qvVector flamePoint() const;
    FlameLamp* lamp() const { return lamp_.get(); }

private:
    void setState(int state);
    bool tankTrailer() const;
    void startTankBlastIfTanker();

    int highestBlast_ = 0;
    float startTime_ = 0;
    float putOutTime_ = 0;
    float burntOutTime_ = 0;
    std::unique_ptr<FlameLamp> lamp_;
    _NetVehIn* net_ = nullptr;
    _Vehicle* vehicle_ = nullptr;
};

// The tanker explosion's report: for each blast point (status 0) a push from
// under the trailer; at its end (status 1) the fire is put out. Nothing for
// a vehicle that is gone or no longer burning.
int tankBlastNotify(const qvVector& point, int status, _Vehicle* vehicle);
