// The installer's settings and the game folder's look-up.
#include "patch/patch_folders.h"

#include "platform/profile.h"
#include "platform/registry.h"

// Reads the patch's settings and looks up the installed game: the application name from the
// settings file completes the registry key that findGameFolder queries.
InstallerSettings readSettings(const PatchFolders& folders) {
    const std::string file = folders.sourcePath(kSettingsFile);
    auto read = [&](const char* key) {
        // The size has room for a terminating zero: 1023 + 1 = 1024.
        return platform::profileGetString(file, kSettingsSection, key, "", kSettingLimit + 1);
    };
    InstallerSettings settings;
    settings.applicationName = read("application_name");
    settings.version = read("version");
    settings.iniFile = read("inifile");
    settings.section = read("section");
    return settings;
}

std::string findGameFolder(const std::string& applicationName) {
    // An empty name would leave the key ending in a backslash, with no game's entry named.
    if (applicationName.empty()) return "";
    return platform::registryGetString(std::string(kUninstallKey) + "\\" + applicationName, kHomeDirValue)
        .value_or("");
}
