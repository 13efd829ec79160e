// The coast demo: the module "bd" loaded as the world loads it, its tree
// linked to the tree generator, the view entering it switches the sea on.
// Over ten seconds of frames the sea's height at a point follows the wave
// formula worked out here from the wave scales alone, and foam forms only
// while the amplitude lies in its band; the shore tree, hit by a moving
// body, sways and settles again (its shadow with it), and a lamp sphere
// beside it raises its lit colour by 0.3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/name_table.h"
#include "engine/task_manager.h"
#include "marine/marine_task.h"
#include "marine/sea_module_watch.h"
#include "marine/sea_waves.h"
#include "platform/clock.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "terrain/lamp_spheres.h"
#include "terrain/landscape_inputs.h"
#include "terrain/tree_geometry.h"
#include "terrain/tree_shadow_node.h"
#include "terrain/tree_shadows.h"
#include "terrain/trees.h"
#include "testkit/recording_view.h"
#include "testkit/sea_module.h"
#include "testkit/temp_dir.h"

namespace {

using Tree = testkit::SeaModuleTree;
constexpr float kFrameSeconds = 0.02f;
constexpr uint64_t kFrameNanoseconds = 20'000'000;
// Ten seconds of frames.
constexpr int kFrames = 500;

// The game room as the sea sees it: standing on the shore south of the
// sea, looking north over it, in still air.
class ShoreRoom : public MarineRoom {
public:
    TaskManager* taskManager() override { return &tasks; }
    qvMatrix cameraMatrix() override { return view; }
    float frameStep() override { return kFrameSeconds; }
    RenderContext* renderContext() override { return context; }
    qvCamera* camera() override { return &lens; }
    bool hasForeground() override { return true; }
    qvModule* findModule(const char* name) override {
        return std::strcmp(name, "common") == 0 ? common : nullptr;
    }
    qvModule* cameraModule() override { return nullptr; }
    qvModule* currentModule() override { return nullptr; }
    float wind() override { return 0; }
    const NetHistory* replay() override { return nullptr; }  // nothing replayed

    TaskManager tasks;
    qvMatrix view{qvVector(1, 0, 0), qvVector(0, 1, 0), qvVector(0, 0, 1), qvVector(0, 2440, 12)};
    RenderContext* context = nullptr;
    qvCamera lens;
    qvModule* common = nullptr;
};

// The shore is flat at height 1.
int flatShore(qvNode*, const qvVector& p, qvVector& hit, qvVector& normal) {
    hit = qvVector(p.x, p.y, 1);
    normal = qvVector(0, 0, 1);
    return 1;
}

// The wave height at (x, y) and time t worked out from the scales: the
// whole degrees of the phases' magnitudes (π as 3.1416), the sine of the
// first and the cosine of the second, negated for a negative phase.
double waveHeight(const SeaWaveScales& w, float amplitude, float x, float y, uint32_t t) {
    const float tf = static_cast<float>(t);
    const float p1 = tf / w.period1 + x / w.lambda1, p2 = tf / w.period2 + y / w.lambda2;
    auto degrees = [](float a) {
        return static_cast<int>(static_cast<int64_t>(std::fabs(a) * (180.0f / 3.1416f)) % 360);
    };
    const double s1 = std::sin(degrees(p1) * 3.1416 / 180);
    const double c2 = (p2 < 0 ? -1 : 1) * std::cos(degrees(p2) * 3.1416 / 180);
    return amplitude * s1 * c2;
}

uint32_t litRed(const testkit::RecordingGfx& gfx) {
    // The trunk is the tree's first draw; its vertices carry the lit colour.
    TreeVertex v;
    std::memcpy(&v, gfx.keptVertices().at(0).data(), sizeof v);
    return v.colour >> 16 & 0xFF;
}

class SeaAndTreesDemo : public ::testing::Test {
protected:
    SeaAndTreesDemo() : dir(testkit::TempDir::Enter::Yes) {
        platform::setVirtualClock(true);
        platform::advanceVirtualClock(5'000'000'000ull);
        context->frameStep = kFrameSeconds;
        context->setCamera(translationMatrix(-room.view.row[3]), qvMatrix());
        // The room's own module: the rain the sea follows and the foam's material.
        common.setMaterialNames({"zero"});
        auto* scene = new qvGroupNode("scene");
        common.addTopLevelNode(scene);
        scene->pushChild(0, new CallbackNode("rain_node"));
        room.common = &common;
        room.context = context.get();
        landscapeInputs = LandscapeInputs{};
        landscapeInputs.weatherPresent = true;
        landscapeInputs.wind = 0;
        for (int k = 0; k < 3; ++k) {
            landscapeInputs.sunColour[k] = 0.2f;
            landscapeInputs.ambient[k] = 0.1f;
        }
    }
    ~SeaAndTreesDemo() override {
        endMarineWorld();
        releaseTreeRecords();
        releaseTreeShadows();
        setTreeShadowCallbacks(nullptr, nullptr);
        setTreeShadowsEnabled(0);
        landscapeInputs = LandscapeInputs{};
        coast.reset();
        NameTable::clear();
        platform::setVirtualClock(false);
    }
    // Loads "bd" as the world loads a module and links its callback nodes.
    void loadCoast() {
        const std::string path = dir.file("bd.b3d");
        ASSERT_TRUE(testkit::seaModule().write(path));
        coast = std::make_unique<qvModule>("bd");
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(coast->readB3d(f), 1);
        std::fclose(f);
        defineTreeGenerator();
        NameTable::resolveLinks();
    }
    int drawTree() {
        using Draw = int (*)(int, RenderContext*, qvNode*);
        return reinterpret_cast<Draw>(tree->drawCallback)(1, context.get(), tree);
    }

    testkit::TempDir dir;
    testkit::RecordingView view;
    testkit::RecordingGfx& gfx = view.gfx;
    std::unique_ptr<RenderContext>& context = view.context;
    qvModule common{"common"};
    std::unique_ptr<qvModule> coast;
    CallbackNode* tree = nullptr;
    ShoreRoom room;
};

TEST_F(SeaAndTreesDemo, TheCoastsSeaWavesFoamAndTree) {
    loadCoast();
    tree = dynamic_cast<CallbackNode*>(coast->findNode(Tree::kName));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->drawCallback, reinterpret_cast<void*>(&drawTreesCallback));
    int index = 0;
    initTreeShadows(findMaterial("shadtree1", coast.get(), index),
                    findMaterial("shadtree0", coast.get(), index));
    setTreeShadowsEnabled(1);
    setTreeShadowCallbacks(&makeTreeShadowNode, &flatShore);

