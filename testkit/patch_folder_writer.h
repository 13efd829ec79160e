// Writers of the patch installer's fixtures: a patch folder (its settings
// "upgrade.i", copy list "upgrade.lst", description "patch.scq" and files),
// an installed game folder (the common module, the information file
// "ksdnfo.scq" scrambled with the game's seed, other files) and the game's
// uninstall entry in the registry's settings file.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct FixtureFile {
    std::string name;  // relative, '/' between folders
    std::string contents;
};

struct PatchFolderSpec {
    std::string applicationName = "Quorrel 2";
    // Lines of "upgrade.lst", each written with "\r\n" as a Windows
    // editor leaves them.
    std::vector<std::string> listLines;
    std::vector<FixtureFile> files;
    // The text of "patch.scq" (none when empty), e.g. from
    // `patchDescriptionText`.
    std::string description;
    // The interpreter's start-up file "init.sch" (none when empty).
    std::string startUpFile;
};

// A description datum: ((description "text") ... (version "v")).
std::string patchDescriptionText(const std::vector<std::string>& descriptions, const std::string& version);

void writePatchFolder(const std::string& folder, const PatchFolderSpec& spec);

struct GameFolderSpec {
    // False leaves out "COMMON/COMMON.B3D", as a minimal installation does.
    bool fullInstall = true;
    // The text of "ksdnfo.scq" (none when empty), scrambled with the game's
    // seed unless `plainInformation`.
    std::string information = "()\n";
    bool plainInformation = false;
    std::vector<FixtureFile> files;
};

void writeGameFolder(const std::string& folder, const GameFolderSpec& spec);

// The uninstall entry `applicationName` with the value "HomeDir" =
// `homeDir`, in the registry's settings file `registryFile`.
bool writeUninstallEntry(const std::string& registryFile, const std::string& applicationName,
                         const std::string& homeDir);

// A patch folder "patch" and a game folder "game" side by side under one
// root, with the registry's settings file "registry.ini" naming "game" as
// the installed game of the patch's application name.
struct PatchFixtureFolders {
    std::string patch;
    std::string game;
    std::string registry;
};
PatchFixtureFolders writePatchFixture(const std::string& root, const PatchFolderSpec& patch,
                                      const GameFolderSpec& game);

// The sample patch: three files and one folder (and a comment) for a game
// that has an older "bin\game.dat" and some information of its own.
PatchFolderSpec samplePatchSpec();
GameFolderSpec sampleGameSpec();

}  // namespace testkit
