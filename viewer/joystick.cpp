// The joystick layer over platform/input.
//
// The log lines are the ones the layer has always written, so that a player's
// "warn.log" reads the same whatever the device: steps that cannot fail here
// (the data format, the cooperative level) still log their "OK".
#include "viewer/joystick.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "platform/app.h"
#include "platform/result_codes.h"
#include "viewer/ffb_effects.h"

using platform::ForceDevice;
using platform::ForceKind;

// Entry i of joystickRecords, joystickDevices and ffCapable describes the same device, and entries
// from joystickCount on hold none. Code that moves or removes an entry must change all three
// together.
JoystickRecord joystickRecords[kJoystickSlots];
int joystickCount = 0;
int joystickActive = 0;
int joystickDebug = 0;

namespace {

JoystickLog logCallback = nullptr;
AcquireCallback acqJoyCBF1 = nullptr;
AcquireCallback acqJoyCBF2 = nullptr;

// Stays set between calls, so a second initJoysticks rebuilds the table without opening the
// platform layer again. It returns to false in releaseJoysticks, once the layer is closed.
bool layerOpen = false;
std::unique_ptr<platform::Joystick> joystickDevices[kJoystickSlots];
// Starts as whether the device has a ForceDevice, but switchJoystickForConfig can force it to 1 in
// debug mode. A 1 here therefore does not prove that forces() returns a device.
int ffCapable[kJoystickSlots] = {};

int currentIndex = -1;
// A borrowed pointer to joystickDevices[currentIndex], which owns the object. It must be null
// before that entry is reset.
platform::Joystick* currentDevice = nullptr;
int currentFF = 0;
float rememberedDeadZone = 0.0f;
// The device's own centring at the time it was made current, put back at
// close. SDL cannot read it, and a wheel left without it after the game would
// hang limp, so it is taken as on.
int savedAutoCenter = 1;

// Dead zones for a negative setting: none on the steering axis, a little more
// on a device without force feedback.
constexpr uint32_t kDefaultDeadZoneForceFeedback = 100;
constexpr uint32_t kDefaultDeadZoneOther = 200;
// The type-word bits of wheels and the other driving devices a player would
// rather steer with than a plain joystick.
constexpr uint32_t kPreferredTypeBits = 0x600;
constexpr uint32_t kHidBit = 0x10000;

// The names start with a space and any other code gives an empty string, because AcquireJoystick
// prints the name straight after the hexadecimal result.
const char* resultName(uint32_t r) {
    switch (r) {
        case platform::kResultOk:
            return " (DI_OK)";
        case platform::kResultFalse:
            return " (S_FALSE==DI_OK)";
        case platform::kErrOtherAppHasPriority:
            return " (DIERR_OTHERAPPHASPRIO )";
        case platform::kErrNotInitialized:
            return " (DIERR_NOTINITIALIZED)";
        case platform::kErrInvalidParams:
            return " (DIERR_INVALIDPARAM)";
        default:
            return "";
    }
}

// The effect kinds a device offers, as the log lists them: name, effect
// type (1 constant, 3 periodic, 4 condition) and the size of its settings.
struct EffectListing {
    ForceKind kind;
    const char* name;
    uint32_t type;
    uint32_t size;
};
const EffectListing kEffectListings[] = {
    {ForceKind::Constant, "Constant Force", 1, 4}, {ForceKind::Sine, "Sine", 3, 16},
    {ForceKind::Square, "Square", 3, 16},          {ForceKind::Spring, "Spring", 4, 24},
    {ForceKind::Damper, "Damper", 4, 24},
};
// Duration, gain, direction and the type's own settings can all change.
constexpr uint32_t kEffectParams = 0x145;

// A null argument stands for a device without force feedback and leaves just the heading in the
// log.
void listEffects(ForceDevice* forces) {
    joystickLog("\nJOYSTICK: enumerate (DIEFT_ALL)");
    if (!forces) return;
    for (const EffectListing& e : kEffectListings) {
        if (!forces->supports(e.kind)) continue;
        joystickLog("\nEnumEffect: %s\n  type=%08X size=%X dwDynamicParams=%08X dwStaticParams=%08X", e.name,
                    e.type, e.size, kEffectParams, kEffectParams);
    }
}

// The device's objects: the turning axes and the sliders it reports are
// usable, and the sliders are counted.
void enumJoystickObjects(JoystickRecord& rec, const platform::JoystickInfo& info) {
    // Entries from kJoystickSliderFirst on belong to the sliders, so the axis count is cut there.
    // A device with 3 axes and 1 slider gets entries 0, 1, 2 and kJoystickSliderFirst set.
    const int turning = std::min(info.axes, platform::kJoystickSliderFirst);
    for (int i = 0; i < turning; ++i) rec.axisUsable[i] = 1;
    for (int s = 0; s < info.sliders; ++s) rec.axisUsable[platform::kJoystickSliderFirst + s] = 1;
    rec.sliderCount = static_cast<uint16_t>(info.sliders);
}

// The record is reset first, so nothing of the slot's former device survives. A type word of
// 0x10204, for example, gives typeByte 0x04, subtypeByte 0x02 and isHid 1.
void fillRecord(JoystickRecord& rec, const platform::JoystickInfo& info) {
    rec = JoystickRecord{};
    rec.devType = info.deviceType;
    rec.typeByte = static_cast<uint8_t>(info.deviceType & 0xFF);
    rec.subtypeByte = static_cast<uint8_t>((info.deviceType >> 8) & 0xFF);
    rec.isHid = (info.deviceType & kHidBit) ? 1 : 0;
    enumJoystickObjects(rec, info);
    // The counts are capped before they are narrowed to 16 bits, where 0x10001 would otherwise
    // wrap to 1.
    rec.axisCount = static_cast<uint16_t>(std::min(info.axes, 0xFFFF));
    rec.buttonCount = static_cast<uint16_t>(std::min(info.buttons, 0xFFFF));
    rec.povCount = static_cast<uint16_t>(std::min(info.hats, 0xFFFF));
    std::snprintf(rec.productName, sizeof rec.productName, "%s", info.name.c_str());
    std::snprintf(rec.instanceName, sizeof rec.instanceName, "%s", info.name.c_str());
}

// The order matters: the effects go while the devices they play on still exist, and the current
// pointer is cleared before its owner is destroyed. The records are left alone; initJoysticks
// resets them itself.
void closeDevices() {
    releaseFFBEffects();
    currentIndex = -1;
    currentDevice = nullptr;
    currentFF = 0;
    for (auto& d : joystickDevices) d.reset();
    std::fill(std::begin(ffCapable), std::end(ffCapable), 0);
    ::joystickCount = 0;
}

// One attached device: opened into the next slot of the table with its
// record, its effects logged; a device that cannot be opened is skipped.
void enumJoystickDevice(int attachedIndex) {
    std::unique_ptr<platform::Joystick> device = platform::openJoystick(attachedIndex);
    if (!device) return;
    fillRecord(joystickRecords[::joystickCount], device->info());
    listEffects(device->forces());
    ffCapable[::joystickCount] = device->forces() ? 1 : 0;
    joystickDevices[::joystickCount] = std::move(device);
    // The count is raised last because every write above uses it as the index of the new slot. A
    // device that failed to open left it unchanged, so the next one takes the same slot.
    ++::joystickCount;
}

// Three passes run from the strongest preference to the weakest, and each keeps the lowest index
// on a tie. An empty table would also give 0, so the caller has to rule that out first.
int preferredDevice() {
    for (int i = 0; i < ::joystickCount; ++i) {
        if (joystickRecords[i].devType & kPreferredTypeBits) return i;
    }
    for (int i = 0; i < ::joystickCount; ++i) {
        if (ffCapable[i]) return i;
    }
    int best = 0;
    for (int i = 1; i < ::joystickCount; ++i) {
        if (joystickRecords[i].axisCount > joystickRecords[best].axisCount) best = i;
    }
    return best;
}

}  // namespace