    // The world starts with the view in the coast module: the sea is there
    // at once, with the module's materials.
    MarineTask* sea = startMarineWorld(room);
    SeaModuleWatch watch;
    watch.follow(coast.get(), sea);
    ASSERT_TRUE(sea->hasSea());
    ASSERT_TRUE(sea->surfaceReady());
    EXPECT_EQ(sea->surface().materials().currentMaterial(), findMaterial("mat_sea0", coast.get(), index));

    // Ten seconds. The tree is hit a second in.
    const qvVector probe(-100, 3300, 0);
    int frameFoamStarted = -1;
    size_t mostFoam = 0;
    float widestSway = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        platform::advanceVirtualClock(kFrameNanoseconds);
        room.tasks.tick();
        gfx.clearLines();
        ASSERT_EQ(sea->draw(0, context.get()), 1);
        const uint32_t now = platform::millisecondTimer();
        const float amplitude = sea->surface().amplitude();
        ASSERT_NEAR(sea->heightAt(probe),
                    waveHeight(sea->surface().mesh().waves(), amplitude, probe.x, probe.y, now), 1e-5)
            << frame;
        // A patch born this frame: only while the amplitude is in its band.
        const auto& patches = sea->surface().foam().patches();
        const bool born = std::any_of(patches.begin(), patches.end(),
                                      [&](const SeaFoamPatch& p) { return p.birth == now; });
        if (born) {
            ASSERT_GE(amplitude, kSeaFoamLowAmplitude - 0.001f) << frame;
            ASSERT_LE(amplitude, kSeaFoamHighAmplitude + 0.001f) << frame;
            if (frameFoamStarted < 0) frameFoamStarted = frame;
        }
        mostFoam = std::max(mostFoam, patches.size());

        if (frame == 50) treeCollision(qvVector(3, 0, 0), tree, nullptr);
        ASSERT_EQ(drawTree(), 1);
        if (frame > 50) widestSway = std::max(widestSway, std::fabs(treeWork(tree)->sway.along[0].x));
    }
    // The still air lowers the sea from 1.5: foam only once it falls into
    // the band, then on the crests.
    EXPECT_GT(frameFoamStarted, 50);
    EXPECT_GT(mostFoam, 0u);
    EXPECT_LT(sea->surface().amplitude(), kSeaFoamHighAmplitude);

    // The tree swayed, and its shadow with it.
    EXPECT_GT(widestSway, 0.05f);
    auto* shadow = dynamic_cast<TreeShadow*>(treeWork(tree)->shadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->hit.z, 1.0f);
    // Then it settles.
    for (int k = 0; k < 2000 && std::fabs(treeWork(tree)->sway.along[0].x) >= 0.01f; ++k) drawTree();
    EXPECT_LT(std::fabs(treeWork(tree)->sway.along[0].x), 0.01f);

    // A lamp sphere beside the tree: its lit colour rises by 0.3.
    gfx.keepVertices(true);
    gfx.clearLines();
    drawTree();
    ASSERT_EQ(view.linesOf({"draw"}).front().rfind("drawIndexedPrimitive TriangleList 0x142", 0), 0u)
        << gfx.text();
    const uint32_t unlit = litRed(gfx);
    LampSpheres* lamps = getLampSpheres();
    ASSERT_NE(lamps, nullptr);
    lamps->beginFrame(1);
    lamps->add({qvVector(Tree::centre.x + 3, Tree::centre.y, 0), 10});
    gfx.clearLines();
    drawTree();
    EXPECT_NEAR(static_cast<int>(litRed(gfx)) - static_cast<int>(unlit), 0.3 * 255, 1.0);

    // The view leaves the coast: the sea goes, its band fading.
    qvModule inland("aa");
    watch.follow(&inland, sea);
    EXPECT_FALSE(sea->hasSea());
}

}  // namespace
