// The session's picture sets.
#include "testkit/session_sets.h"

#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_canvas.h"
#include "testkit/sample_sounds.h"
#include "testkit/session_pictures.h"

namespace testkit {

// Gathers the sounds once, then writes both "esc" maps with the same sounds but each mode's own
// pictures, and both "IND" maps with identical picture bytes. A failed write makes the result
// false without stopping the later ones.
bool writeSessionSets(const std::string& commonFolder) {
    std::vector<SampleSound> sounds = sampleGameSounds();
    for (SampleSound& voice : sampleTalkVoices()) sounds.push_back(std::move(voice));
    std::vector<MapEntry> files, sources;
    for (size_t i = 0; i < sounds.size(); ++i) {
        files.push_back(fileEntry(sounds[i].name + ".wav", std::move(sounds[i].wave)));
        // The number is the sound's one-based place in `files`, so i = 0 gives "<name> 1"; both
        // lists must keep the same order.
        sources.push_back(lineEntry(sounds[i].name + " " + std::to_string(i + 1)));
    }
    bool ok = true;
    SessionPictureSets sets = sessionPictures();
    for (int mode : {15, 16}) {
        SessionPictures& pictures = mode == 15 ? sets.m15 : sets.m16;
        ResourceMapWriter map;
        map.section("PALETTEFILES", {fileEntry("esc.plm", greyPlmFile())});
        map.section("SOUNDFILES", files);
        map.section("SOUNDS", sources);
        // Each mode's pictures serve one pass and can be moved out; the sound lists are needed
        // again for mode 16.
        map.section("TEXTUREFILES", std::move(pictures.textures));
        map.section("MASKFILES", std::move(pictures.masks));
        // The write stands before `&& ok`, so a failed esc15.res does not skip esc16.res.
        ok = map.writeBinary(commonFolder + "/esc" + std::to_string(mode) + ".res") && ok;
    }
    // The loading screen's picture over the screen and the bar that grows
    // across its foot.
    SampleCanvas picture = panelPicture(800, 600, "LOADING", 280);
    SampleCanvas runner(800, 12, rgb565(240, 210, 40));
    runner.frame(rgb565(120, 90, 10));
    const std::vector<uint8_t> pictureBytes = picture.texture(), runnerBytes = runner.texture();
    for (const char* mode : {"15", "16"}) {
        // Mode 15 names its picture "m15\loadpix.txr".
        const std::string folder = std::string("m") + mode + "\\";
        ResourceMapWriter map;
        map.section("PALETTEFILES", {fileEntry("IND.plm", greyPlmFile())});
        map.section("TEXTUREFILES", {fileEntry(folder + "loadpix.txr", pictureBytes),
                                     fileEntry(folder + "loadrunner.txr", runnerBytes)});
        ok = map.writeBinary(commonFolder + "/IND" + mode + ".res") && ok;
    }
    return ok;
}

}  // namespace testkit
