// The force-feedback effects.
//
// Every effect lasts one second a play and is started to repeat for ever, so
// it goes on until it is stopped; the bounce alone is played once per knock.
#include "viewer/ffb_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/result_codes.h"
#include "viewer/joystick.h"

using platform::ForceEffect;
using platform::ForceKind;
using platform::kForceFull;

namespace {

// The made effects in the order they were made. A plain list for now; the
// engine's intrusive pointer list will take its place.
std::vector<FfbEffect*>& effectList() {
    static std::vector<FfbEffect*> list;
    return list;
}

constexpr uint32_t kEffectDurationUs = 1000000;
constexpr uint32_t kInitialPeriodUs = 1000000;
constexpr int32_t kOffRoadMagnitude = 2000;
constexpr int32_t kOffRoadScale = 5000;
constexpr int32_t kDamperCoefficient = 5000;
constexpr int32_t kDamperDeadBand = 500;

// A float argument times its scale, cut towards zero as the integer
// conversion does, held inside the int range (and 0 for not-a-number).
int32_t truncated(double value) {
    if (std::isnan(value)) return 0;
    const double limit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(value), -limit, limit));
}

// Stores a new value when it differs from the stored one by more than that
// share of the stored one's size; true when it did.
bool storeIfMoved(int32_t value, double share, int32_t& stored) {
    if (std::llabs(int64_t{value} - stored) <= share * std::abs(static_cast<double>(stored))) return false;
    stored = value;
    return true;
}

ForceEffect baseSettings(ForceKind kind, int32_t gain) {
    ForceEffect e;
    e.kind = kind;
    e.durationUs = kEffectDurationUs;
    e.gain = gain;
    return e;
}

ForceEffect conditionSettings(ForceKind kind, int32_t coefficient, int32_t deadBand) {
    ForceEffect e = baseSettings(kind, kForceFull);
    e.positiveCoefficient = e.negativeCoefficient = coefficient;
    e.positiveSaturation = e.negativeSaturation = kForceFull;
    e.deadBand = deadBand;
    return e;
}

ForceEffect periodicSettings(ForceKind kind, int32_t gain, int32_t magnitude) {
    ForceEffect e = baseSettings(kind, gain);
    e.magnitude = magnitude;
    e.periodUs = kInitialPeriodUs;
    return e;
}

}  // namespace

