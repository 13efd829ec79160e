// The known joystick and wheel models: three built-in sections and the
// sections of ".\kmjin.ini", each a configuration with the device's bindings,
// and the matching of the attached joysticks against them that fills the
// configuration table.
//
// ".\kmjin.ini" holds one section per model, named by the device's name:
//
//   [My Wheel]
//   type=0x0206                       ; any integer, read and kept
//   nums=3 10 1 0                     ; axes, buttons, hats, sliders
//   VVK_CARV_GEARUP=J B5       (VK_JOYBUTTON_04)
//   VVK_CARV_ACCEL=J A2-      (VA_JOYSTICK_01)
//
// A key names a game action; a value repeats a whole entry of the key-name
// table (viewer/key_names.h), blanks included: a joystick button or hat
// direction for any action, an axis direction for the four driving actions.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "viewer/input_config.h"

struct DeviceSection {
    int32_t type = 0;
    int32_t nums[4] = {};  // axis, button, hat and slider counts
    InputDeviceConfig config;
};

// The sections, newest first: the last section read from the file comes
// first and the first built-in last, so a file's section wins over a
// built-in with the same counts.
class DeviceSectionList {
public:
    DeviceSection& addNewest();
    void clear() { sections_.clear(); }
    bool empty() const { return sections_.empty(); }
    size_t size() const { return sections_.size(); }
    auto begin() const { return sections_.begin(); }
    auto end() const { return sections_.end(); }

private:
    std::list<DeviceSection> sections_;
};

extern DeviceSectionList deviceSections;

extern const char kKmjinFile[];  // ".\kmjin.ini"

// Reads ".\kmjin.ini" into `deviceSections` (after the three built-ins).
// A missing file, a section without "type", a section whose four "nums" are
// 0 and a key without a value end the program through the fatal reporter;
// nothing else in the file is reported.
void read_defFile_kmjIn();
// The same without the ending: false with the fault's text, the sections
// read before it kept.
bool loadDeviceSections(std::string* fault);

// The section names of an INI file in file order: the text between the first
// '[' of a line and the next ']', wherever they stand in the line (lines are
// read 299 characters at a time). The list ends at an empty name or at the
// first name that would overflow a buffer of `bufferSize` bytes holding each
// name with its zero and a final zero.
std::vector<std::string> readIniSectionNames(const char* fileName, size_t bufferSize);

// The section of a joystick: 1 for an exact match (same name, same axis, hat
// and slider counts), 2 for a generic one (the first section with one axis
// for a one-axis device, else with two), 0 when the device has no axis or
// nothing fits. The type and button count play no part.
int findDeviceConfig(const char* name, uint32_t type, int axes, int buttons, int hats, int sliders,
                     const DeviceSection** result);

// Fills the configuration table from the joystick table: slot 0 keeps the
// keyboard, every joystick gets the next slot (the first "ACT LABS Force RS"
// wheel two, the second for its gear shifter). Joysticks beyond the table's
// 13 slots are left out with one warning.
void matchInputDevices();