void setJoystickLog(JoystickLog log) {
    logCallback = log;
}

void joystickLog(const char* format, ...) {
    if (!logCallback) return;
    // vsnprintf cuts a longer line to 1023 characters and still terminates it.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logCallback(line);
}

void joystickLogToWarnLog(const char* text) {
    errlog(text);
}

void setAcquireCallbacks(AcquireCallback before, AcquireCallback after) {
    acqJoyCBF1 = before;
    acqJoyCBF2 = after;
}

// Can be called again at any time, since the old devices are closed before the new table is built.
// A negative dead zone selects the defaults in set_cur_joystick.
uint32_t initJoysticks(int deadZone) {
    closeDevices();
    for (JoystickRecord& r : joystickRecords) r = JoystickRecord{};

    char stamp[64];
    timeStamp(stamp, sizeof stamp);
    joystickLog("\n\n\n%s -------------------", stamp);
    joystickLog("\nDirectInputCreateEx...");
    if (!layerOpen) {
        if (!platform::openInput()) {
            joystickLog("error=%s, %0X", platform::lastError().c_str(), platform::kErrGeneric);
            return platform::kErrGeneric;
        }
        layerOpen = true;
    }
    joystickLog("OK");
    joystickLog("\nEnum Attached Devices..");

    const int attached = platform::joystickCount();
    for (int i = 0; i < attached; ++i) {
        // Tested before the device is opened, so enumJoystickDevice always has a free slot to
        // write to. Devices that could not be opened do not use up a slot.
        if (::joystickCount == kJoystickSlots) {
            warning("only the first 10 joysticks are used; joysticks attached (hex):", attached);
            break;
        }
        enumJoystickDevice(i);
    }
    if (::joystickCount == 0) return platform::kErrGeneric;

    // The result is not needed: closeDevices cleared currentDevice above, so a non-null pointer
    // afterwards means the selection worked.
    set_cur_joystick(preferredDevice(), static_cast<float>(deadZone));
    return currentDevice ? platform::kResultOk : platform::kErrGeneric;
}

