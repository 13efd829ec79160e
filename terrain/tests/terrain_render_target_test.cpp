// The terrain drawn through a render context onto the 3-D device: the
// clipping state, each list's material and one indexed triangle list per
// list in the terrain's vertex format; failed draws change nothing.
#include "terrain/terrain_render_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/name_table.h"
#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/surface.h"
#include "terrain/terrain_mesh.h"
#include "terrain/terrain_world.h"
#include "terrain_test_support.h"
#include "testkit/recording_gfx.h"

namespace {

// Each test gets a recording device, installed for the whole program, and a context on a device
// surface. The installed device and the remembered material live outside the fixture, so both are
// reset before and after a test; otherwise one test would start from what another left.
class RenderContextTargetTest : public ::testing::Test {
protected:
    RenderContextTargetTest() : surface(64, 64, 2, kSurfaceDevice) {
        installRenderDevice(&gfx);
        surface.setPalette(&palette);
        forgetRememberedMaterial();
        context = std::make_unique<RenderContext>(&surface);
    }
    // This body runs before the members are destroyed, so the program stops pointing at gfx while
    // gfx still exists.
    ~RenderContextTargetTest() override {
        forgetRememberedMaterial();
        installRenderDevice(nullptr);
    }
    // The lines of the recording that begin with one of the prefixes.
    std::vector<std::string> linesOf(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> kept;
        for (const std::string& line : gfx.lines())
            for (const char* p : prefixes)
                if (line.rfind(p, 0) == 0) kept.push_back(line);
        return kept;
    }
    // Members are destroyed from last to first, so the context goes before its surface, the
    // surface before its palette, and the device last.
    testkit::RecordingGfx gfx;
    Palette palette;
    Surface surface;
    std::unique_ptr<RenderContext> context;
};

TEST_F(RenderContextTargetTest, EachListDrawsWithItsMaterialAsOneIndexedTriangleList) {
    terrain_test::HeightFiles files(terrain_test::flatSample);
    TerrainMesh mesh(terrain_test::kOrigin, 3000, 3000, 768, 768);
    mesh.load(files.files(), kTerrainFileCount);
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    // Only the upper material is transparent. Blending still being on at the end thus shows that
    // this material reached the device last.
    upper.flags = kMaterialTransparent;
    mesh.setMaterials(&lower, nullptr, &upper);
    std::vector<TerrainMeshVertex> v(4);
    // Only vertex 2 stands above the split height, so the first and third triangles make a lower
    // list of 6 indices and the second an upper list of 3.
    v[0].z = 440, v[1].z = 450, v[2].z = 470, v[3].z = 445;
    mesh.beginMesh();
    mesh.setVertexBuffer(v.data(), 4);
    mesh.addTriangle(0, 1, 3);
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(1, 3, 0);

    RenderContextTarget target(*context);
    gfx.failNext("drawIndexedPrimitive", 0x887602D0u);  // the first draw fails: ignored
    // The failed draw is still recorded, so both draws appear below, and the second shows that the
    // failure did not stop the mesh.
    mesh.draw(target);
    EXPECT_EQ(
        linesOf({"setRenderState Clipping", "drawIndexedPrimitive"}),
        (std::vector<std::string>{"setRenderState Clipping 1", "drawIndexedPrimitive TriangleList 0x212 4 6",
                                  "drawIndexedPrimitive TriangleList 0x212 4 3"}));
    // Both materials went to the device, the transparent one blending.
    EXPECT_EQ(gfx.count("setMaterial"), 2) << gfx.text();
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::AlphaBlendEnable), 1u);
}

TEST_F(RenderContextTargetTest, TheGeneratorHookDrawsThroughTheContextByDefault) {
    // startTerrainWorld is given no path, so the files go into the folder ENV below the temporary
    // folder, which HeightFiles has entered.
    terrain_test::HeightFiles files(testkit::terrainHills, {}, "ENV");
    // A host with default members replaces one an earlier test may have set, so the hook has to
    // draw through the context it is handed.
    setTerrainHost(TerrainHost{});
    startTerrainWorld(false);
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    MaterialRecord* materials[3] = {&lower, nullptr, &upper};
    gameTerrain()->setMaterials(materials, 3);
    // The materials and the view have to be in place before the hook runs, since it draws from
    // them. The camera stands inside the square and looks along +y.
    gameTerrain()->initView(qvVector(3000, -4000, 490), unitY, unitZ);
    EXPECT_EQ(terrainGeneratorHook(0, context.get(), nullptr), 1);
    const std::vector<std::string> draws = linesOf({"drawIndexedPrimitive"});
    // How many draws there are depends on the hills and the view, so only their form is checked.
    // Without this line an empty list would pass the loop.
    ASSERT_FALSE(draws.empty()) << gfx.text();
    for (const std::string& line : draws)
        EXPECT_EQ(line.rfind("drawIndexedPrimitive TriangleList 0x212 ", 0), 0u);
    // The world and the name table outlast the test, so they are cleared here for the next one.
    endGameWorld();
    NameTable::clear();
}

TEST_F(RenderContextTargetTest, WithoutADeviceNothingIsDrawn) {
    // The fixture's recorder is uninstalled but still alive, so its empty recording at the end
    // proves that no call reached it.
    installRenderDevice(nullptr);
    Surface memory(64, 64, 2, 0);
    RenderContext software(&memory);
    RenderContextTarget target(software);
    MaterialRecord m = terrain_test::namedMaterial("ter000");
    target.setClipping(true);
    target.setMaterial(&m);
    TerrainMeshVertex v[3];
    const uint16_t indices[3] = {0, 1, 2};
    // Without a device the draw returns 0 instead of reporting a failure.
    EXPECT_EQ(target.drawIndexedTriangles(v, 3, indices, 3), 0u);
    EXPECT_TRUE(gfx.lines().empty()) << gfx.text();
}

}  // namespace
