// A minimal folder the game application starts in: the settings file with a
// tech list, the joystick models, the fixture vehicles' tech list, the
// start-up resources "load.res" (a palette and the menu's background
// "screen2.txr"), the pause marks, the menu font and the message table. The
// sample world writes the same start-up files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

struct GameFolderOptions {
    // Lines of truck.ini's [ENV] (before the defaults, so they win), its
    // [CAR], and further sections after it.
    std::string env;
    std::string car = "tch_file=trucks.tch\n";
    std::string more;
    bool writeLoadRes = true;
    bool writeTruckIni = true;
};

// The start-up resources: a colour table, a 64 × 48 16-bit picture
// "screen2.txr", the placeholder pictures of the front-end screens and the
// further pictures given.
std::vector<uint8_t> startupResourcesFile(std::vector<MapEntry> moreTextures = {},
                                          std::vector<MapEntry> moreMasks = {});

// Writes "load.res" (with the further pictures given) and the pause marks
// "m15\pause.msk" and "m16\pause.msk"; false when a file cannot be written.
bool writeStartupFiles(const std::string& folder, std::vector<MapEntry> moreTextures = {},
                       std::vector<MapEntry> moreMasks = {});

// Writes the folder (created when missing); false when a file cannot be
// written.
bool writeGameFolder(const std::string& folder, const GameFolderOptions& options = {});

}  // namespace testkit
