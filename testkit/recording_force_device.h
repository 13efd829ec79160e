// A force-feedback device that records what it is asked to do, for tests of
// the force code: every call with its effect settings, in order. It can lack
// effect kinds, pausing and auto-centring, and can be told to fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/force_feedback.h"

namespace testkit {

class RecordingForceDevice : public platform::ForceDevice {
public:
    enum class Op { Create, Update, Start, Stop, Release, StopAll, Autocenter, Pause, Resume };
    struct Call {
        Op op;
        int handle = -1;
        platform::ForceEffect effect;  // Create and Update
        uint32_t value = 0;            // Start: iterations; Autocenter: 1 on, 0 off
    };

    RecordingForceDevice();

    // What the device can do; everything at first.
    void setSupported(platform::ForceKind kind, bool supported);
    void setAutocenterSupported(bool supported) { autocenter_ = supported; }
    // Makes every following call of that operation fail with kErrGeneric.
    void failOn(Op op) { failing_.push_back(op); }

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The calls of one operation, in order.
    std::vector<Call> callsOf(Op op) const;
    // Effects created and not yet released.
    int liveEffects() const { return live_; }

    bool supports(platform::ForceKind kind) const override;
    uint32_t create(const platform::ForceEffect& effect, int* handle) override;
    uint32_t update(int handle, const platform::ForceEffect& effect) override;
    uint32_t start(int handle, uint32_t iterations) override;
    uint32_t stop(int handle) override;
    void release(int handle) override;
    uint32_t stopAll() override;
    uint32_t setAutocenter(bool on) override;
    uint32_t pause() override;
    uint32_t resume() override;

private:
    bool failing(Op op) const;
    uint32_t record(Call call);

    bool supported_[5];
    bool autocenter_ = true;
    std::vector<Op> failing_;
    std::vector<Call> calls_;
    int nextHandle_ = 0;
    int live_ = 0;
};

// Installs an opener that gives the joysticks whose names begin with
// `namePrefix` a recording device; `*newest` holds the newest one made, whose
// record outlives the joystick that used it. Other joysticks get no force
// feedback. Remove it with platform::setForceDeviceOpener({}).
void installRecordingForces(const std::string& namePrefix, std::shared_ptr<RecordingForceDevice>* newest);

}  // namespace testkit
