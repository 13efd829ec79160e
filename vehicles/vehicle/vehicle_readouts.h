// What a driven vehicle shows of its model: the readouts the cab's gauges
// and the vehicle sounds read (speed, engine, controls, gear, fuel, damage
// lamps), the tyre noise on the ground, and how both travel in the vehicle's
// replicated record so that a replica shows what its owner shows.
//
// The record carries them in its instrument fields: I1 speed, I2 engine
// speed, I3 throttle in percent, I4 brake, I5 fuel, I6 tyre noise, I7 its
// pitch; S1 gear-box damage, S2 steering damage, S3 lamps working, S5 the
// player's control; the gear in the nibble beside the contact mask.
#pragma once

#include "physics/car_tech.h"

class _Car_V;
class _NetVehIn;

struct VehicleReadouts {
    float speed = 0;
    float engineSpeed = 0;
    float engineSpeedDial = 0;  // what the tachometer shows; a replica gets engineSpeed
    float throttle = 0;         // 0..1
    float brake = 0;            // 0..1
    float fuel = 1;             // the fuel system's state, 0 empty .. 1 full
    int gear = 1;
    int engineState = 0;
    int gearBoxDamage = 0;
    int steeringDamage = 0;
    int lampsWorking = 1;
    int playerControl = 0;
};

// The readouts of the model's last step; the lamps-working flag is the
// vehicle's own and is left as it is.
void readoutsFromModel(const _Car_V& model, VehicleReadouts& out);
// Into the record's instrument fields, and back.
void packReadouts(const VehicleReadouts& r, float tyreNoise, float tyrePitch, _NetVehIn& record);
void unpackReadouts(const _NetVehIn& record, VehicleReadouts& r, float& tyreNoise, float& tyrePitch);

// The instrument block (the words the cab view reads): built with word 4
// the engine speed of the type's maximum power, 7 the fuel and 16 the lamps
// flag set; a replica's step fills it from what arrived.
constexpr int kInstrumentWords = 20;
constexpr int kInstrumentSpeed = 0;
constexpr int kInstrumentEngineSpeed = 1;
constexpr int kInstrumentThrottle = 2;
constexpr int kInstrumentBrake = 3;
constexpr int kInstrumentTachWord = 4;  // the type's engine speed at maximum power
constexpr int kInstrumentGear = 5;
constexpr int kInstrumentEngineState = 6;
constexpr int kInstrumentFuel = 7;
constexpr int kInstrumentTyreNoise = 8;
constexpr int kInstrumentTyrePitch = 9;
constexpr int kInstrumentGearBoxDamage = 10;
constexpr int kInstrumentSteeringDamage = 11;
constexpr int kInstrumentPlayerControl = 12;
constexpr int kInstrumentLampsWorking = 16;
void initInstruments(float block[kInstrumentWords]);
void fillInstruments(const VehicleReadouts& r, float tyreNoise, float tyrePitch,
                     float block[kInstrumentWords]);

// ---- tyre noise on the ground

// One physical wheel as the noise sees it: `sliding` (the first slip flag)
// and `spinning` (the second) count only for a wheel that is on, touches
// the ground and stands on a road surface record (class 1).
struct TyreNoiseWheel {
    bool counts = false;
    bool sliding = false;
    bool spinning = false;
    float slipAngle = 0;
    int groundKind = 0;
};
struct TyreNoise {
    bool written = false;  // false: no wheel made noise, the values stay 0
    float level = 0;       // 0..1
    float pitch = 0;       // 0.7 on soft ground, 1.0 on hard
};
// `groundSpeed` is the model's speed in the ground plane, `forwardSpeed`
// its signed speed along the heading.
TyreNoise tyreNoiseOf(const TyreNoiseWheel* wheels, int count, float groundSpeed, float forwardSpeed);
// The wheels of the model's last step (at most the tech's wheel slots).
int tyreNoiseWheels(const _Car_V& model, int physicalWheels, TyreNoiseWheel out[kTechWheelSlots]);
