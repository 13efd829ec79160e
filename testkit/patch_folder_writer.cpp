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

std::string patchDescriptionText(const std::vector<std::string>& descriptions, const std::string& version) {
    std::vector<SchemeDatum> entries;
    for (const std::string& text : descriptions)
        entries.push_back(schemeList({schemeSymbol("description"), schemeString(text)}));
    entries.push_back(schemeList({schemeSymbol("version"), schemeString(version)}));
    return schemeFileText({schemeList(entries)});
}

void writePatchFolder(const std::string& folder, const PatchFolderSpec& spec) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string settings = folder + "/upgrade.i";
    platform::profileWriteString(settings, "main", "application_name", spec.applicationName);
    platform::profileWriteString(settings, "main", "version", "1.01");
    std::string list;
    for (const std::string& line : spec.listLines) list += line + "\r\n";
    writeSchemeFile(folder + "/upgrade.lst", list);
    writeFiles(folder, spec.files);
    if (!spec.description.empty()) writeSchemeFile(folder + "/patch.scq", spec.description);
    if (!spec.startUpFile.empty()) writeSchemeFile(folder + "/init.sch", spec.startUpFile);
}

void writeGameFolder(const std::string& folder, const GameFolderSpec& spec) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (spec.fullInstall) writeSchemeFile(folder + "/COMMON/COMMON.B3D", "B3D\n");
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
    const std::string key =
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + applicationName;
    return platform::profileWriteString(registryFile, key, "HomeDir", homeDir);
}

}  // namespace testkit
