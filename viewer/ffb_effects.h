// The force-feedback effects the driving code plays on the current wheel: an
// off-road vibration, a centring spring, a damper, a constant force and a
// one-shot bounce. Each is made on the current device when it is built (and
// does nothing at all when there is no force-feedback device or the device
// refuses it); its set operation takes values in the unit range, sends only
// changes beyond its threshold, and starts the effect on its first call.
//
// Made effects are kept in a list so that `releaseFFBEffects` can free them
// on the device before the device is released or changed; the objects
// themselves belong to whoever built them.
#pragma once

#include <cstdint>

#include "platform/force_feedback.h"

class FfbEffect {
public:
    FfbEffect(const FfbEffect&) = delete;
    FfbEffect& operator=(const FfbEffect&) = delete;
    // Frees the effect on its device and leaves the list.
    virtual ~FfbEffect();

    // True while the effect exists on a device.
    bool created() const { return device_ != nullptr; }
    // 1 once a set operation has started the effect.
    int32_t started = 0;

    // Frees the device's effect; the object then does nothing. Run by
    // `releaseFFBEffects` for every listed effect.
    void release();

protected:
    FfbEffect() = default;
    // Makes the effect on the current force-feedback device, logging the
    // enumeration text first and `createFailure` (with the result) when the
    // device refuses it.
    void create(const platform::ForceEffect& settings, const char* enumerationText,
                const char* createFailure);
    // The settings as they stand sent to the device.
    void send();
    // The first set operation starts the effect for good.
    void startOnce();

    platform::ForceEffect settings_;
    platform::ForceDevice* device_ = nullptr;
    int handle_ = -1;

    friend void stopFFBEffect(FfbEffect* effect);
};

// The off-road rumble: a sine wave whose period follows the ground.
class cFFBEF_offRoad : public FfbEffect {
public:
    cFFBEF_offRoad();
    // Magnitude and offset -1..1, frequency in Hz. Only a change of period of
    // more than 10 % is sent (with the magnitude and offset of that call); a
    // frequency of 0 or less sends nothing.
    void set(float magnitude, float offset, float frequency);

    uint32_t duration = 1000000;  // µs
    uint32_t period = 1000000;    // µs
};

// The spring that pulls the wheel to its centre.
class cFFBEF_ToCenter : public FfbEffect {
public:
    explicit cFFBEF_ToCenter(int32_t coefficient);
    // Gain 0..1 and centre offset -1..1; sent when either moves by more than
    // 5 %.
    void set(float gain, float offset);

    int32_t gain = platform::kForceFull;
    int32_t offset = 0;
};

// The damper that resists the wheel's movement.
class cFFBEF_ResistOnMove : public FfbEffect {
public:
    cFFBEF_ResistOnMove();
    // Gain 0..1, sent when it moves by more than 5 %.
    void set(float gain);

    int32_t gain = platform::kForceFull;
};

// A steady push.
class cFFBEF_Constant : public FfbEffect {
public:
    explicit cFFBEF_Constant(int32_t magnitude);
    // Force -1..1, sent when it moves by more than 2 %.
    void set(float force);

    int32_t magnitude = 0;
};

// A single knock (a square wave played once).
class cFFBEF_bounce : public FfbEffect {
public:
    explicit cFFBEF_bounce(int32_t magnitude);
    // Magnitude 0..1 and period in seconds; restarts the knock on every call.
    void fire(float magnitude, float period);

    int32_t magnitude = 0;
};

// Stops a playing effect; its next set operation starts it again.
void stopFFBEffect(FfbEffect* effect);

// Frees every made effect on its device and empties the list.
void releaseFFBEffects();
// The number of listed effects.
int ffbEffectCount();
