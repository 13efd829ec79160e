// The reader of ".\kmjin.ini" and the matching of joysticks to its sections.
//
// The file is read within fixed bounds: section names collected into 1300
// bytes, at most 13 sections, at most 47 keys of 4700 bytes per section,
// "type" cut to 19 characters and every other value to 99.
#include "viewer/device_sections.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "viewer/joystick.h"
#include "viewer/key_names.h"

// Builds the list of known device models and fills the configuration table from the attached
// joysticks. loadDeviceSections empties the list, puts in the built-ins and then runs readSection
// for the names it finds in the INI file; a fault stops the reading and its text goes back through
// the caller's string. matchInputDevices asks findDeviceConfig for a section per joystick and
// copies that section's configuration into the next slot. Both searches run over the shared
// deviceSections, so the loading has to be done before the matching.
DeviceSectionList deviceSections;
const char kKmjinFile[] = ".\\kmjin.ini";

DeviceSection& DeviceSectionList::addNewest() {
    sections_.emplace_front();
    return sections_.front();
}

namespace {

constexpr size_t kLineBuffer = 300;
constexpr size_t kSectionNamesBuffer = 1300;
constexpr size_t kKeyListBuffer = 4700;
constexpr size_t kTypeBuffer = 20;
constexpr size_t kValueBuffer = 100;
constexpr int kMaxSections = 13;
constexpr int kMaxKeys = 47;
constexpr int kFolderTextLimit = 200;
// What a missing key reads as.
const char kMissing[] = "$$$.$$$";

const char kActLabsPrefix[] = "ACT LABS Force RS";
constexpr size_t kActLabsPrefixLength = sizeof kActLabsPrefix - 1;

std::string faultText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string faultText(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The action a key names: the key must be the beginning of the action's
// table entry, and the entry must go on with a blank or end there.
int actionOfKey(const std::string& key) {
    if (key.empty() || key.size() >= kActionNameSize) return -1;
    for (int k = 0; k < kGameActionCount; ++k) {
        const char* entry = actionNames[k];
        if (std::strncmp(entry, key.c_str(), key.size()) != 0) continue;
        // The entry matched over the key's whole length, so this reads at most its closing zero.
        // Key VVK_CARV_ACCEL against an entry beginning VVK_CARV_ACCEL2 finds '2' here and the
        // search goes on.
        const char next = entry[key.size()];
        if (next == ' ' || next == '\0') return k;
    }
    return -1;
}

// The code whose whole table entry is the value, among first..last.
ControlCode codeOfValue(const std::string& value, ControlCode first, ControlCode last) {
    for (ControlCode c = first; c <= last; ++c) {
        if (value == keyNames[c]) return c;
    }
    return kNoControl;
}

// The keys of a section that a 4700-byte list (each key with its zero, and a
// final zero) holds, at most 47 of them.
std::vector<std::string> sectionKeys(const std::string& section) {
    std::vector<std::string> keys;
    size_t used = 1;
    for (std::string& key : platform::profileSectionKeys(kKmjinFile, section)) {
        if (static_cast<int>(keys.size()) == kMaxKeys || used + key.size() + 1 > kKeyListBuffer) break;
        used += key.size() + 1;
        keys.push_back(std::move(key));
    }
    return keys;
}

// An axis direction bound to one of the driving actions. The "F" variants
// bind like their plain ones.
void bindAxis(InputDeviceConfig& c, int action, ControlCode code) {
    // Codes run axis by axis, kAxisVariants to each: the quotient picks the axis and the remainder
    // the direction, where 0 and 2 count as plus.
    const int axis = joystickAxisEntry((code - kAxisCodeFirst) / kAxisVariants);
    const int variant = (code - kAxisCodeFirst) % kAxisVariants;
    const bool plus = variant == 0 || variant == 2;
    switch (action) {
        case VVK_CARV_ACCEL:
            c.accelAxis = axis;
            // The two pedals take opposite senses so that a shared axis agrees with itself:
            // accelerating on minus and braking on plus both give 0, the reverse pair gives 1
            // twice.
            c.accelInvert = plus ? 1 : 0;
            // Two different axes make the pedals separate. The brake may still hold the axis
            // readSection preset from the counts, so an ACCEL key on another axis is enough to set
            // this.
            if (c.brakeAxis != kNoAxis && c.brakeAxis != c.accelAxis) c.separatePedals = 1;
            c.pedalsOnAxis = 1;
            break;
        case VVK_CARV_BRAKE:
            c.brakeAxis = axis;
            c.brakeInvert = plus ? 0 : 1;
            if (c.accelAxis != kNoAxis && c.accelAxis != c.brakeAxis) c.separatePedals = 1;
            c.pedalsOnAxis = 1;
            break;
        case VVK_CARV_LEFT:
            c.steerAxis = axis;
            // Left on plus and right on minus both give 0, so either key alone binds the steering;
            // with both present, the one read later holds.
            c.steerInvert = plus ? 0 : 1;
            c.steerOnAxis = 1;
            break;
        case VVK_CARV_RIGHT:
            c.steerAxis = axis;
            c.steerInvert = plus ? 1 : 0;
            c.steerOnAxis = 1;
            break;
        default:
            break;
    }
}

void bindKey(InputDeviceConfig& c, const std::string& key, const std::string& value) {
    const int k = actionOfKey(key);
    if (k < 0) return;
    const ControlCode control = codeOfValue(value, kJoystickButtonFirst, kHatRight);
    if (control != kNoControl) {
        c.secondary[k] = control;
        return;
    }
    if (k > VVK_CARV_BRAKE) return;
    const ControlCode axis = codeOfValue(value, kAxisCodeFirst, kAxisCodeLast);
    if (axis != kNoControl) bindAxis(c, k, axis);
}

// False with the fault's text when the section cannot be used.
bool readSection(const std::string& name, std::string* fault) {
    DeviceSection& s = deviceSections.addNewest();
    s.config.setName(name.c_str());

    const std::string type = platform::profileGetString(kKmjinFile, name, "type", kMissing, kTypeBuffer);
    if (type == kMissing) {
        *fault = "read_defFile_kmjIn(): #1";
        return false;
    }
    // Base 0 lets strtol take 0x0206 as hexadecimal and 518 as decimal for the same value; text
    // that is no number gives 0 and is no fault.
    s.type = static_cast<int32_t>(std::strtol(type.c_str(), nullptr, 0));

    readTechLongs(name.c_str(), "nums", 0, s.nums, kKmjinFile, 4);
    if (s.nums[0] == 0 && s.nums[1] == 0 && s.nums[2] == 0 && s.nums[3] == 0) {
        *fault = "read_defFile_kmjIn(): #2";
        return false;
    }

    InputDeviceConfig& c = s.config;
    // Bindings assumed from the axis count: the first axis steers, and from two axes on the second
    // carries both pedals. They are set before the keys are read so that a key can replace them.
    if (s.nums[0] > 1) {
        c.brakeAxis = c.accelAxis = joystickAxisEntry(1);
        c.pedalsOnAxis = 1;
    }
    if (s.nums[0] > 0) {
        c.steerAxis = joystickAxisEntry(0);
        c.steerOnAxis = 1;
    }

    for (const std::string& key : sectionKeys(name)) {
        const std::string value = platform::profileGetString(kKmjinFile, name, key, kMissing, kValueBuffer);
        if (value == kMissing) {
            *fault = faultText("read_defFile_kmjIn: undefined [%s]%s ", name.c_str(), key.c_str());
            return false;
        }
        bindKey(c, key, value);
    }
    return true;
}

void addBuiltIns() {
    // Its counts stay 0, so findDeviceConfig cannot return it: a device without axes is turned
    // away there, and the generic search asks for one or two.
    deviceSections.addNewest();  // "KEYBOARD only"

    DeviceSection& one = deviceSections.addNewest();
    one.config.setName("One Axis Joystick");
    one.config.steerAxis = joystickAxisEntry(0);
    one.config.steerOnAxis = 1;
    one.nums[0] = 1;

    DeviceSection& two = deviceSections.addNewest();
    two.config.setName("Two Axes Joystick");
    two.config.steerAxis = joystickAxisEntry(0);
    two.config.brakeAxis = two.config.accelAxis = joystickAxisEntry(1);
    two.config.pedalsOnAxis = 1;
    two.config.steerOnAxis = 1;
    two.nums[0] = 2;
}

// The configuration of the wheel's gear shifter: the reverse and the first
// seven gears on the shifter's buttons and the hat.
void makeShifter(InputDeviceConfig& c) {
    c.setName(kShifterConfigName);
    c.secondary[VVK_CARV_GEARR] = kHatRight;
    c.secondary[VVK_CARV_GEAR1] = kJoystickButtonFirst + 5;
    c.secondary[VVK_CARV_GEAR2] = kJoystickButtonFirst + 6;
    c.secondary[VVK_CARV_GEAR3] = kJoystickButtonFirst + 0;
    c.secondary[VVK_CARV_GEAR4] = kJoystickButtonFirst + 1;
    c.secondary[VVK_CARV_GEAR5] = kHatUp;
    c.secondary[VVK_CARV_GEAR6] = kHatLeft;
    c.secondary[VVK_CARV_GEAR7] = kHatDown;
}

}  // namespace

std::vector<std::string> readIniSectionNames(const char* fileName, size_t bufferSize) {
    std::vector<std::string> names;
    std::FILE* f = platform::openFile(fileName ? fileName : "", "r");
    if (!f) return names;
    size_t used = 1;  // the list's final zero
    char line[kLineBuffer];
    while (std::fgets(line, sizeof line, f)) {
        const char* open = std::strchr(line, '[');
        if (!open) continue;
        const char* close = std::strchr(open + 1, ']');
        if (!close) continue;
        std::string name(open + 1, close);
        // A name of 9 characters takes 10 bytes: with a buffer of 20 the first brings the count
        // from 1 to 11, and a second would need 21 and ends the list.
        if (name.empty() || used + name.size() + 1 > bufferSize) break;
        used += name.size() + 1;
        names.push_back(std::move(name));
    }
    std::fclose(f);
    return names;
}

bool loadDeviceSections(std::string* fault) {
    deviceSections.clear();
    addBuiltIns();

    // Opened just to tell a missing file from one without sections, since readIniSectionNames
    // gives an empty list for both. After this fault the built-ins remain in the list.
    std::FILE* f = platform::openFile(kKmjinFile, "r");
    if (!f) {
        *fault = faultText("\"%s\" was not found in %.*s", kKmjinFile, kFolderTextLimit,
                           platform::currentDirectory().c_str());
        return false;
    }
    std::fclose(f);

    const std::vector<std::string> names = readIniSectionNames(kKmjinFile, kSectionNamesBuffer);
    for (size_t i = 0; i < names.size() && static_cast<int>(i) < kMaxSections; ++i) {
        if (!readSection(names[i], fault)) return false;
    }
    return true;
}

void read_defFile_kmjIn() {
    std::string fault;
    if (!loadDeviceSections(&fault)) fatalDynamicError(fault.c_str());
}

int findDeviceConfig(const char* name, uint32_t /*type*/, int axes, int /*buttons*/, int hats, int sliders,
                     const DeviceSection** result) {
    // The result pointer is written only together with a return of 1 or 2, so a caller must test
    // the return value before using it.
    if (axes == 0 || deviceSections.empty()) return 0;
    for (const DeviceSection& s : deviceSections) {
        if (s.nums[0] == axes && s.nums[2] == hats && s.nums[3] == sliders && name &&
            std::strcmp(s.config.name, name) == 0) {
            *result = &s;
            return 1;
        }
    }
    // A device with three or more axes also asks for two. The other counts must all be 0, which
    // keeps sections with buttons, hats or sliders out of the generic search.
    const int32_t wanted = axes == 1 ? 1 : 2;
    for (const DeviceSection& s : deviceSections) {
        if (s.nums[0] == wanted && s.nums[1] == 0 && s.nums[2] == 0 && s.nums[3] == 0) {
            *result = &s;
            return 2;
        }
    }
    return 0;
}

void matchInputDevices() {
    // Counting restarts at 1, so a repeated call fills the slots from there again. An ordinary
    // joystick, the first ACT LABS wheel and another joystick take slot 1, slots 2 and 3, and slot
    // 4, and the count ends at 5.
    inputConfigCount = 1;
    bool doubled = false;
    bool full = false;
    for (int j = 0; j < joystickCount && !full; ++j) {
        const JoystickRecord& rec = joystickRecords[j];
        const bool actLabs = strncasecmp(rec.instanceName, kActLabsPrefix, kActLabsPrefixLength) == 0;
        // The first such wheel gets a second configuration for its shifter;
        // any later one gets only the shifter's.
        const bool twice = actLabs && !doubled;
        if (twice) doubled = true;
        for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
            // Tested on each pass, so a wheel's shifter configuration can be the one without a
            // slot. The flag is needed because break leaves just the inner loop.
            if (inputConfigCount == kInputConfigSlots) {
                warning("no configuration slot of 13 is left for joystick (hex), nor the later ones:", j);
                full = true;
                break;
            }
            InputDeviceConfig& slot = inputConfigs[inputConfigCount];
            const DeviceSection* section = nullptr;
            if (findDeviceConfig(rec.instanceName, rec.devType, rec.axisCount, rec.buttonCount, rec.povCount,
                                 rec.sliderCount, &section) != 0) {
                slot = section->config;
                // A generic section brings its own name, such as Two Axes Joystick, so the
                // device's name is put back after the copy. The joystick index also has to follow
                // the copy, which would overwrite it.
                slot.setName(rec.instanceName);
            }
            slot.joystickIndex = j;
            // Comes last because it renames the slot and replaces the gear bindings just copied.
            if (actLabs && (!twice || pass == 1)) makeShifter(slot);
            ++inputConfigCount;
        }
    }
}
