// Patch-folder and game-folder fixtures.
#include "testkit/patch_folder_writer.h"

#include <filesystem>

#include "platform/profile.h"
#include "testkit/scheme_writer.h"

namespace testkit {

namespace {

void writeFiles(const std::string& folder, const std::vector<FixtureFile>& files) {
    for (const FixtureFile& file : files) writeSchemeFile(folder + "/" + file.name, file.contents);
}

}  // namespace

// Wraps all entries in one outer list, so the file holds a single datum with the version last.
// {"Patch 1.01"} and "1.01" give ((description "Patch 1.01") (version "1.01")); with no
// descriptions the version stands alone.
std::string patchDescriptionText(const std::vector<std::string>& descriptions, const std::string& version) {
    std::vector<SchemeDatum> entries;
    for (const std::string& text : descriptions)
        entries.push_back(schemeList({schemeSymbol("description"), schemeString(text)}));
    entries.push_back(schemeList({schemeSymbol("version"), schemeString(version)}));
    return schemeFileText({schemeList(entries)});
}

void writePatchFolder(const std::string& folder, const PatchFolderSpec& spec) {
    std::error_code ec;
    // The form with an error code does not throw on a file system error, and a folder that already
    // exists is no error. The folder comes first because the files below go into it.
    std::filesystem::create_directories(folder, ec);
    const std::string settings = folder + "/upgrade.i";
    platform::profileWriteString(settings, "main", "application_name", spec.applicationName);
    // The settings' version is fixed here and does not follow the version inside
    // `spec.description`; a test of another version has to change both.
    platform::profileWriteString(settings, "main", "version", "1.01");
    std::string list;
    for (const std::string& line : spec.listLines) list += line + "\r\n";
    // The list is written even when it has no lines, unlike the description and the start-up file,
    // which are left out when empty.
    writeSchemeFile(folder + "/upgrade.lst", list);
    writeFiles(folder, spec.files);
    if (!spec.description.empty()) writeSchemeFile(folder + "/patch.scq", spec.description);
    if (!spec.startUpFile.empty()) writeSchemeFile(folder + "/init.sch", spec.startUpFile);
}

void writeGameFolder(const std::string& folder, const GameFolderSpec& spec) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Only the module's presence matters to this fixture: its contents are four bytes, no scene.
    if (spec.fullInstall) writeSchemeFile(folder + "/COMMON/COMMON.B3D", "B3D\n");
    // The default text "()\n" is not empty, so a plain GameFolderSpec still gets an information
    // file; set the text to "" to have none.
    if (!spec.information.empty()) {
        if (spec.plainInformation) {
            writeSchemeFile(folder + "/ksdnfo.scq", spec.information);
        } else {
            writeScrambledSchemeFile(folder + "/ksdnfo.scq", spec.information, defaultSchemeSeed());
        }
    }
    writeFiles(folder, spec.files);
}

bool writeUninstallEntry(const std::string& registryFile, const std::string& applicationName,
                         const std::string& homeDir) {
    // The whole registry path serves as a section name of the settings file, with "HomeDir" as a
    // key in it.
    const std::string key =
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + applicationName;
    return platform::profileWriteString(registryFile, key, "HomeDir", homeDir);
}

PatchFixtureFolders writePatchFixture(const std::string& root, const PatchFolderSpec& patch,
                                      const GameFolderSpec& game) {
    std::error_code ec;
    // The game folder is named in the registry: absolute, as an installer
    // leaves it.
    const std::filesystem::path base = std::filesystem::absolute(root, ec).lexically_normal();
    PatchFixtureFolders folders{(base / "patch").string(), (base / "game").string(),
                                (base / "registry.ini").string()};
    writePatchFolder(folders.patch, patch);
    writeGameFolder(folders.game, game);
    // The same application name goes into the patch's "upgrade.i" and into this key, which links
    // the patch to the installed game.
    writeUninstallEntry(folders.registry, patch.applicationName, folders.game);
    return folders;
}

PatchFolderSpec samplePatchSpec() {
    PatchFolderSpec spec;
    // List lines use '\' as the installer's list does, while the fixture files below use '/'. The
    // folder "maps\" has its own line ahead of the file in it.
    spec.listLines = {"; patch 1.01", "bin\\game.dat", "maps\\", "maps\\town.map", "readme.txt"};
    spec.files = {
        {"bin/game.dat", std::string(50000, 'g')}, {"maps/town.map", "town"}, {"readme.txt", "read me"}};
    spec.description = patchDescriptionText({"Patch 1.01"}, "1.01");
    return spec;
}

GameFolderSpec sampleGameSpec() {
    GameFolderSpec spec;
    // Three bytes here against 50000 in the patch, so a replaced file can be told by its size
    // alone.
    spec.files = {{"bin/game.dat", "old"}};
    spec.information = "((installed \"1.0\"))\n";
    return spec;
}

}  // namespace testkit
