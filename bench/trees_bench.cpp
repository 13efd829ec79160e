// The trees of a module (goal: 300 working trees with leaves, swaying, each
// with its trunk, card and leaf clusters, under 2 ms a frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain/tree_shadows.h"
#include "terrain/trees.h"
#include "testkit/tree_nodes.h"

namespace {

// Times one frame's drawing of 300 trees by calling drawTreesCallback on every tree node with one
// shared context. The setup builds a small surface, a module of tree materials and a wind, then
// hangs the nodes under one group. The timed loop walks its own vector of those nodes rather than
// the group, so no scene traversal is measured. What the run changes outside its locals is
// released or reset after the loop.
void BM_TreesWithLeaves(benchmark::State& state) {
    platform::setVirtualClock(true);
    Palette palette;
    Surface target(64, 64, 2, kSurfaceDevice);
    target.setPalette(&palette);
    RenderContext context(&target);
    context.frameStep = 0.04;
    qvModule woods("woods");
    woods.setMaterialNames({"tree01", "tree0", "tree1"});
    auto* root = new qvGroupNode("woods");
    woods.addTopLevelNode(root);
    initTreeShadows(nullptr, nullptr);
    landscapeInputs.weatherPresent = true;
    landscapeInputs.wind = 6;
    std::vector<CallbackNode*> trees;
    for (int k = 0; k < 300; ++k) {
        auto* tree = new CallbackNode("tree");
        // Rows of trees around the camera, all within leaf distance.
        tree->centre = qvVector(static_cast<float>(k % 20) * 8 - 80, static_cast<float>(k / 20) * 8 - 60, 0);
        tree->radius = 12;
        // The last two values cycle with periods 2 and 7, so fourteen different pairs repeat over
        // the trees; k = 15 gives 1 and 1.
        const testkit::TagSpec tag = testkit::loadedTreeTag({true, false, k % 2, k % 7});
        tree->tag.code = tag.code;
        tree->tag.wordCount = static_cast<int32_t>(tag.words.size());
        tree->tag.words = std::make_unique<uint32_t[]>(tag.words.size());
        root->pushChild(0, tree);
        trees.push_back(tree);
    }
    context.setCamera(translationMatrix(0, 0, -5), qvMatrix());
    for (auto _ : state) {
        for (CallbackNode* tree : trees) drawTreesCallback(1, &context, tree);
    }
    releaseTreeRecords();
    releaseTreeShadows();
    // landscapeInputs outlives this function, so without the reset its wind would carry over into
    // whatever runs next in the process.
    landscapeInputs = LandscapeInputs{};
    platform::setVirtualClock(false);
}

BENCHMARK(BM_TreesWithLeaves)->Unit(benchmark::kMillisecond);

}  // namespace
