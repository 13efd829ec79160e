// World modules: their tables, the scene file they read, cameras, road
// joining across portals, drawing from a camera, and a whole module loaded
// from its scene, resource and overlay files.
#include "render/world_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "platform/gfx_commands.h"
#include "render/camera.h"
#include "render/frame_path.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/rasteriser.h"
#include "render/render_device.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "render/tests/module_files.h"
#include "render/texture.h"
#include "render/view_render_context.h"
#include "testkit/overlay_writer.h"
#include "testkit/recording_gfx.h"

namespace {

namespace b3d = testkit::b3d;
using testkit::B3dNode;

// Drives qvModule through its calls: building one from counts, reading scenes, joining roads,
// drawing, and loading a complete module from disk. The fixture's read() writes a scene to a
// temporary folder and parses it back, so tests using it go through the file format.
// DrawingFromACamera builds its module in memory instead and checks what reaches the context and a
// recording device. The name table, the fatal reports and the visit counter live outside the
// module. Tests that follow links between nodes call resolveLinks after reading and before using
// the pointers.
class WorldModule : public ::testing::Test {
protected:
    WorldModule() : format(2) {}
    // Reads a scene into a new module.
    std::unique_ptr<qvModule> read(const testkit::B3dWriter& scene, const char* name = "world") {
        auto m = std::make_unique<qvModule>(name);
        const std::string path = dir.path() + "/" + name + ".b3d";
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a helper
        // returning a pointer cannot do.
        EXPECT_TRUE(scene.write(path));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(m->readB3d(f), 1);
        std::fclose(f);
        return m;
    }
    RecordedFatals fatals;
    FormatGuard format;
    testkit::TempDir dir;
};

TEST_F(WorldModule, ACountsBuiltModuleHasItsTablesAndItsDeclaredPalettes) {
    // Materials, textures, backdrops and sound sources get different counts (3, 4, 1, 5), so a
    // mix-up among these arguments would show below.
    qvModule m(2, 3, 4, 1, 2, 0, 5);
    EXPECT_STREQ(m.name(), "");
    EXPECT_EQ(m.materialCount(), 3);
    EXPECT_EQ(m.materials()[2].nextLayer, -1);
    EXPECT_EQ(m.textures().size(), 4);
    EXPECT_EQ(m.textures()[3], nullptr);
    EXPECT_EQ(m.backdrops().size(), 1);
    EXPECT_EQ(m.masks().size(), 2);
    EXPECT_EQ(m.soundSources().size(), 5);
    // The declared palette count is a limit, not a size: the module starts with none, and each
    // addPalette returns the index it filled.
    EXPECT_EQ(m.paletteCount(), 0);
    EXPECT_EQ(m.addPalette(std::make_unique<Palette>()), 0);
    EXPECT_EQ(m.addPalette(std::make_unique<Palette>()), 1);
    EXPECT_TRUE(fatalReports().empty());
    // The third palette exceeds the two declared. It is reported and not added, and the test
    // carries on because fatals are recorded here.
    m.addPalette(std::make_unique<Palette>());
    EXPECT_EQ(m.paletteCount(), 2);
    ASSERT_EQ(fatalReports().size(), 1u);
    EXPECT_EQ(fatalReports()[0], "Palettes more then declared.");
    // No palettes declared is reported by the constructor itself. The earlier report is still in
    // the list, hence back().
    qvModule none(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(fatalReports().back(), "Palettes may be 1 or more!");
}

TEST_F(WorldModule, ReadsItsSceneNodesMaterialsAndCameras) {
    testkit::B3dWriter w = sceneWith({"stone", "moss"});
    B3dNode hall = b3d::room("hall");
    // This "grp" sits inside the hall and the next one at top level, giving findNode two nodes of
    // one name to choose between.
    hall.add(b3d::group("grp"));
    w.add(std::move(hall));
    w.add(b3d::space("cam_space", {}, 0));
    w.add(b3d::group("grp"));
    w.camera("first", "cam_space", "hall");
    // The camera's text is split at the colon, leaving "left" in firstText. No node bears that
    // name, so its root stays null.
    w.camera("second", "cam_space", "left:right");
    std::unique_ptr<qvModule> m = read(w);
    ASSERT_EQ(m->materialCount(), 2);
    EXPECT_STREQ(m->materials()[1].name, "moss");
    EXPECT_EQ(m->materials()[1].alternative, -1);
    // Links must be resolved before the root and space of "first" are compared with the nodes they
    // name.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    // The camera read last is the module's; both are named.
    qvCamera* second = m->camera();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->firstText, "left");
    EXPECT_EQ(second->root, nullptr);
    auto* first = static_cast<qvCamera*>(NameTable::find("first"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->root, m->findNode("hall"));
    EXPECT_EQ(first->space, m->findNode("cam_space"));
    EXPECT_FLOAT_EQ(first->xpyramid, 0.8f);
    // Top-level nodes: the node list first, then the spaces.
    std::vector<std::string> visited;
    // The callback captures nothing, so the list travels through the data pointer. The parent test
    // keeps the "grp" inside the hall out of it.
    m->traverse(
        [](qvNode* n, void* data) {
            if (!n->parent) static_cast<std::vector<std::string>*>(data)->push_back(n->getName());
            return -1;
        },
        &visited);
    // The scene was written as hall, cam_space, grp; the space moves to the end because spaces are
    // kept apart from the node list.
    EXPECT_EQ(visited, (std::vector<std::string>{"hall", "grp", "cam_space"}));
    // The last of two nodes of one name is found.
    qvNode* found = m->findNode("grp");
    ASSERT_NE(found, nullptr);
    // A null parent proves this is the top-level "grp" and not the one in the hall.
    EXPECT_EQ(found->parent, nullptr);
    EXPECT_EQ(m->nodes()->module, m.get());
    // Destroying the module takes its names out of the table, including that of the camera it no
    // longer points to. The raw pointers fetched above are dead from here on.
    m.reset();
    EXPECT_EQ(NameTable::find("hall"), nullptr);
    EXPECT_EQ(NameTable::find("first"), nullptr);
}

TEST_F(WorldModule, RoomsJoinTheirRoadsWithThoseOfTheRoomsTheirPortalsLeadTo) {
    testkit::B3dWriter w;
    B3dNode a = b3d::room("roomA");
    // The door stands in the plane x = 10. Road way_a ends on it at (10, 0, 0) and way_b starts at
    // (10.5, 0, 0), so the join has to bridge a gap of 0.5.
    a.add(b3d::portal("door", "roomB", {10, -5, 0}, {10, 5, 5}));
    a.add(b3d::roadMarker("way_a", {{0, 0, 0}, {10, 0, 0}}, 1, 0));
    B3dNode b = b3d::room("roomB");
    b.add(b3d::roadMarker("way_b", {{10.5f, 0, 0}, {20, 0, 0}}, 1, 0));
    w.add(std::move(a));
    w.add(std::move(b));
    std::unique_ptr<qvModule> m = read(w);
    // The portal names roomB before that room appears in the file, so the link has to be resolved
    // before the roads are joined through it.
    ASSERT_EQ(NameTable::resolveLinks(), nullptr);
    m->connectRoomRoads();
    auto* roomA = static_cast<RoomNode*>(m->findNode("roomA"));
    auto* roomB = static_cast<RoomNode*>(m->findNode("roomB"));
    // ASSERT, because the next line indexes the first link.
    ASSERT_EQ(roomA->roadPaths()->endLinkCount, 1);
    EXPECT_EQ(roomA->roadPaths()->endLinks[0], roomB->roadPaths());
}

// Fixture with a one-node module and a camera at y = -10, drawing into a 64 x 64 device surface.
// The parameter values differ from one another so that each can be recognised in the context.
class DrawingFromACamera : public WorldModule {
protected:
    DrawingFromACamera() : target(64, 64, 2, kSurfaceDevice), context(&target) {
        installRenderDevice(&gfx);
        root = new qvGroupNode("root");
        module.addTopLevelNode(root);
        module.textures().resize(2);
        space.local = translationMatrix(0, -10, 0);
        camera.space = &space;
        camera.root = root;
        params.detail = 30;
        params.farPlane = 500;
        params.nearPlane = 2;
        params.contextIndex = 1;
        params.contextValue = 0.5;
    }
    // The installed device is a member of this fixture, so it is uninstalled before the members
    // are destroyed.
    ~DrawingFromACamera() override { installRenderDevice(nullptr); }
    testkit::RecordingGfx gfx;
    Surface target;
    ViewRenderContext context;
    qvModule module{"world"};
    qvGroupNode* root;
    qvSpace space{"eye"};
    qvCamera camera;
    qvViewParams params;
};

TEST_F(DrawingFromACamera, TheParametersCameraAndModuleReachTheContextAndTheRootIsDrawn) {
    const uint32_t before = nodesVisited;
    renderFromCamera(&camera, root, params, 4, &context);
    // The counter runs on across tests, so only the difference counts: the root has no children
    // and makes one visit.
    EXPECT_EQ(nodesVisited, before + 1);
    // Detail arrives inverted: 100 - 30 = 70.
    EXPECT_EQ(context.detail, 70);
    EXPECT_EQ(context.farPlane, 500);
    EXPECT_EQ(context.nearPlane, 2);
    EXPECT_EQ(context.intensityMapSlot, 1);
    EXPECT_EQ(context.pendingMapReload, 0.5);
    // The context holds the inverse of the eye's placement: a space moved by -10 along y shifts
    // the world by +10.
    EXPECT_FLOAT_EQ(context.camera().row[3].y, 10);
    EXPECT_EQ(context.module(), &module);
    EXPECT_EQ(context.resources().textureCount, 2);
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::CullMode), platform::kGfxCullCw);
    // The z test is switched off once the scene is drawn.
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::ZEnable), 0u);
    camera.mirror = 1;
    renderFromCamera(&camera, root, params, 4, &context);
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::CullMode), platform::kGfxCullCcw);
    // Software drawing reversed its polygons for the pass only.
    EXPECT_FALSE(rasterMirrorParity());
}

