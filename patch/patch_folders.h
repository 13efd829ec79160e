// The two folders the installer works between, its settings file and the
// look-up of the installed game.
#pragma once

#include <cstddef>
#include <string>

struct PatchFolders {
    std::string source;  // the patch's folder: the working folder at start
    std::string game;    // the installed game's folder; "" when not found

    // The folder, a backslash and the name (the name may hold further
    // backslashes; platform/fs reads them as separators).
    std::string sourcePath(const std::string& name) const { return source + "\\" + name; }
    std::string gamePath(const std::string& name) const { return game + "\\" + name; }
};

// The settings file of the patch folder and its values, each at most
// kSettingLimit characters.
constexpr const char* kSettingsFile = "upgrade.i";
constexpr const char* kSettingsSection = "main";
constexpr std::size_t kSettingLimit = 1023;

struct InstallerSettings {
    std::string applicationName;  // the game's uninstall entry
    std::string version;          // read, not used
    std::string iniFile;          // read, not used
    std::string section;          // read, not used
};

InstallerSettings readSettings(const PatchFolders& folders);

// Where installed programs leave their uninstall entries; the game folder is
// the value "HomeDir" of the game's entry.
constexpr const char* kUninstallKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kHomeDirValue = "HomeDir";

// The game folder of the entry `applicationName`; "" when the name is empty
// or the entry or its value is missing.
std::string findGameFolder(const std::string& applicationName);
