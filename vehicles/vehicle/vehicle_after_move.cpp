// The step after the move: the contact bookkeeping, impact sparks, the cab
// tilt, the lamp and signal words, the contact events, the night flag, the
// body's own run, the wheel dust, the collision verdict, the lamps'
// recovery and the packed record.
#include "vehicles/vehicle/vehicle_after_move.h"

#include <algorithm>
#include <cmath>

#include "effects/weather.h"
#include "physics/hit_records.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr float kSparkGlance = 0.6f;  // |d · n| below it: the body scrapes along
constexpr float kSparkWallZ = 0.5f;   // |n.z| below it: a wall, not the ground
constexpr float kDustLeastSpeed = 1.0f;
constexpr float kDustFullSpeed = 15.0f;
constexpr float kDustLightMass = 10000.0f;
constexpr float kDustFaint = 0.1f;
constexpr double kDayStarts = 5;
constexpr double kDayEnds = 22;  // the last hour of the day
constexpr float kExhaustThrottle = 0.5f;

bool dustGround(int kind) {
    return kind == 6 || kind == 10 || kind == 11;
}

}  // namespace

bool nightAtHour(double hour) {
    const double h = std::trunc(hour);
    return !(h >= kDayStarts && h <= kDayEnds);
}

float wheelDustValue(float g, float v, float mass) {
    if (g <= kDustLeastSpeed) return 0;
    const float x = g >= kDustFullSpeed ? 1.0f : std::fabs(g - 0.7f * std::fabs(v)) / kDustFullSpeed;
    float f = std::sqrt(x) * 0.4f;
    if (mass < kDustLightMass) f *= std::sqrt(mass * 0.0001f);
    return f > kDustFaint ? f : 0.0f;
}

void _Vehicle::updateLamps() {
    // 1. The move's contacts.
    const int touched = (collisionFlags & kContact) ? 1 : 0;
    if (touched && helicopter) helicopter->setTouched();

    // 2. The front's damage look (changes go to the other stations).
    updateDamageLook();

    // 3. Sparks where the body scraped along a wall.
    if (sparkRequest) {
        const qvVector q = invM.transformPoint(sparkPoint);
        const qvVector u = V + cross(iW, q);
        const float len = length(u);
        const qvVector d = len > 0 ? u / len : qvVector();
        const qvVector& n = lastNormal;
        if (touched && !contactPartner(contactRecord) && std::fabs(dot(d, n)) < kSparkGlance &&
            std::fabs(n.z) < kSparkWallZ)
            vehicleGameLink().spawnSparks(sparkPoint, u);
        sparkRequest = 0;
        sparkPoint = qvVector();
    }

    // 4. The cab leans after the body's acceleration.
    const float dt = physicsDt();
    if (dt > 0) {
        const qvVector a = rotate((V - prevV) / dt, invM);
        const float xTarget = std::clamp(kCabTiltForwardGain * a.y, -kCabTiltLimit, kCabTiltLimit);
        const float yTarget = std::clamp(-kCabTiltLateralGain * a.x, -kCabTiltLimit, kCabTiltLimit);
        const float k = std::pow(kCabTiltBase, 10 * dt);
        cabTiltX = k * cabTiltX + (1 - k) * xTarget;
        cabTiltY = k * cabTiltY + (1 - k) * yTarget;
    }

    // 5. The record's detail level and signal bits (the night flag as it
    // stood before this frame's update).
    if (model) exhaustFlag = engineFlagReadout && model->shownThrottle > kExhaustThrottle ? 1 : 0;
    netVehIn.detailLevel = static_cast<uint8_t>(std::clamp(boxCollisionDetail, 0, 7));
    int32_t& s = netVehIn.signal;
    auto setBit = [&s](int32_t bit, bool on) { s = on ? (s | bit) : (s & ~bit); };
    setBit(_NetVehIn::kSignalVip, isVip());
    setBit(_NetVehIn::kSignalHeadlampMode1, headlampMode == 1);
    setBit(_NetVehIn::kSignalHeadlampMode2, headlampMode == 2);
    setBit(_NetVehIn::kSignalNight, nightFlag != 0);
    setBit(_NetVehIn::kSignalBrake, brakeFlag != 0);
    setBit(_NetVehIn::kSignalReverse, reversingFlag != 0);
    setBit(_NetVehIn::kSignalExhaust, exhaustFlag != 0);
    setBit(_NetVehIn::kSignalLampExtra, bit18Flag != 0);

    // 6. The flag probe, and the contact events of the player's vehicle.
    if (flags & kVehicleFlagVip) updateFlags();
    contactEvents();

    // 7. The night flag by the game's hour.
    const weatherandtime* weather = currentWeather();
    nightFlag = weather && nightAtHour(weather->hour) ? 1 : 0;

    // 8. The body's own run (it re-arms the task).
    _MovingBox::run();

    // 9. Every vehicle goes back to its last good place.
    if (vehicleSwitchWord & kSwitchReturnToGood) returnToLast();

    // 10. Dust from the wheels on loose ground.
    for (float& w : netVehIn.wheelValue) w = 0;
    if (model && vehinMode == kVehinPhysics && !modelOverturned(*model)) {
        const float f = wheelDustValue(model->groundSpeed, model->vel, mass);
        for (int i = 0; f > 0 && i < physicalWheelCount && i < MAX_W; ++i) {
            if (!modelWheelTouches(*model, i) || model->wheelOff[i]) continue;
            const SurfaceRecord ground = surfaceRecordOf(model->wheel[i].query.hitTag);
            if (ground.type == 1 && dustGround(ground.kind)) netVehIn.wheelValue[i] = f;
        }
    }

    // 11. The frame's smoke, dust, flames and steam.
    updateEffects();

    // 12. The police light bar.
    updatePoliceLights();

    // 13. The collision verdict.
    judgeCollision();

    // 14. The lamps come back a minute after a hard impact.
    if (lampFailureTime + lampFailureSpan < physicsTime()) lampsWorking = 1;

    // 15. The record for the other stations.
    netVehIn.put();
}

void _Vehicle::returnToLast() {
    _MovingBox::set_Pos(prevRoom, prevM);
    _MovingItem::set_V(prevV, "_Vehicle::returnToLast");
    _MovingItem::set_wMP(prevWMP, nullptr);
    if (helicopter) helicopter->place(prevRoom, prevM);
    if (model && vehinMode == kVehinPhysics) {
        model->set_Pos(prevRoom, prevM);
        model->set_V(prevV);
        model->set_iW(prevWMP);
    }
}
