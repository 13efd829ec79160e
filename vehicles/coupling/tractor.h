// _VEH_Tractor: a lorry that can couple a semitrailer at its fifth wheel.
// While they are coupled the tractor drives the pair: its run steps both
// physical models (towed or coupled, coupled_step.h) and moves both bodies
// through the world in lockstep; its vehicle interface hands damage,
// repair, load and control operations on to the semitrailer, whose own run
// then does nothing. A coupling that gets into trouble (a rejected step, a
// separation beyond 5, an impossible attitude) breaks: once the two bodies
// are more than 3 apart and their boxes no longer overlap they are
// uncoupled and keep the velocities they had when the trouble began.
#pragma once

#include "vehicles/coupling/coupled_step.h"
#include "vehicles/vehicle/vehicle.h"

class _VEH_SemiTrailer;

// The flag-word bit of a tractor that tows a semitrailer.
constexpr int kVehicleFlagTowing = 0x20000;

// Special modes of the pair's physical models: towed (the tractor's model
// alone, the semitrailer placed under the fifth wheel) and coupled (both
// models held together by coupling forces).
constexpr int kSpecialModeTowed = 1;
constexpr int kSpecialModeCoupled = 3;

class _VEH_Tractor : public _Vehicle {
public:
    _VEH_Tractor(qvNetWorld* world, _Car_V* model, int simLink, int word);
    // Uncouples the semitrailer's side first.
    ~_VEH_Tractor() override;

    int kind() const override { return 1; }

    // ---- the vehicle interface handed on to the semitrailer
    int hitFrontZones(float* amount) override;
    void hitSteering(float* amount) override;
    void hitWheelGroupA(float* amount) override;
    void hitWheelGroupsBC(float* amount) override;
    int hitChannel1(float* amount) override;
    void hitChannel0(float* amount) override;
    int hitAllZones(float* amount) override;
    float frontZonesDamage() const override;
    float steeringDamage() const override;
    float wheelGroupADamage() const override;
    float wheelGroupsBCDamage() const override;
    float channel1Damage() const override;
    float channel0Damage() const override;
    float zonesDamage() const override;
    int zoneSteps() const override;
    // `how` 2 stands the tractor on the road, anything else places it as
    // given; a coupled semitrailer is carried along under the fifth wheel.
    void place(qvNode* room, const qvMatrix& matrix, int how) override;
    int repairBy(float amount) override;
    float damageLevel() const override;
    void V_set_V(const qvVector& v) override;
    void V_set_iW(const qvVector& w) override;
    void allowFlares() override;
    void suppressFlares() override;
    void setPlayerControl(int flag) override;
    void setSpecialMode(int mode) override;
    // The tractor carries no cargo of its own: its load operations are the
    // semitrailer's (nothing, and readouts of 0, without one), and its
    // wheels take the semitrailer's saddle load after each change.
    void resetLoad() override;
    void setLoadParameters(float mass, float height, float square) override;
    void clearLoad() override;
    float payloadLimit() const override;
    float volumeLimit() const override;
    float loadMass() const override;
    float loadVolume() const override;
    int loadCargo(float* volume, float* mass) override;
    int addCargo(float* volume, float* mass) override;
    void unloadCargo(float fraction, float* volumeOut, float* massOut) override;
    float cargoMass() const override;
    // The simulation counts the pair's cargo at half the semitrailer's mass.
    int loadCargoScaled(float* volume, float* mass) override;
    int addCargoScaled(float* volume, float* mass) override;
    void unloadCargoScaled(float fraction, float* volumeOut, float* massOut) override;
    float getSpareValue() const override;

    // ---- coupling
    // The tractor's side of coupling and uncoupling (the semitrailer's side
    // is _VEH_SemiTrailer::attachToTractor / detachFromTractor).
    void attachSemiTrailerSide(_VEH_SemiTrailer* semitrailer);
    void detachSemiTrailerSide();
    // The driving controls and lamp words handed to the semitrailer.
    void copyControls();
    // The coupled semitrailer, or null; a semitrailer deleted without
    // uncoupling counts as none.
    _VEH_SemiTrailer* coupledSemiTrailer() const;

    // ---- the pair's frame (tractor_run.cpp)
    void run() override;
    // Both bodies moved through the world in lockstep; the body's own step
    // stays callable beside it.
    using _Vehicle::Move;
    void Move(int tractorFlags, int trailerFlags);

    // ---- the pair's physics (tractor_physics.cpp)
    int stepCoupled();
    int stepTowed();
    void commitCoupledStep(const qvMatrix& tractorMatrix, const qvMatrix& trailerMatrix);
    // The fifth wheel in the tractor's body frame and the kingpin in the
    // semitrailer's.
    qvVector fifthWheelPoint() const;
    qvVector kingpinPoint() const;
    // The same in the world, at the tractor's committed and the
    // semitrailer's current matrix.
    qvVector fifthWheelInWorld() const;
    qvVector kingpinInWorld() const;
    // A hit of the towed semitrailer (world impulse) pushes the tractor's
    // model through the fifth wheel at its next step. Only while the pair
    // is towed and the player does not drive: the towed step is the one
    // that takes the push.
    void pushThroughJoint(const qvVector& impulse);

    _VEH_SemiTrailer* semitr = nullptr;
    int reseatCheck = 0;
    int couplingState = kCouplingSettling;
    qvVector savedVelocity, savedAngularVelocity;
};

// The load of a semitrailer on the fifth wheel (straight down).
float saddleLoadOf(_Vehicle* semitrailer);
