// One draw pass over a scene tree of 10,000 nodes, 2,000 of them meshes,
// on a 3-D device that accepts every call and keeps nothing: the cost of
// walking the tree, testing spheres, setting materials and handing the
// prepared arrays over, with meshes drawn face by face (mode 0) or whole
// from their arrays (mode 2). Goal: under 2 ms a pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/display_device.h"
#include "platform/gfx_commands.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_arrays.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/surface.h"

namespace {

using namespace platform;

// Each call drops its arguments and returns 0, so a timed pass holds the work of the tree walk and
// the context but no real drawing.
class NullGfx final : public GfxCommands {
public:
    uint32_t setTransform(GfxTransform, const GfxMatrix&) override { return 0; }
    uint32_t setViewport(const GfxViewport&) override { return 0; }
    uint32_t setLight(int, const GfxLight&) override { return 0; }
    uint32_t lightEnable(int, bool) override { return 0; }
    uint32_t setMaterial(const GfxMaterial&) override { return 0; }
    uint32_t setRenderState(GfxRenderState, uint32_t) override { return 0; }
    uint32_t setTexture(int, uintptr_t) override { return 0; }
    uint32_t setTextureStageState(int, GfxStageState, uint32_t) override { return 0; }
    // The one call here with an answer to give: it reports a single pass, so that a caller which
    // hands in a pointer does not read an unset count.
    uint32_t validateDevice(uint32_t* passes) override {
        if (passes) *passes = 1;
        return 0;
    }
    uint32_t setClipStatus(const GfxClipStatus&) override { return 0; }
    uint32_t drawPrimitive(GfxPrimitive, uint32_t, const void*, int) override { return 0; }
    uint32_t drawIndexedPrimitive(GfxPrimitive, uint32_t, const void*, int, const uint16_t*, int) override {
        return 0;
    }
    uint32_t drawPrimitiveStrided(GfxPrimitive, uint32_t, const GfxStridedData&, int) override { return 0; }
    uint32_t drawIndexedPrimitiveStrided(GfxPrimitive, uint32_t, const GfxStridedData&, int, const uint16_t*,
                                         int) override {
        return 0;
    }
};

constexpr int kBlocks = 1000;

// Members are destroyed in reverse order, so root goes before the vertex pool, the materials, the
// context and gfx. The meshes and the context hold plain pointers into these, so a new member that
// nodes point into belongs above root.
struct Scene {
    NullGfx gfx;
    Palette palette;
    std::unique_ptr<Surface> target;
    std::unique_ptr<RenderContext> context;
    std::vector<MaterialRecord> materials = std::vector<MaterialRecord>(2);
    std::unique_ptr<MeshVertex[]> pool = std::make_unique<MeshVertex[]>(3);
    qvGroupNode root{"root"};
    // Starts at 1 to count the root itself.
    int nodes = 1;
    int meshes = 0;

    explicit Scene(int meshMode) {
        // The device goes in first, so that whatever the surface and the context ask of it while
        // they are made reaches gfx.
        installRenderDevice(&gfx);
        target = std::make_unique<Surface>(640, 480, 2, kSurfaceDevice);
        target->setPalette(&palette);
        context = std::make_unique<RenderContext>(target.get());
        context->setCamera(qvMatrix(), qvMatrix());
        materials[0].colourIndex = 3;
        materials[1].colourIndex = 5;
        ResourceTables r;
        // The tables and the mesh settings below keep the vector's raw data pointer: materials
        // must not grow or shrink after this line.
        r.materials = materials.data();
        r.materialCount = 2;
        context->bindResources(r);
        pool[0].position = {0, 0, 0};
        pool[1].position = {1, 0, 0};
        pool[2].position = {1, 0, 1};
        MeshPreparation settings;
        settings.materials = materials.data();
        settings.materialCount = 2;
        settings.deviceVertices = true;
        // A block adds 1 box, 1 group, 2 meshes and 5 shapes, 9 nodes in all, so 1,000 blocks and
        // the root come to 9,001 nodes and 2,000 meshes.
        for (int b = 0; b < kBlocks; ++b) {
            // Blocks spread out ahead of the eye, some beyond the view.
            const qvVector at(static_cast<float>(b % 40 - 20) * 4, 20.0f + static_cast<float>(b / 40) * 4, 0);
            auto* box = new BoxGroupNode("box");
            auto* group = new qvGroupNode("group");
            // Block 45 lies at ((5 - 20) * 4, 20 + 1 * 4, 0) = (-60, 24, 0). Over all blocks x
            // runs from -80 to 76 and y from 20 to 116.
            group->centre = at;
            group->radius = 3;
            box->pushChild(0, group);
            for (int m = 0; m < 2; ++m) {
                auto* mesh = new MeshNode("mesh");
                mesh->vertexTable = pool.get();
                mesh->vertexTableSize = 3;
                Face f;
                f.format = 1;
                // The two meshes of a block take materials 0 and 1, so the material changes from
                // one mesh to the next and its setting is part of the cost measured.
                f.material = static_cast<int16_t>(m);
                f.vertexCount = 3;
                mesh->faces.push_back(f);
                for (int i = 0; i < 3; ++i) {
                    FaceVertex fv;
                    fv.index = i;
                    mesh->faceVertices.push_back(fv);
                }
                // The mode is set before the mesh is prepared, and it also picks the preparation:
                // arrays for the whole mesh in mode 2, the face by face form otherwise.
                mesh->meshMode = static_cast<int16_t>(meshMode);
                mesh->material = static_cast<int16_t>(m);
                if (meshMode == 2)
                    prepareMeshArrays(*mesh, settings);
                else
                    prepareMesh(*mesh, settings);
                mesh->updateBounds();
                // All meshes share the three vertices of the pool, which stay where they are; only
                // the centre is moved out to the block. This has to follow updateBounds, which
                // works the bounds out afresh.
                mesh->centre += at;
                group->pushChild(0, mesh);
                ++meshes;
            }
            for (int s = 0; s < 5; ++s) group->pushChild(0, new ShapeNode("shape", skSphere));
            root.pushChild(0, box);
            nodes += 1 + 1 + 2 + 5;
        }
        // Plain shapes directly under the root fill the count up: 999 of them after the 9,001
        // nodes of the blocks.
        for (; nodes < 10000; ++nodes) root.pushChild(0, new ShapeNode("shape", skSphere));
    }
    // The body of the destructor runs before any member is destroyed, so the device is taken out
    // while gfx still exists.
    ~Scene() { installRenderDevice(nullptr); }
};

void BM_NodePass(benchmark::State& state) {
    // The tree is built and its meshes prepared outside the timed loop; the argument is the mesh
    // mode.
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.context->beginFrame(-1);
        benchmark::DoNotOptimize(scene.root.render(0, scene.context.get()));
    }
    state.counters["nodes"] = scene.nodes;
    state.counters["meshes"] = scene.meshes;
    // Counts nodes as items, so the rate reported is nodes per second and can be compared between
    // the two modes.
    state.SetItemsProcessed(state.iterations() * scene.nodes);
}
BENCHMARK(BM_NodePass)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
