// The check before a patch is offered: the game is found, was installed
// with its common module, and its disk has room for the patch.
#pragma once

#include <cstdint>
#include <string>

#include "patch/copy_list.h"
#include "patch/patch_folders.h"

// The file every full installation has; without it the game was installed
// in its minimal form, which cannot be patched.
constexpr const char* kCommonModuleFile = "COMMON\\COMMON.B3D";

// Free bytes on the disk of a path.
using FreeSpaceQuery = uint64_t (*)(const std::string& path);

// Finds the game folder (into `folders.game`) and checks it. Returns 0 when
// the game can be patched (`space` then holds the list's sizes), otherwise
// the string id of the reason: kStringGameNotFound, kStringMinimalInstall
// (found before any space is counted) or kStringNoDiskSpace. Free space
// equal to the required space is enough.
int checkInstallation(PatchFolders& folders, const InstallerSettings& settings, RequiredSpace& space,
                      FreeSpaceQuery freeBytes);
