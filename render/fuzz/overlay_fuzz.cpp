// Overlay files of any content over a small module: reading never crashes
// or leaks; rooms are entered, palettes applied, surfaces made and released,
// and the system goes away leaving the module's resources whole for the
// next file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/overlay.h"
#include "render/surface.h"
#include "render/view_render_context.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"

namespace {

// Writes each input to disk as an overlay file, reads it against a small module and runs the
// resulting system through its rooms, palettes and clusters. The module is built once and shared
// by all inputs, so each run must attach its own overlay system and detach it again before
// returning. Load errors go to this empty handler while an input is processed.
void ignoreFatal(const char*, const char*) {}

std::vector<uint8_t> texture(int w, int h) {
    testkit::TgaPicture p;
    p.width = w;
    p.height = h;
    // Two bytes per pixel, all with the same value.
    p.pixels.assign(static_cast<size_t>(w * h * 2), 0x35);
    return testkit::tgaFile(p);
}

// Rooms r1, r2; textures t1–t3 on demand and t4 loaded now; a mask on
// demand; two colour tables; a backdrop.
struct World {
    // Declared first and so destroyed last, after the module that was read from files in this
    // folder.
    testkit::TempDir dir;
    std::string folder;
    std::unique_ptr<qvModule> module;
    World() {
        folder = dir.path() + "/";
        testkit::B3dWriter scene;
        scene.add(testkit::b3d::room("r1"));
        scene.add(testkit::b3d::room("r2"));
        scene.write(folder + "w.b3d");
        testkit::ResourceMapWriter map;
        map.section("TEXTUREFILES", {testkit::fileEntry("t1.txr noload memfix", texture(4, 4)),
                                     testkit::fileEntry("t2.txr noload memfix", texture(8, 4)),
                                     testkit::fileEntry("t3.txr noload memfix", texture(2, 2)),
                                     testkit::fileEntry("t4.txr", texture(2, 2))});
        map.section("MASKFILES",
                    {testkit::fileEntry("m1.msk noload", testkit::maskFile("MS16", 2, 2, {0, 1, 2, 0}))});
        // 256 triples, 768 bytes in all, where entry i is (i, i, i); both colour tables share
        // them.
        std::vector<uint8_t> grey;
        for (int i = 0; i < 256; ++i)
            grey.insert(grey.end(),
                        {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
        map.section("PALETTEFILES", {testkit::fileEntry("p1.plm", testkit::plmFile(grey)),
                                     testkit::fileEntry("p2.plm", testkit::plmFile(grey))});
        map.section("BACKFILES", {testkit::fileEntry("sky.txr", texture(4, 2))});
        map.writeBinary(folder + "w.res");
        module = std::make_unique<qvModule>("w");
        if (std::FILE* f = std::fopen((folder + "w.b3d").c_str(), "rb")) {
            module->readB3d(f);
            std::fclose(f);
        }
        const std::string res = folder + "w.res";
        module->readResourceMap(folder.c_str(), std::fopen(res.c_str(), "rb"), kResourceMapBinary,
                                res.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Installed before the static world below, so it also covers the reports of building it on the
    // first call.
    setLoadFatalHandler(&ignoreFatal);
    static World world;
    const std::string path = world.folder + "w.ovl";
    // Opening with "wb" truncates the file, so a short input keeps no tail of a longer one before
    // it.
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    {
        // The last argument cycles through 0, 1 and 2 with the input's length, so the same input
        // repeats the same run.
        std::unique_ptr<OverlaySystem> system =
            readOverlayFile(path.c_str(), world.module.get(), static_cast<int>(size % 3));
        Surface screen(4, 4, 2, 0);
        ViewRenderContext ctx(&screen);
        ctx.setModule(world.module.get());
        world.module->setOverlaySystem(std::move(system));
        // The move above left system empty; the module owns the overlay system now and s only
        // borrows it.
        OverlaySystem* s = world.module->overlaySystem();
        for (const auto& record : s->rooms()) {
            // The room is entered first, so that applyPalette works on a context that has already
            // taken it.
            ctx.enterRoom(record.get());
            s->applyPalette(&ctx);
        }
        for (Cluster* c : s->clusters()) {
            c->makeSurfaces();
            c->releaseSurfaces();
            c->unload();
        }
        // Detached while ctx and screen still exist; s and the cluster pointers must not be used
        // after this.
        world.module->setOverlaySystem(nullptr);
    }
    setLoadFatalHandler(nullptr);
    return 0;
}