FfbEffect::~FfbEffect() {
    release();
    auto& list = effectList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FfbEffect::release() {
    if (!device_) return;
    device_->release(handle_);
    device_ = nullptr;
    handle_ = -1;
}

void FfbEffect::create(const ForceEffect& settings, const char* enumerationText, const char* createFailure) {
    settings_ = settings;
    platform::ForceDevice* forces = currentForceDevice();
    if (!forces) return;
    joystickLog("%s", enumerationText);
    int handle = -1;
    const uint32_t r = forces->create(settings_, &handle);
    if (platform::failed(r)) {
        joystickLog(createFailure, r);
        return;
    }
    device_ = forces;
    handle_ = handle;
    effectList().push_back(this);
}

void FfbEffect::send() {
    device_->update(handle_, settings_);
}

void FfbEffect::startOnce() {
    if (started) return;
    device_->start(handle_, platform::kForceInfinite);
    started = 1;
}

cFFBEF_offRoad::cFFBEF_offRoad() {
    create(periodicSettings(ForceKind::Sine, kForceFull, kOffRoadMagnitude),
           "\nJOYSTICK: cFFBEF_offRoad: enumerate (DIEFT_PERIODIC)",
           "\nCreateEffect(offRoad) failed - %08Xh\n");
}

void cFFBEF_offRoad::set(float magnitude, float offset, float frequency) {
    // A frequency of 0 or less has no period.
    if (!created() || !(frequency > 0.0f)) return;
    const int64_t p = std::max<int64_t>(truncated(1000000.0 / frequency), 0);
    settings_.magnitude = truncated(static_cast<double>(magnitude) * kOffRoadScale);
    settings_.offset = truncated(static_cast<double>(offset) * kOffRoadScale);
    settings_.phase = 0;
    const int64_t stored = period;
    if (std::llabs(p - stored) > 0.1 * static_cast<double>(std::max(p, stored))) {
        period = static_cast<uint32_t>(p);
        settings_.periodUs = period;
        send();
    }
    startOnce();
}

cFFBEF_ToCenter::cFFBEF_ToCenter(int32_t coefficient) {
    create(conditionSettings(ForceKind::Spring, coefficient, 0),
           "\nJOYSTICK: cFFBEF_ToCenter: enumerate (DIEFT_CONDITION)",
           "CreateEffect(offRoad) failed - %08Xh\n");
}

void cFFBEF_ToCenter::set(float g, float o) {
    if (!created()) return;
    const int32_t newGain = truncated(static_cast<double>(g) * kForceFull);
    const int32_t newOffset = truncated(static_cast<double>(o) * kForceFull);
    if (std::llabs(int64_t{newGain} - gain) > 0.05 * gain ||
        std::llabs(int64_t{newOffset} - offset) > 0.05 * offset) {
        gain = newGain;
        offset = newOffset;
        // The new centre goes with the gain: the spring must pull to where
        // the driving code asks.
        settings_.gain = gain;
        settings_.offset = offset;
        send();
    }
    startOnce();
}

cFFBEF_ResistOnMove::cFFBEF_ResistOnMove() {
    create(conditionSettings(ForceKind::Damper, kDamperCoefficient, kDamperDeadBand),
           "\nJOYSTICK: cFFBEF_ResistOnMove: enumerate (DIEFT_CONDITION) ",
           "CreateEffect(GUID_Damper) failed - %08Xh\n");
}

void cFFBEF_ResistOnMove::set(float g) {
    if (!created()) return;
    if (storeIfMoved(truncated(static_cast<double>(g) * kForceFull), 0.05, gain)) {
        settings_.gain = gain;
        send();
    }
    startOnce();
}

cFFBEF_Constant::cFFBEF_Constant(int32_t m) : magnitude(m) {
    ForceEffect e = baseSettings(ForceKind::Constant, m);
    e.magnitude = m;
    create(e, "\nJOYSTICK: cFFBEF_Constant: enumerate (DIEFT_CONSTANT)",
           "CreateEffect(cFFBEF_Constant) failed - %08Xh\n");
}

void cFFBEF_Constant::set(float force) {
    if (!created()) return;
    if (storeIfMoved(truncated(static_cast<double>(force) * kForceFull), 0.02, magnitude)) {
        settings_.magnitude = magnitude;
        send();
    }
    startOnce();
}

cFFBEF_bounce::cFFBEF_bounce(int32_t m) : magnitude(m) {
    create(periodicSettings(ForceKind::Square, m, m), "\nJOYSTICK: cFFBEF_bounce: enumerate (DIEFT_CONSTANT)",
           "CreateEffect(cFFBEF_Constant) failed - %08Xh\n");
}

void cFFBEF_bounce::fire(float m, float period) {
    if (!created()) return;
    device_->stop(handle_);
    magnitude = truncated(static_cast<double>(m) * kForceFull);
    settings_.magnitude = magnitude;
    settings_.offset = 0;
    settings_.phase = 0;
    settings_.periodUs =
        static_cast<uint32_t>(std::max(truncated(static_cast<double>(period) * 1000000.0), 0));
    send();
    device_->start(handle_, 1);
}

void stopFFBEffect(FfbEffect* effect) {
    if (!effect || !effect->created()) return;
    effect->device_->stop(effect->handle_);
    effect->started = 0;
}

void releaseFFBEffects() {
    for (FfbEffect* e : effectList()) e->release();
    effectList().clear();
}

int ffbEffectCount() {
    return static_cast<int>(effectList().size());
}
