// The game options record.
#include "game/app/game_options.h"

#include <cstring>
#include <string>

#include "engine/ini.h"
#include "platform/profile.h"
#include "sound/music_player.h"

namespace {

constexpr size_t kMusicFolderBuffer = 80;

// The match is exact: "ON" or "1" counts as off.
bool switchOn(const char* file, const char* section, const char* key, const char* def) {
    return platform::profileGetString(file, section, key, def) == "on";
}

}  // namespace

GameOptions& gameOptions() {
    static GameOptions options;
    return options;
}

// Fills a fresh record and assigns it whole at the end, so a field not read here, such as a panel
// switch or the network role, falls back to its default.
void readGameOptions(const char* file, int inputConfigCount) {
    GameOptions o;
    o.inputConfigIndex = readIniInt("EFFECTS", "control", 0, file);
    // Valid indices run from 0 to inputConfigCount - 1: with 4 configurations, both 4 and -1
    // become 0.
    if (o.inputConfigIndex < 0 || o.inputConfigIndex >= inputConfigCount) o.inputConfigIndex = 0;
    o.demoOption = switchOn(file, "EFFECTS", "demo", "off") ? 1 : 0;
    o.arcadeOption = readIniInt("EFFECTS", "arcad", 0, file);
    o.carTruckOption = readIniInt("EFFECTS", "cartruck", 0, file);
    o.vmodeOption = switchOn(file, "EFFECTS", "vmode", "off") ? 1 : 0;
    o.musicOn = switchOn(file, "ENV", "music", "on") ? 1 : 0;
    if (o.musicOn)
        scanMusicFolder(platform::profileGetString(file, "INSTALL", "music", ".", kMusicFolderBuffer));
    // The assignment below would otherwise reset the install mode, which is not read here.
    o.installMode = gameOptions().installMode;
    gameOptions() = o;
}

// Null counts as minimal. Case matters, so "Medium" gives full.
int installModeOf(const char* text) {
    if (!text || std::strcmp(text, "minimal") == 0) return kInstallMinimal;
    if (std::strcmp(text, "medium") == 0) return kInstallMedium;
    return kInstallFull;
}