TEST_F(DrawingFromACamera, NothingIsDrawnWithoutACameraRootOrView) {
    // One baseline serves all the calls below, since none of them may visit a node.
    const uint32_t before = nodesVisited;
    renderFromCamera(nullptr, root, params, 4, &context);
    renderFromCamera(&camera, nullptr, params, 4, &context);
    renderFromCamera(&camera, root, params, 4, nullptr);
    // A camera whose pyramid has no height has no view to draw, even with camera, root and context
    // all present.
    camera.ypyramid = 0;
    renderFromCamera(&camera, root, params, 4, &context);
    EXPECT_EQ(nodesVisited, before);
    module.drawScene(nullptr, params, 4, &context);
    EXPECT_EQ(nodesVisited, before);
}

// A module as the loader reads it: its scene, a ".res" map and its overlay
// file. Its backdrop fills the screen, and entering each room swaps the
// cluster, then the palette.
TEST_F(WorldModule, ALoadedModuleDrawsItsBackdropAndSwapsClustersAndPalettesByRoom) {
    testkit::B3dWriter scene;
    scene.add(b3d::room("r1"));
    scene.add(b3d::room("r2"));
    scene.add(b3d::space("cam_space", {}, 0));
    scene.camera("view", "cam_space", "r1");
    ASSERT_TRUE(scene.write(dir.path() + "/demo.b3d"));
    testkit::ResourceMapWriter map;
    // The words after the file name are options; the texture is later found in the name table as
    // plain "wall.txr".
    map.section("TEXTUREFILES", {testkit::fileEntry("wall.txr noload memfix", textureFile(8, 8, 1000)),
                                 testkit::fileEntry("floor.txr noload memfix", textureFile(8, 8, 2000))});
    map.section("PALETTEFILES", {testkit::fileEntry("day.plm", paletteFile(1)),
                                 testkit::fileEntry("night.plm", paletteFile(2))});
    map.section("BACKFILES", {testkit::fileEntry("sky.txr", textureFile(64, 50, 3))});
    ASSERT_TRUE(map.writeBinary(dir.path() + "/demo.res"));
    testkit::OverlayWriter overlay;
    overlay.cluster("walls", {"wall.txr"});
    overlay.cluster("floors", {"floor.txr"});
    overlay.overlay("", {"walls", "floors"});
    // The rooms share neither cluster nor palette, so moving from r1 to r2 has to change both.
    overlay.room("r1", {"walls", "day.plm"});
    overlay.room("r2", {"floors", "night.plm"});
    ASSERT_TRUE(overlay.write(dir.path() + "/demo.ovl"));

    qvModule m("demo");
    std::FILE* f = std::fopen((dir.path() + "/demo.b3d").c_str(), "rb");
    ASSERT_EQ(m.readB3d(f), 1);
    std::fclose(f);
    const std::string res = dir.path() + "/demo.res";
    ASSERT_EQ(m.readResourceMap(".\\", std::fopen(res.c_str(), "rb"), kResourceMapBinary, res.c_str()),
              nullptr);
    m.setOverlaySystem(readOverlayFile((dir.path() + "/demo.ovl").c_str(), &m, 1));
    ASSERT_EQ(NameTable::resolveLinks(), nullptr);
    ASSERT_TRUE(fatalReports().empty());

    Surface screen(320, 200, 2, 0);
    ViewRenderContext ctx(&screen);
    qvViewParams params;
    params.colourAbove = 0;
    params.colourBelow = 0;
    qvCamera* camera = m.camera();
    ASSERT_NE(camera, nullptr);
    m.drawBackdrop(camera, 0, 0, 0, &ctx, params);
    // Rows 50..99 hold the picture, its column (x − 160) mod 64; above and
    // below, its corner pixels.
    const Texture* sky = m.backdrops()[0];
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // C++ keeps the sign in %, hence the added 64: at x = 0, -160 % 64 is -32, which
            // becomes column 32.
            const uint32_t expected = y < 50    ? sky->pixel(0, 0)
                                      : y < 100 ? sky->pixel(((x - 160) % 64 + 64) % 64, y - 50)
                                                : sky->pixel(0, 49);
            // ASSERT stops at the first wrong pixel instead of reporting up to 64000 of them.
            ASSERT_EQ(*reinterpret_cast<uint16_t*>(screen.at(x, y)), expected) << x << "," << y;
        }

    // While the scene is drawn, the module drawn is the context's.
    ctx.setModule(&m);
    auto* wall = static_cast<Texture*>(NameTable::find("wall.txr"));
    auto* floor = static_cast<Texture*>(NameTable::find("floor.txr"));
    // Each room drawn enters its overlay record.
    for (const char* room : {"r1", "r2"}) {
        camera->root = m.findNode(room);
        m.drawScene(camera, params, 4, &ctx);
        const bool first = room == std::string("r1");
        // Just one of the two textures may be loaded: entering r2 must release the wall as well as
        // load the floor.
        EXPECT_EQ(wall->loaded(), first) << room;
        EXPECT_EQ(floor->loaded(), !first) << room;
        // The first byte is the low half of a 16-bit pixel: 1000 gives 232 and 2000 gives 208.
        EXPECT_EQ((first ? wall : floor)->pixels()[0], first ? 1000 % 256 : 2000 % 256);
        // Palettes are numbered in the order of the resource map: day is 0, night is 1.
        EXPECT_EQ(screen.palette(), m.palette(first ? 0 : 1)) << room;
    }
}

}  // namespace
