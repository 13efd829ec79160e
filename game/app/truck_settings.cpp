// Reading ".\truck.ini" at start-up and the room's place on the screen.
#include "game/app/truck_settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/ini.h"
#include "game/app/game_state.h"
#include "physics/car_settings.h"
#include "physics/fatal_report.h"
#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "physics/tech_values.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "viewer/joystick.h"

namespace {

// The [CAR] and [ENV] texts come through a 16-byte buffer; the tech list
// name through one that holds one character more than its limit, so a
// longer name shows as cut.
constexpr size_t kSwitchBuffer = 16;

int readSwitch(const char* file, const char* section, const char* key, const char* def) {
    return platform::profileGetString(file, section, key, def, kSwitchBuffer) == "on" ? 1 : 0;
}

std::string currentFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    return ec ? std::string(".") : folder;
}

std::string readCarSection(const char* file, TruckSettings& out) {
    const std::string name =
        platform::profileGetString(file, "CAR", "tch_file", kNoTechList, kTechListNameLimit + 2);
    if (name == kNoTechList || name.empty() || name.size() > static_cast<size_t>(kTechListNameLimit))
        return "There is NO appointed tch_file in INI_FILE";
    out.techListPath = ".\\" + name;
    out.f5f6f7 = readSwitch(file, "CAR", "f5f6f7", "off");
    out.bolvanShow = readSwitch(file, "CAR", "bolvan_show", "off");
    out.traceRoad = readSwitch(file, "CAR", "trace_road", "off");
    out.traceVeh = readSwitch(file, "CAR", "trace_veh", "off");
    readTechLongs("CAR", "maskXview0", 0, out.maskXview0, file, kViewModes);
    readTechLongs("CAR", "maskYview0", 10, out.maskYview0, file, kViewModes);
    readTechLongs("CAR", "maskYview1", 380, out.maskYview1, file, kViewModes);
    readTechLongs("CAR", "maskYtile", 430, out.maskYtile, file, kViewModes);
    out.kmph = readSwitch(file, "CAR", "kmph", "on");
    out.asts = readSwitch(file, "CAR", "ASTS", "off");
    out.helicopters = readSwitch(file, "CAR", "helicopters", "on");
    out.turnHead = readSwitch(file, "CAR", "turnHead", "off");
    out.showGuilty = readSwitch(file, "CAR", "show_guilty", "off");
    return {};
}

}  // namespace

TruckSettings& truckSettings() {
    return gameState().settings;
}

TruckIniResult loadTruckSettings(const char* file, TruckSettings& out) {
    TruckIniResult result;
    if (!platform::fileExists(platform::resolvePath(file))) {
        char text[201];
        std::snprintf(text, sizeof text, "\"%s\" was not found in %s", file, currentFolder().c_str());
        result.fault = text;
        return result;
    }
    out = TruckSettings{};
    out.prnJoy = readSwitch(file, "ENV", "prn_joy", "off");
    out.prnSlave = readSwitch(file, "ENV", "prn_slave", "off");
    out.prnDynamics = readSwitch(file, "ENV", "prn_dynamics", "off");
    out.prnTimeStatistics = readSwitch(file, "ENV", "prn_time_statistics", "off");
    readIniInt("ENV", "joydeadzone", -1, &out.joyDeadZone, file);
    result.fault = readCarSection(file, out);
    return result;
}

void readTruckIni() {
    TruckSettings& settings = truckSettings();
    const TruckIniResult result = loadTruckSettings(kTruckIni, settings);
    if (!result.fault.empty()) fatalDynamicError(result.fault.c_str());
    joystickDebug = settings.prnJoy;
    carSettings().asts = settings.asts != 0;
    carSettings().gripFactor = 1.4f;
    techErrorCallback = fatalDynamicError;
    if (loadTechCache() && loadTrashCache()) return;
    readTechFile(settings.techListPath);
    readTrashTech(settings.techListPath, true);
}

SurfaceRect roomRectangle(int width, int height) {
    if (height >= 480) return {0, 90, width, 390};
    const int top = std::max(0, (480 - height) / 2);
    return {0, top, width, std::min(top + 300, height)};
}
