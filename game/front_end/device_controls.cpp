// The key bindings of the current input device in the driver's profile.
#include "game/front_end/device_controls.h"

#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/saves/driver_profile.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "viewer/bindings_record.h"
#include "viewer/input_config.h"

namespace {

// An index outside the table, such as -1 or inputConfigCount itself, falls back to the keyboard
// configuration, so reading and storing a record always have a device name to use.
const char* currentDeviceName() {
    const int index = gameOptions().inputConfigIndex;
    if (index < 0 || index >= inputConfigCount) return kKeyboardConfigName;
    return inputConfigs[index].name;
}

// The record is every primary code followed by every secondary code, each as a 32-bit integer.
// takeRecord reads them back in the same order, so the two must change together.
std::vector<uint8_t> pageRecord(const ControlsScreen& screen) {
    platform::ByteWriter w;
    for (int code : screen.primaryCode) w.i32(code);
    for (int code : screen.secondaryCode) w.i32(code);
    return w.data();
}

// A code no control has becomes "none", so the page never shows or binds
// what a damaged file holds.
int checkedCode(int32_t code) {
    // With 332 display names, 331 is kept, while 332 or -2 becomes -1.
    return code >= -1 && code < kDisplayNameCount ? code : -1;
}

// Does no length check of its own: the caller must have compared the record with
// kBindingsRecordSize.
void takeRecord(ControlsScreen& screen, const std::vector<uint8_t>& record) {
    platform::ByteReader r(record);
    for (int& code : screen.primaryCode) code = checkedCode(r.i32());
    for (int& code : screen.secondaryCode) code = checkedCode(r.i32());
}

// Writes the page's record (and, for an old profile, the format word).
bool storeRecord(ControlsScreen& screen, bool writeFormat) {
    auto profile = openDriverFile(currentDriverName(), kProfileReadWrite);
    if (!profile) return false;
    platform::Storage& root = profile->root();
    if (!writeDeviceRecord(root, currentDeviceName(), pageRecord(screen), true)) {
        warning((std::string("can't create IStream ") + currentDeviceName()).c_str(), 0);
        return false;
    }
    // The format word goes into the same commit as the record.
    if (writeFormat) {
        platform::ByteWriter ver;
        ver.i32(kProfileFormat);
        root.writeStream(kVersionStream, ver.data());
    }
    if (profile->commit() == platform::kStorageOk) return true;
    warning(("can not create Storage " + profilePath(currentDriverName())).c_str(), 0);
    return false;
}

}  // namespace

DeviceControlsLoad loadDeviceControls(ControlsScreen& screen) {
    DeviceControlsLoad result = DeviceControlsLoad::NoProfile;
    if (auto profile = openDriverFile(currentDriverName(), kProfileRead)) {
        const std::optional<int32_t> format = profileFormat(profile->root());
        std::optional<std::vector<uint8_t>> record;
        // A missing format word compares unequal too, so such a profile is handled as OldFormat.
        if (format == kProfileFormat) record = readDeviceRecord(profile->root(), currentDeviceName());
        // Closes the profile before storeRecord opens the same file for writing; the record holds
        // its own bytes and outlives it.
        profile.reset();
        // A record that is too short is treated like a missing one and replaced by the
        // configuration's bindings; extra bytes at the end are ignored.
        if (record && record->size() >= kBindingsRecordSize) {
            takeRecord(screen, *record);
            result = DeviceControlsLoad::Loaded;
        } else {
            result = format == kProfileFormat ? DeviceControlsLoad::NoStream : DeviceControlsLoad::OldFormat;
            screen.loadBindingsFromConfig();
            storeRecord(screen, result == DeviceControlsLoad::OldFormat);
        }
    } else {
        screen.loadBindingsFromConfig();
    }
    screen.applyBindingsToConfig();
    return result;
}

// The bindings are applied even when storing fails, so the player's choice still works in the
// running game.
bool saveDeviceControls(ControlsScreen& screen) {
    const bool stored = storeRecord(screen, false);
    screen.applyBindingsToConfig();
    return stored;
}

namespace {

// Null when there is no menu yet or its page is of another type; both entries below then do
// nothing.
ControlsScreen* controlsPage() {
    MainMenuScreen* menu = mainMenu();
    return menu ? dynamic_cast<ControlsScreen*>(menu->page(kPageControls)) : nullptr;
}

}  // namespace

void loadCurrentDeviceControls() {
    if (ControlsScreen* page = controlsPage()) loadDeviceControls(*page);
}

void saveCurrentDeviceControls() {
    if (ControlsScreen* page = controlsPage()) saveDeviceControls(*page);
}
