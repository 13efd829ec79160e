// The installation check.
#include "patch/installation_check.h"

#include "patch/installer_texts.h"
#include "platform/fs.h"

// Finds the game folder first, since the later checks depend on it, and stops at the first
// failure.
int checkInstallation(PatchFolders& folders, const InstallerSettings& settings, RequiredSpace& space,
                      FreeSpaceQuery freeBytes) {
    folders.game = findGameFolder(settings.applicationName);
    if (folders.game.empty()) return kStringGameNotFound;
    if (!platform::findFile(folders.gamePath(kCommonModuleFile))) return kStringMinimalInstall;
    space = computeRequiredSpace(folders);
    // Divided as double, so fractions count: 1572864 bytes are 1.5 MB, not 1.
    const double freeMB = static_cast<double>(freeBytes(folders.game)) / 1048576.0;
    return freeMB >= space.requiredMB ? 0 : kStringNoDiskSpace;
}
