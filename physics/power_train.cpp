// The power train of the physical vehicle: pedals into throttle and brake,
// the engine's states, the engine speed through its filter, automatic and
// manual gear changes, fuel, and the drive force at the wheels.
//
// Gear indices: 0 reverse, 1 neutral, 2 first forward gear, 3 second...
// Gear request codes: ±1 one gear up or down, 20 + n gear index n (20
// reverse, 21 neutral, 22 first), 100 drive (first gear from reverse or
// neutral). A change keeps the box in neutral for its duration; the engine
// speed runs from its value at the start toward the maximum-power speed.
#include <cmath>

#include "physics/car_settings.h"
#include "physics/car_v.h"
#include "physics/engine_curve.h"
#include "physics/physics_clock.h"

namespace {

constexpr int kReverse = 0;
constexpr int kNeutral = 1;
constexpr int kFirst = 2;
constexpr int kRequestBase = 20;  // request 20 + n: gear index n
constexpr int kRequestReverse = 20;
constexpr int kRequestNeutral = 21;
constexpr int kRequestFirst = 22;
constexpr int kRequestDrive = 100;

constexpr float kHoldAfterCreation = 0.6f;  // seconds a new vehicle stays in neutral
constexpr float kIdleThrottle = 0.05f;
constexpr float kCreepSpeed = 1.3888888f;  // 5 km/h
constexpr float kInvTwoPi = 0.159154943f;
constexpr float kMinTachShare = 0.05f;  // lowest engine speed, share of tachMax
constexpr float kTractionShare = 0.9f;  // the traction limiter's largest throttle
constexpr float kStartDelay = 0.6f;     // the player's starter turns this long
constexpr float kRunBeforeStop = 2.4f;  // a stop request waits for this much running
constexpr float kStopDuration = 2.98f;

float clampToUnit(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

bool validGear(int g) {
    return g >= 0 && g < kTechGearCount;
}

}  // namespace

// Engine speed in turns per second that the road speed would force in gear g: wheel radians per
// second times the ratio, divided by 2 pi. At 10 m/s with radius 0.5 and ratio 10 that is about
// 31.8. Neutral, an invalid gear or no driving wheel on the ground give 0; otherwise the result is
// held at 5% of tachMax or more.
float _Car_V::wheelTach(int g) const {
    if (g == kNeutral || !validGear(g)) return 0.0f;
    int touching = 0;
    for (int i = 0; i < NUM_W && i < MAX_W; ++i)
        if (T.driving[i] && !wheelOff[i]) ++touching;
    if (touching == 0 || T.rwheel == 0.0f) return 0.0f;
    const float rate = vel / T.rwheel * T.ratio[g] * kInvTwoPi;
    const float least = kMinTachShare * T.tachMax;
    return rate > least ? rate : least;
}

// Picks a target engine speed from the wheel-side speed w and the throttle, then feeds it to the
// filter whose value becomes T.tach. make_inner calls this before it sets the new throttle, so the
// throttle seen here is the one left from before.
void _Car_V::correct_tach(float w) {
    const float throttle = cmd.throttle;
    const float tachMax = T.tachMax;
    int drivers = 0, off = 0, spinning = 0;
    for (int i = 0; i < NUM_W && i < MAX_W; ++i) {
        if (!T.driving[i]) continue;
        ++drivers;
        if (wheelOff[i]) ++off;
        if (wheelSpin[i]) ++spinning;
    }
    float b;
    // With no driving wheels at all both counts equal zero, so that case revs freely as well.
    if (T.gear == kNeutral || off == drivers || spinning == drivers) {
        b = 3.0f * throttle * tachMax;  // the engine revs freely
    } else if (w >= 0.0f) {
        if (w < 0.5f * tachMax) {
            // At low wheel speed the clutch slips: blend toward the throttle.
            const float h = 2.0f * w / tachMax;
            // h grows from 0 at standstill to 1 at half of tachMax, where the result meets the
            // locked case without a jump. With tachMax 40, w 10 and throttle 0.5, h is 0.5 and the
            // target is 5 + 20 = 25.
            b = h * w + 2.0f * (1.0f - h) * throttle * tachMax;
        } else {
            b = w;
        }
    } else {
        b = 3.0f * throttle * tachMax;
    }
    if (b < kMinTachShare * tachMax) b = kMinTachShare * tachMax;
    filterEngineTach.addval(b, "correct_tach:filterEngineTach");
    T.tach = filterEngineTach.value();
}

float _Car_V::fullTorque(float t) const {
    return torqueCurve(t, T.tachMax, tech[TS_ENGINE].value(), tech[TS_FUEL_ECONOMY].value());
}

// Negative for a turning engine and proportional to its speed. The square root makes a light brake
// count early: a brake of 0.25 already brings in half of the engine brake value. The clamp keeps
// the root's argument from going negative.
float _Car_V::engineDrag(float t) const {
    return -t * (T.engineFriction + std::sqrt(clampToUnit(cmd.brake)) * tech[TS_ENGINE_BRAKE].value());
}

float _Car_V::engineTorqueAt(float t, float throttle) const {
    return throttleBlend(fullTorque(t), engineDrag(t), throttle);
}

// The throttle at which a linear mix of drag and full torque comes to zero. With full torque 300
// and drag -100 it is 100 / 400 = 0.25. Equal torques have no such point and give 0.
float _Car_V::balanceThrottle(float t) const {
    const float drag = engineDrag(t);
    const float full = fullTorque(t);
    return full != drag ? -drag / (full - drag) : 0.0f;
}

float _Car_V::gearForce(float torque, int g) const {
    const _Car_V_STR& rec = record();
    if (!validGear(g) || rec.rwheel == 0.0f) return 0.0f;
    return wheelForce(rec, torque, g);
}

// The force the driving wheels can pass to the road, from static load times surface grip; wheels
// in the air add nothing.
float _Car_V::drivingLoad() const {
    float load = 0.0f;
    for (int i = 0; i < NUM_W && i < MAX_W; ++i)
        if (T.driving[i] && !wheelOff[i]) load += staticLoad[i] * surfaceGrip[i];
    return load;
}

// Finds the throttle at which the drive force would reach 90% of the way from drag to the grip
// limit. With full force 8000, drag -1000 and grip 5000 it is 0.9 * 6000 / 9000 = 0.6. It returns
// 1, meaning no limit, when grip exceeds the full force, when no wheel carries load, or in
// neutral.
float _Car_V::engineLoadFactor() const {
    if (T.gear == kNeutral || T.tach < 1.0f) return 1.0f;
    const float full = gearForce(currentFullTorque());
    const float drag = gearForce(engineDrag(T.tach));
    const float grip = drivingLoad();
    if (grip > std::fabs(full) || grip == 0.0f || full == drag) return 1.0f;
    float f = T.gear == kReverse ? kTractionShare * (grip + std::fabs(drag)) / std::fabs(full - drag)
                                 : kTractionShare * (grip - drag) / (full - drag);
    // The negated comparison turns a NaN into 0 as well as a negative share.
    if (!(f > 0.0f)) f = 0.0f;
    return f < kTractionShare ? f : kTractionShare;
}

void _Car_V::setAutoGear(int a) {
    // A value other than 1 selects the manual box.
    T.autoGear = a == 1 ? 1 : 0;
}

// Drops a change under way and engages neutral at once, without the shift time. Setting
// lastShiftTime restarts the stall delay used in make_inner.
void _Car_V::set_NeutralGearBox() {
    T.gear = kNeutral;
    T.shiftCode = 0;
    T.pendingGear = -1;  // a change ended here leaves no target behind
    T.lastShiftTime = physicsTime();
    filterEngineTach.addval(2.0f * cmd.throttle * T.tachMax, "set_NeutralGearBox:filterEngineTach");
    T.tach = filterEngineTach.value();
}

float _Car_V::maxSpeedInGear(int n) const {
    float tach = 0.0f;
    // The leading :: is needed: without it the name would find this member instead of the free
    // function.
    return ::maxSpeedInGear(record(), n, mass, &tach);
}

float _Car_V::bestGearValue() const {
    int gear = 0;
    float tach = 0.0f;
    return topSpeed(record(), mass, &gear, &tach);
}

// One step of the power train. The order matters: the brake feeds the engine drag, the engine
// speed feeds the traction limit, the throttle feeds the gear choice, and the gear left by the
// change sets the drive force. The engine states come last, so a stall or an empty tank found on
// the way is handled in the same step.
void _Car_V::make_inner() {
    const float now = physicsTime();
    const float dt = physicsDt();
    CarCommand& c = cmd;

    // A vehicle just placed waits in neutral at idle.
    if (timeSinceCreation < kHoldAfterCreation) {
        c.throttle = kIdleThrottle;
        T.gear = kNeutral;
        // Leaving here skips the engine states too, so an engine request made during the hold is
        // kept until the hold ends.
        return;
    }

    // Pedal keys win over the analog pedals.
    const bool keyMode = c.brakeKey != 0 || c.throttleKey != 0 || c.analogPedals == 0;
    if (keyMode) {
        // Time since the brake was last free. Key level 1 reaches about half braking after 1 s,
        // level 2 after 0.1 s; both approach 1 without passing it.
        const float s = now - brakeStart;
        c.brake = 0.0f;
        if (c.brakeKey == 1) c.brake = (s + 0.001f) / (s + 1.0f);
        if (c.brakeKey == 2) c.brake = (s + 0.001f) / (s + 0.1f);
    } else if (c.parkingBrake >= 2) {
        c.brake = 1.0f;
    } else {
        // A reading outside 0 to 1 counts as a released pedal and is not clamped.
        c.brake = c.analogBrake >= 0.0f && c.analogBrake <= 1.0f ? c.analogBrake : 0.0f;
    }
    // Moves the start of the ramp along while the brake is free, so the next press begins from
    // near zero.
    if (c.brake <= 0.001f) brakeStart = now;

    if (!c.enginePresent) {
        engineState = 0;
    } else if (engineState != 2) {
        T.driveForce = 0.0f;
        filterEngineTach.addval(0.0f, "make_inner:filterEngineTach#3");
        T.tach = filterEngineTach.value();
        T.gear = kNeutral;
    } else {
        const float held = now - throttleStart;
        const float w = wheelTach(T.gear);
        correct_tach(w);
        const float limit = engineLoadFactor();

        // Throttle.
        if (keyMode) {
            c.throttle = c.throttleKey > 0 ? 1.0f : 0.0f;
            // Level 2 reaches half throttle after 0.2 s and skips the traction limit. Level 1
            // reaches 0.425 after 0.6 s, tends to 0.85 and is limited. With no key the start time
            // follows the clock, so the next press ramps up afresh.
            if (c.throttleKey >= 2) {
                c.throttle = held / (held + 0.2f);
            } else if (c.throttleKey == 1) {
                c.throttle = 0.85f * held / (held + 0.6f);
                if (c.throttle > kTractionShare * limit) c.throttle = kTractionShare * limit;
            } else {
                throttleStart = now;
            }
        } else {
            c.throttle = clampToUnit(c.analogThrottle);
            if (c.throttle < 0.1f) throttleStart = now;
            const bool limiter = c.tractionLimit != 0 || (carSettings().asts && c.playerDriven != 0);
            // The limit already holds a 0.9 share and is scaled once more, so a factor of 0.6
            // allows a throttle of 0.54.
            if (limiter && c.assistOverride == 0 && c.throttle > kTractionShare * limit)
                c.throttle = kTractionShare * limit;
        }

        // Idle, and the creep of first gear and reverse at walking pace.
        const float speedAbs = std::fabs(vel);
        if (T.gear == kNeutral || T.gear > kFirst) {
            if (c.throttle < kIdleThrottle) c.throttle = kIdleThrottle;
        } else {
            // The factor 0.72 scales the creep to 1 at standstill and 0 at 5 km/h, so it adds at
            // most 0.2 to the balancing throttle. Below 2 m/s this raises the throttle in first
            // gear, and to a fifth of the value in reverse; it does not lower it.
            const float creep = speedAbs < kCreepSpeed ? (kCreepSpeed - speedAbs) * 0.72f : 0.0f;
            const float v = balanceThrottle(T.tach) + 0.2f * creep;
            if (T.gear == kFirst && v > c.throttle && speedAbs < 2.0f) c.throttle = v;
            if (T.gear == kReverse && c.throttle < 0.2f * v && speedAbs < 2.0f) c.throttle = 0.2f * v;
        }
        const bool pressed = keyMode ? c.throttleKey > 0 : c.analogThrottle > 0.1f;

        int request = c.gearRequest;
        if (T.autoGear == 1) {
            // The automatic choice is left out in reverse, where a request passes on unchanged,
            // and during a change unless a new request comes in.
            if (T.gear > kReverse && (T.shiftCode == 0 || request != 0)) {
                // In automatic mode one gear down means reverse. The tests after it drop requests
                // made without the pedal (except for reverse or from first gear), requests up from
                // a forward gear, and repeats of a change already under way.
                if (request == -1) request = kRequestReverse;
                if (!pressed && request != kRequestReverse && T.gear != kFirst) request = 0;
                if ((request == 1 || request == kRequestDrive) && T.gear >= kFirst) request = 0;
                if (request == kRequestDrive && T.gear == kNeutral && T.pendingGear > kNeutral) request = 0;
                if (request == kRequestReverse && T.gear == kNeutral && T.pendingGear == kReverse)
                    request = 0;
                if (T.gear == kNeutral && T.shiftCode == 0 && c.driverMode == 2 && pressed &&
                    request != kRequestReverse && request != kRequestNeutral)
                    request = 1;  // engage first gear
                if (T.gear >= kFirst && request == 0) {
                    const float force = gearForce(fullTorque(w));
                    if (std::fabs(w) < 0.2f * T.tachMax && (c.throttle < 0.1f || c.brake > 0.1f) &&
                        !(keyMode && c.throttleKey != 0)) {
                        request = kRequestNeutral;  // the engine would labour: declutch
                    } else {
                        // A gear is compared by the force it would give at its own engine speed
                        // for the present road speed. The 20% margin keeps the box from hunting
                        // between near-equal gears: against 1000 now, 1150 changes nothing and
                        // 1300 does.
                        float best = 1.2f * force;
                        for (int n = T.gear - 1; n >= kFirst; --n) {
                            const float f = gearForce(fullTorque(wheelTach(n)), n);
                            if (f > best) {
                                best = f;
                                request = n + kRequestBase;
                            }
                        }
                        float bestUp = 0.0f;
                        for (int n = T.gear + 1; n <= T.gearCount; ++n) {
                            const float f = gearForce(fullTorque(wheelTach(n)), n);
                            if (f > 1.2f * force && f > bestUp) {
                                bestUp = f;
                                request = n + kRequestBase;
                            }
                        }
                    }
                }
            }
        } else if ((request == 1 && T.gear < T.gearCount) || (request == -1 && T.gear > kReverse)) {
            // A manual change skips gears whose force the engine cannot use.
            const float force = gearForce(currentFullTorque());
            // The margin is 10% here. With 1000 now and 1050 and 1200 in the next two gears, a
            // request up goes to the second of them. If none passes, the request stays a single
            // step.
            float best = 1.1f * force;
            if (request == 1) {
                for (int n = T.gear + 1; n <= T.gearCount; ++n) {
                    const float f = gearForce(fullTorque(wheelTach(n)), n);
                    if (n >= kFirst && f > best) {
                        best = f;
                        request = n + kRequestBase;
                    }
                }
            } else {
                for (int n = T.gear - 1; n >= kFirst; --n) {
                    const float f = gearForce(fullTorque(wheelTach(n)), n);
                    if (f > best) {
                        best = f;
                        request = n + kRequestBase;
                    }
                }
            }
        }

        // Start the change asked for. Codes other than those below (and
        // targets outside the box) change nothing.
        if (request != 0) {
            bool start = false, targeted = false;
            // Drive matters only from reverse or neutral; in a forward gear the target 0 matches
            // no case below.
            const int target = request == kRequestDrive ? (T.gear <= kNeutral ? kRequestFirst : 0) : request;
            if (target == kRequestNeutral || target == kRequestReverse ||
                (target >= kRequestFirst && target <= T.gearCount + kRequestBase)) {
                const int n = target - kRequestBase;
                // Asking again for the engaged or pending gear does nothing, so a held request
                // does not restart the timer. A different target does restart it.
                if (n != T.gear && n != T.pendingGear) {
                    T.pendingGear = n;
                    start = targeted = true;
                }
            } else if (target == 1 || target == -1) {
                // A single step during a change moves the target but keeps the running timer: two
                // steps down from gear index 4 within one change end in 2.
                if (T.shiftCode == 0) {
                    T.pendingGear = T.gear;
                    start = true;
                }
                T.pendingGear += target;
                targeted = true;
            }
            // A target outside the box falls back to the gear engaged now, which is neutral while
            // a change is under way.
            if (targeted && (T.pendingGear < 0 || T.pendingGear > T.gearCount)) T.pendingGear = T.gear;
            if (start) {
                T.shiftCode = request;
                T.shiftStart = now;
                T.tachAtShift = T.tach;
            }
        }

        // The change under way.
        shownShiftCode = 0;
        if (T.shiftCode != 0) {
            // Worked out anew each step, since the target may move during the change.
            const float duration = T.pendingGear == kNeutral ? T.shiftTimeNeutral
                                   : T.autoGear == 1         ? T.shiftTimeAuto
                                                             : T.shiftTimeManual;
            const float e = now - T.shiftStart;
            if (e > duration) {
                int g = T.pendingGear;
                T.gear = g < 0 ? 0 : (g > T.gearCount ? T.gearCount : g);
                T.shiftCode = 0;
                T.shiftStart = 0.0f;
                T.lastShiftTime = now;
                filterEngineTach.addval(2.0f * T.tachMax * c.throttle, "make_inner:filterEngineTach#1");
                T.tach = filterEngineTach.value();
                // Clears the target; left in place, it would make a later request for the same
                // gear look already pending.
                T.pendingGear = -1;
            } else {
                // Share of the change completed; a zero duration counts as complete and avoids the
                // division. Halfway from 20 with tachMax 40, the filter is fed 30.
                const float x = duration > 0.0f ? e / duration : 1.0f;
                filterEngineTach.addval((1.0f - x) * T.tachAtShift + x * T.tachMax,
                                        "make_inner:filterEngineTach#2");
                T.tach = filterEngineTach.value();
                // Neutral during the change makes the next step's wheelTach return 0 and
                // correct_tach rev freely.
                T.gear = kNeutral;
                shownShiftCode = T.shiftCode;
            }
        }

        // Drive force; a manual box stalls the engine at too low a speed.
        T.driveForce = gearForce(engineTorqueAt(T.tach, c.throttle));
        // After a change the stall test waits for the delay. Zeroing lastShiftTime then keeps the
        // test active in later steps, once the clock itself has passed the delay, until another
        // change sets the time again.
        if (now - T.lastShiftTime >= T.stallDelay) {
            if (T.autoGear != 1 && T.gear != kNeutral && T.tach < 0.1f * T.tachMax) c.engineRequest = -1;
            T.lastShiftTime = 0.0f;
        }

        // Fuel.
        if (c.fuelUse != 0 && T.tachMax > 0.0f)
            tech[TS_FUEL].wear(tech[TS_FUEL_ECONOMY].value() * std::fabs(T.tach) * c.throttle / T.tachMax *
                               dt);
        if (tech[TS_FUEL].value() <= 0.0f) {
            T.driveForce = 0.0f;
            engineState = 3;
        } else {
            engineState = 2;
        }
    }

    // Fed with the engine off as well, so the drive force follows the filter down instead of being
    // cut outside it.
    filterEngineAccel.addval(T.driveForce, "make_inner:filterEngineAccel#1");
    T.driveForce = filterEngineAccel.value();

    // Engine states.
    const bool fuel = tech[TS_FUEL].value() > 0.0f;
    // engineOffTime stands still once the engine leaves state 0, so the wait before a stop
    // includes the starter time. A stop asked for too early is dropped, not stored.
    if (engineState == 2 && c.engineRequest == -1) {
        if (now - engineOffTime > kRunBeforeStop) engineState = 3;
    } else if (engineState == 3) {
        // engineStopTime was last set while the engine was not stopping, so this measures the stop
        // itself. Start requests are ignored until it ends.
        if (now - engineStopTime > kStopDuration - dt) engineState = 0;
    } else {
        engineStopTime = now;
        if (c.engineRequest == 1) engineState = 1;
        if (engineState == 0) engineOffTime = now;
        if (engineState == 1) {
            if (c.playerDriven == 0) {
                // Vehicles not driven by the player start in the step of the request; an empty
                // tank sends the engine back to off.
                engineState = fuel ? 2 : 0;
            } else if (c.playerDriven == 1) {
                // The player's starter turns a while and the key is let go.
                if (now - engineOffTime > kStartDelay && c.engineRequest != 1) engineState = fuel ? 2 : 0;
            }
        }
    }
    if (!c.enginePresent) engineState = 0;
    // A request lasts one step, so a caller holding the starter key must set it again each step.
    c.engineRequest = 0;
}