uint32_t set_cur_joystick(int index, float deadZone) {
    joystickLog("\n\nJOYSTICK:set_cur_joystick - %d", index);
    // Stored before the index is checked, so a call with a bad index still changes the dead zone
    // that reselectJoystick will use.
    rememberedDeadZone = deadZone;
    if (currentDevice) currentDevice->unacquire();
    if (index < 0 || index >= ::joystickCount || !joystickDevices[index]) return platform::kErrInvalidParams;

    currentIndex = index;
    currentDevice = joystickDevices[index].get();
    currentFF = ffCapable[index];
    JoystickRecord& rec = joystickRecords[index];
    joystickLog("\n\nset_cur_joystick (%d of %d)\n-- product=%s \n-- instance=%s ", index + 1, ::joystickCount,
                rec.productName, rec.instanceName);

    joystickLog("\nSetDataFormat...");
    joystickLog("OK");
    joystickLog("\nSetCooperativeLevel..");
    joystickLog("OK");

    joystickLog("\nGetProperty(DIPROP_AUTOCENTER)..");
    joystickLog("\nJOYSTICK:GetProperty( DIPROP_AUTOCENTER )failed - %08Xh", platform::kErrUnsupported);
    savedAutoCenter = 1;
    joystickLog("OK");

    // This replaces the marks set from the device's reported objects. From here on an axis is
    // usable when the device accepted both its range and its dead zone, and copyJoystickState
    // relies on that.
    for (int i = 0; i < platform::kJoystickAxes; ++i) {
        rec.axisUsable[i] = 1;
        joystickLog("\nSetProperty(DIPROP_RANGE)");
        const uint32_t range = currentDevice->setAxisRange(i, -kJoystickAxisRange, kJoystickAxisRange);
        if (platform::failed(range)) {
            joystickLog("error=%0X", range);
            rec.axisUsable[i] = 0;
            continue;
        }
        joystickLog("OK");
        uint32_t zone;
        // The first axis, X, gets half the given zone, cut to a whole number: a setting of 101
        // gives 50 on X and 101 on the others. A setting of -1 gives 0 on X, and 100 or 200 on the
        // others, with or without force feedback.
        if (deadZone >= 0.0f) {
            zone = static_cast<uint32_t>(i == 0 ? static_cast<int>(deadZone * 0.5f)
                                                : static_cast<int>(deadZone));
        } else {
            zone = i == 0 ? 0 : (currentFF ? kDefaultDeadZoneForceFeedback : kDefaultDeadZoneOther);
        }
        if (platform::failed(setAxisDeadZone(i, static_cast<int>(zone)))) rec.axisUsable[i] = 0;
    }

    currentDevice->acquire();
    return platform::kResultOk;
}

uint32_t reselectJoystick(int index) {
    return set_cur_joystick(index, rememberedDeadZone);
}

uint32_t setAxisDeadZone(int axis, int value) {
    if (!currentDevice) return platform::kErrNotInitialized;
    return currentDevice->setAxisDeadZone(axis, static_cast<uint32_t>(value));
}

// Both callbacks run whatever the device answers, so the second one must cope with an acquire that
// failed. The result returned is the device's own.
uint32_t AcquireJoystick(int flag) {
    if (!currentDevice) return 1;
    joystickLog("\n\nJOYSTICK:AcquireJoystick - acqJoyCBF1");
    if (acqJoyCBF1) acqJoyCBF1(flag);
    uint32_t r;
    if (flag) {
        joystickLog("\nJOYSTICK:AcquireJoystick -   ACQUIRE");
        r = currentDevice->acquire();
    } else {
        joystickLog("\nJOYSTICK:AcquireJoystick - UNACQUIRE");
        r = currentDevice->unacquire();
    }
    joystickLog("\nJOYSTICK:AcquireJoystick - acqJoyCBF2");
    if (acqJoyCBF2) acqJoyCBF2(flag);
    joystickLog("\nJOYSTICK:AcquireJoystick - result=%08X%s", r, resultName(r));
    return r;
}

