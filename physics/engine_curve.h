// The engine and drive line of a vehicle type as pure functions of its tech
// record: torque curve, engine drag, force at the wheels, road resistance,
// top speeds per gear, the economy cruise and the fuel figures.
#pragma once

#include "physics/car_tech.h"

float rollingFactor(float v, float k);
float engineDragCurve(float t, float k1, float k2, float pedal);
// Full-throttle torque at engine speed t (rev/s), peaking at c/d at wm.
float torqueCurve(float t, float wm, float c, float d);
float throttleBlend(float full, float drag, float throttle);
float wheelForce(const _Car_V_STR& rec, float torque, int gear);
float roadResistance(const _Car_V_STR& rec, float v, float mass);

// The highest speed the engine holds in gear n (0 when the gear cannot pull
// at 60 % of the maximum-power engine speed), with the engine speed there.
float maxSpeedInGear(const _Car_V_STR& rec, int gear, float mass, float* tach);
// The best of `maxSpeedInGear` over the forward gears up to the highest
// usable one; ties keep the lower gear.
float topSpeed(const _Car_V_STR& rec, float mass, int* gear, float* tach);
// The cruising speed at maximum-power engine speed in the highest gear that
// holds it; *gear in: the highest usable gear index, out: the gear found.
float economyGear(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* throttle);
// Fuel use per km at top speed and at the economy cruise (0 when no gear
// qualifies); the gear outs are gear numbers (index - 1).
float topSpeedFuel(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* speed, float* range);
float cruiseFuel(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* speed, float* range,
                 float* throttle);
