// make_sample_patch <folder>: writes the sample patch, an installed game
// for it and the registry entry that names the game, so `rovanfix` can be
// tried by hand: run it from <folder>/patch with ROVAN_REGISTRY naming
// <folder>/registry.ini.
#include <cstdio>

#include "platform/fs.h"
#include "testkit/patch_folder_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const testkit::PatchFixtureFolders written =
        testkit::writePatchFixture(argv[1], testkit::samplePatchSpec(), testkit::sampleGameSpec());
    if (!platform::fileExists(written.patch + "/upgrade.lst") || !platform::fileExists(written.registry)) {
        std::fprintf(stderr, "cannot write the sample patch into %s\n", argv[1]);
        return 1;
    }
    std::printf("cd '%s' && ROVAN_REGISTRY='%s' rovanfix\n", written.patch.c_str(), written.registry.c_str());
    return 0;
}