uint32_t joySetAutoCenter(int flag) {
    uint32_t r = platform::kErrNotInitialized;
    if (ForceDevice* forces = currentForceDevice()) {
        joystickLog(flag ? "\nJOYSTICK:joySetAutoCenter - ON" : "\nJOYSTICK:joySetAutoCenter - OFF");
        // The device is released and acquired directly rather than through AcquireJoystick, so the
        // callbacks do not run. Note that it ends up acquired even if it was released before the
        // call.
        currentDevice->unacquire();
        r = forces->setAutocenter(flag != 0);
        currentDevice->acquire();
        if (!platform::failed(r)) return r;
    }
    // The number only tells the causes apart in the log line. Without a force-feedback device r
    // keeps kErrNotInitialized, which logs i=3.
    int i = 0;
    switch (r) {
        case platform::kErrUnsupported:
            i = 5;
            break;
        case platform::kErrObjectNotFound:
            i = 4;
            break;
        case platform::kErrNotInitialized:
            i = 3;
            break;
        case platform::kErrInvalidParams:
            i = 2;
            break;
        default:
            break;
    }
    joystickLog("\nJOYSTICK:SetProperty( DIPROP_AUTOCENTER )failed - %08Xh i=%d", r, i);
    return r;
}

uint32_t joySendFFBCommand(uint32_t flags) {
    joystickLog("\nJOYSTICK:joySendFFBCommand - %08Xh", flags);
    ForceDevice* forces = currentForceDevice();
    if (!forces) return platform::kErrNotInitialized;
    // The whole value is compared, not single bits, so a combination such as 6 (stop and pause) is
    // refused with kErrInvalidParams.
    switch (flags) {
        case kFfbStopAll:
            return forces->stopAll();
        case kFfbPause:
            return forces->pause();
        case kFfbContinue:
            return forces->resume();
        default:
            return platform::kErrInvalidParams;
    }
}

uint32_t pollJoystick(platform::JoystickState* state) {
    if (!currentDevice) return platform::kErrNotInitialized;
    uint32_t r = currentDevice->poll();
    // Losing or releasing the device is expected here, so it is acquired again and read in the
    // same call. Other poll errors do not stop the read, whose own result then decides.
    if (r == platform::kErrInputLost || r == platform::kErrNotAcquired) {
        r = currentDevice->acquire();
        if (platform::failed(r)) return r;
    }
    r = currentDevice->readState(state);
    // The device was lost between the poll and the read. If it can be acquired again the call
    // reports success, although the caller's state holds no new reading from this call.
    if (r == platform::kErrInputLost) {
        const uint32_t a = currentDevice->acquire();
        return platform::failed(a) ? a : platform::kResultOk;
    }
    return r;
}

// joySetAutoCenter leaves a force-feedback device acquired, so the release has to come after it.
// The calls before reselectJoystick act on the old device, the last one on the new.
void switchJoystickForConfig(int joystickIndex) {
    joySetAutoCenter(0);
    AcquireJoystick(0);
    reselectJoystick(joystickIndex);
    // Debug mode marks the device as force-feedback capable whether or not it is.
    // currentForceDevice still asks the device itself and can return null.
    if (joystickDebug) {
        joystickActive = 1;
        if (currentIndex >= 0) ffCapable[currentIndex] = 1;
        currentFF = 1;
        AcquireJoystick(1);
    } else if (joystickActive && currentFF) {
        // A valid reselect has already acquired the device, but without the callbacks; this call
        // runs them. A device without force feedback skips it, and if index -1 left it released,
        // pollJoystick acquires it again.
        AcquireJoystick(1);
    }
    joySetAutoCenter(1);
}

void releaseJoysticks() {
    releaseFFBEffects();
    // Centring is restored while the device is still open, because closeDevices destroys it and
    // clears the pointer that currentForceDevice depends on.
    if (currentDevice) {
        currentDevice->unacquire();
        if (ForceDevice* forces = currentForceDevice()) forces->setAutocenter(savedAutoCenter != 0);
    }
    closeDevices();
    if (layerOpen) platform::closeInput();
    layerOpen = false;
}

int currentJoystickIndex() {
    return currentDevice ? currentIndex : -1;
}

const JoystickRecord* currentJoystickRecord() {
    return currentDevice ? &joystickRecords[currentIndex] : nullptr;
}

bool currentJoystickForceFeedback() {
    return currentDevice && currentFF;
}

// The pointer belongs to the current device and dies with it, so it should be fetched for each use
// and not kept across initJoysticks or releaseJoysticks.
ForceDevice* currentForceDevice() {
    return currentDevice && currentFF ? currentDevice->forces() : nullptr;
}

uint32_t currentAxisDeadZone(int axis) {
    return currentDevice ? currentDevice->axisDeadZone(axis) : 0;
}
