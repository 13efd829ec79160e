// The recording force-feedback device.
#include "testkit/recording_force_device.h"

#include <algorithm>

#include "platform/result_codes.h"

namespace testkit {

using platform::ForceKind;

// Keeps a log of force-feedback calls that a test can read after the joystick is gone. Operations
// pass through record, which logs the call and then reports success or the failure the test asked
// for. A joystick owns only a ForwardingForceDevice, which shares the recording device with the
// test; installRecordingForces sets up that pairing each time a matching joystick is opened. All
// kinds of force start out supported.
RecordingForceDevice::RecordingForceDevice() {
    std::fill(std::begin(supported_), std::end(supported_), true);
}

void RecordingForceDevice::setSupported(ForceKind kind, bool supported) {
    // The kind's numeric value is the index, so it must stay within the five elements of
    // supported_.
    supported_[static_cast<int>(kind)] = supported;
}

std::vector<RecordingForceDevice::Call> RecordingForceDevice::callsOf(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls_) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

bool RecordingForceDevice::failing(Op op) const {
    return std::find(failing_.begin(), failing_.end(), op) != failing_.end();
}

uint32_t RecordingForceDevice::record(Call call) {
    const bool fails = failing(call.op);
    // Failed calls are logged too, so callsOf counts attempts, not successes.
    calls_.push_back(call);
    return fails ? platform::kErrGeneric : platform::kResultOk;
}

bool RecordingForceDevice::supports(ForceKind kind) const {
    return supported_[static_cast<int>(kind)];
}

uint32_t RecordingForceDevice::create(const platform::ForceEffect& effect, int* handle) {
    // Refused before record, so an unsupported kind leaves no entry in the log.
    if (!supports(effect.kind)) return platform::kErrUnsupported;
    // Logs the handle the effect would get. A failed create does not use it up: if handle 1 fails,
    // the next create is logged with 1 again.
    Call call{Op::Create, nextHandle_, effect, 0};
    const uint32_t r = record(call);
    if (r != platform::kResultOk) return r;
    *handle = nextHandle_++;
    ++live_;
    return r;
}

uint32_t RecordingForceDevice::update(int handle, const platform::ForceEffect& effect) {
    return record({Op::Update, handle, effect, 0});
}

uint32_t RecordingForceDevice::start(int handle, uint32_t iterations) {
    return record({Op::Start, handle, {}, iterations});
}

uint32_t RecordingForceDevice::stop(int handle) {
    return record({Op::Stop, handle, {}, 0});
}

void RecordingForceDevice::release(int handle) {
    record({Op::Release, handle, {}, 0});
    // Lowered even when Release is set to fail. The handle is not checked, so each release must
    // pair with one successful create for liveEffects to be right.
    --live_;
}

uint32_t RecordingForceDevice::stopAll() {
    return record({Op::StopAll, -1, {}, 0});
}

uint32_t RecordingForceDevice::setAutocenter(bool on) {
    if (!autocenter_) return platform::kErrUnsupported;
    return record({Op::Autocenter, -1, {}, on ? 1u : 0u});
}

uint32_t RecordingForceDevice::pause() {
    return record({Op::Pause, -1, {}, 0});
}

uint32_t RecordingForceDevice::resume() {
    return record({Op::Resume, -1, {}, 0});
}

namespace {

// What a joystick owns: a hand on the shared record.
class ForwardingForceDevice : public platform::ForceDevice {
public:
    explicit ForwardingForceDevice(std::shared_ptr<RecordingForceDevice> to) : to_(std::move(to)) {}
    bool supports(ForceKind kind) const override { return to_->supports(kind); }
    uint32_t create(const platform::ForceEffect& e, int* handle) override { return to_->create(e, handle); }
    uint32_t update(int handle, const platform::ForceEffect& e) override { return to_->update(handle, e); }
    uint32_t start(int handle, uint32_t iterations) override { return to_->start(handle, iterations); }
    uint32_t stop(int handle) override { return to_->stop(handle); }
    void release(int handle) override { to_->release(handle); }
    uint32_t stopAll() override { return to_->stopAll(); }
    uint32_t setAutocenter(bool on) override { return to_->setAutocenter(on); }
    uint32_t pause() override { return to_->pause(); }
    uint32_t resume() override { return to_->resume(); }

private:
    std::shared_ptr<RecordingForceDevice> to_;
};

}  // namespace

void installRecordingForces(const std::string& namePrefix, std::shared_ptr<RecordingForceDevice>* newest) {
    platform::setForceDeviceOpener(
        [namePrefix, newest](const char* name) -> std::unique_ptr<platform::ForceDevice> {
            // Matches only at the start of the name; an empty prefix accepts every joystick.
            if (std::string(name).rfind(namePrefix, 0) != 0) return nullptr;
            auto made = std::make_shared<RecordingForceDevice>();
            // Must come before the move below, which empties made. The pointer is kept by the
            // opener, so what it points to must outlive the opener's installation.
            if (newest) *newest = made;
            return std::make_unique<ForwardingForceDevice>(std::move(made));
        });
}

}  // namespace testkit
