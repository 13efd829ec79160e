// The physics clock, the table sine and the angle normaliser.
#include "physics/physics_clock.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "physics/fatal_report.h"

namespace {

constexpr float kMaxStep = 0.25f;
constexpr int kSineEntries = 360;

// Both pointers are borrowed and read afresh at each call, so their owner must call
// forgetPhysicsClock before the values go away.
const double* clockStep = nullptr;
const double* clockTotal = nullptr;
float sineTable[kSineEntries];

}  // namespace

void initPhysicsGlobals(const double* frameStep, const double* totalTime) {
    clockStep = frameStep;
    clockTotal = totalTime;
    for (int i = 0; i < kSineEntries; ++i)
        sineTable[i] = static_cast<float>(std::sin(i * 3.1415926 * 2 / kSineEntries));
}

void forgetPhysicsClock(const double* frameStep) {
    // Comparing addresses keeps an owner that goes late from clearing a clock registered after its
    // own.
    if (clockStep != frameStep) return;
    clockStep = nullptr;
    clockTotal = nullptr;
}

float physicsDt() {
    float dt = clockStep ? static_cast<float>(*clockStep) : 0.0f;
    return dt > kMaxStep ? kMaxStep : dt;
}

float physicsTime() {
    return clockTotal ? static_cast<float>(*clockTotal) : 0.0f;
}

double physicsFrameStep() {
    return clockStep ? *clockStep : 0.0;
}

float tableSin(float angle) {
    float degrees = angle * 57.29578f;
    // NaN and far-out angles fall outside the table like any other.
    if (!(degrees > -1.0f && degrees < static_cast<float>(kSineEntries))) return 0.0f;
    // The fraction is cut off, with no interpolation: 1 radian is 57.3 degrees and reads entry 57.
    // The range test has to come first, because converting a NaN or an oversized float to int is
    // undefined.
    int index = static_cast<int>(degrees);
    if (index < 0 || index >= kSineEntries) return 0.0f;
    return sineTable[index];
}

float f2pi(float angle, const char* caller) {
    // The negated test also catches NaN, and the limit keeps the loops below to at most 159 turns.
    if (!(angle >= -1000.0f && angle <= 1000.0f)) {
        char head[96];
        std::snprintf(head, sizeof head, "f2pi(). param =%f, too large.\n", static_cast<double>(angle));
        std::string text = head;
        text += caller ? caller : "";
        fatalDynamicError(text.c_str());
    }
    const float kPi = 3.1415926f;
    const float kTwoPi = 6.2831852f;
    // Whole turns are removed one by one: 4.0 becomes about -2.283.
    if (angle >= 0.0f) {
        while (angle > kPi) angle = angle - kTwoPi;
    } else {
        while (angle < -kPi) angle = angle + kTwoPi;
    }
    return angle;
}
