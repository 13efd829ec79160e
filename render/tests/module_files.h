// A small world module in files, shared by the module, resource-map and
// overlay tests: its scene file, its resource map in any form, and the
// pictures, masks and colour tables the map holds, each with pixel values
// a test can recognise.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/name_table.h"
#include "render/load_fatal.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"

namespace {

// A true-colour 16-bit picture whose pixel i (rows top to bottom) is
// first + i.
inline testkit::TgaPicture picture16(int width, int height, uint16_t first) {
    testkit::TgaPicture p;
    p.width = width;
    p.height = height;
    p.pixelBits = 16;
    for (int i = 0; i < width * height; ++i) {
        const uint16_t v = static_cast<uint16_t>(first + i);
        p.pixels.push_back(static_cast<uint8_t>(v));
        p.pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    return p;
}

inline std::vector<uint8_t> textureFile(int width, int height, uint16_t first) {
    return testkit::tgaFile(picture16(width, height, first));
}

// A colour table whose entry i is (red + i, i, 255 − i) (wrapping).
inline std::vector<uint8_t> paletteFile(int red) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(static_cast<uint8_t>(red + i));
        rgb.push_back(static_cast<uint8_t>(i));
        rgb.push_back(static_cast<uint8_t>(255 - i));
    }
    return testkit::plmFile(rgb);
}

// A 16-bit mask of width × height whose opaque pixels are first + i.
inline std::vector<uint8_t> maskBytes(int width, int height, uint16_t first) {
    std::vector<uint16_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(i % 3 == 0 ? 0 : static_cast<uint16_t>(first + i));
    return testkit::maskFile("MS16", width, height, pixels);
}

// The materials the sample scene names.
inline std::vector<std::string> sampleMaterialNames() {
    return {"grass", "road", "mat_road", "mat_road3", "mat_road9", "water"};
}

// The sample map: every section, textures loaded now and on demand, a bump
// map, a mask, two colour tables, a backdrop, effects and materials.
inline testkit::ResourceMapWriter sampleMap() {
    testkit::ResourceMapWriter w;
    w.lines("COLORS", {"0 0 0", "255 255 255"});
    w.lines("EFFECTS", {"fog thick grey", "quiet"});
    w.section("TEXTUREFILES", {testkit::fileEntry("grass.txr", textureFile(4, 4, 100)),
                               testkit::fileEntry("road.txr noload memfix", textureFile(8, 8, 200)),
                               testkit::fileEntry("wave.txr", textureFile(2, 2, 300)),
                               testkit::fileEntry("bump.txr bumpcoord", textureFile(2, 2, 400))});
    w.section("MASKFILES", {testkit::fileEntry("fence.msk", maskBytes(3, 2, 500))});
    w.section("PALETTEFILES", {testkit::fileEntry("day.plm", paletteFile(10)),
                               testkit::fileEntry("night.plm", paletteFile(20))});
    w.section("BACKFILES", {testkit::fileEntry("sky.txr", textureFile(16, 8, 600))});
    w.materials({{"grass", "tex 1 col 3"},
                 {"road", "\"ttx\" 2 msk 1 move 0.5 0.25"},
                 {"mat_road", "tex 2"},
                 {"mat_road3", "tex 2 rot 90"},
                 {"mat_road9", "tex 3 env2 0.5 att 1"},
                 {"water", "itx 4 transp 0.5 col 300"}});
    return w;
}

inline testkit::B3dWriter sceneWith(const std::vector<std::string>& materials) {
    testkit::B3dWriter w;
    for (const std::string& m : materials) w.material(m);
    return w;
}

// Reads a map in the given form from the folder into the module: the text
// form from files written there, the binary forms from "<name>.res" or
// "<name>.rmp". Null on success, else the reader's text.
inline const char* readMapInForm(qvModule& module, const testkit::ResourceMapWriter& map, int form,
                                 const testkit::TempDir& dir, const std::string& name = "world") {
    const std::string folder = dir.path() + "/";
    if (form == kResourceMapText) {
        map.writeText(dir.path(), name + ".pro");
        std::FILE* f = std::fopen((folder + name + ".pro").c_str(), "rb");
        const char* r = module.readResourceMap(folder.c_str(), f, form, (folder + name + ".pro").c_str());
        if (f) std::fclose(f);
        return r;
    }
    const std::string path = folder + name + (form == kResourceMapMapped ? ".rmp" : ".res");
    map.writeBinary(path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    return module.readResourceMap(folder.c_str(), f, form, path.c_str());
}

// A handler that records fatal reports and returns.
inline std::vector<std::string>& fatalReports() {
    static std::vector<std::string> reports;
    return reports;
}
inline void recordFatal(const char* text, const char* detail) {
    fatalReports().push_back(std::string(text ? text : "") + (detail ? detail : ""));
}

// For the length of a test: fatal reports are recorded and return, and the
// name table is emptied afterwards.
class RecordedFatals {
public:
    RecordedFatals() {
        fatalReports().clear();
        setLoadFatalHandler(&recordFatal);
    }
    ~RecordedFatals() {
        setLoadFatalHandler(nullptr);
        NameTable::clear();
    }
    RecordedFatals(const RecordedFatals&) = delete;
    RecordedFatals& operator=(const RecordedFatals&) = delete;
};

}  // namespace
