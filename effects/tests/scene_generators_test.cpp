// The tree and sea generators of the world's callback nodes.
#include "effects/scene_generators.h"

#include <gtest/gtest.h>

#include "engine/name_table.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "testkit/temp_dir.h"

namespace {

TEST(SceneGeneratorsTest, AnOldTreeIsReportedInDrawingMode1AndNothingIsDrawn) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    Surface target(8, 8, 2, 0);
    RenderContext context(&target);
    qvNode tree("tree", ntCallback);
    tree.centre = {12.34f, -5.0f, 100.0f};
    EXPECT_EQ(oldTreeCallback(0, &context, &tree), 0);
    EXPECT_EQ(dir.read("warn.log"), "");
    // The first call, before this mode is set, returned 0 and wrote nothing. Only now does the
    // same call write the warning, with each coordinate rounded to one decimal: 12.34 becomes
    // 12.3.
    context.setHardwareMode(kDeviceMode);
    EXPECT_EQ(oldTreeCallback(0, &context, &tree), 0);
    EXPECT_EQ(dir.read("warn.log"), "warning : old tree 12.3 -5.0 100.0 0\n");
    // A null context must be met before anything is read from it.
    EXPECT_EQ(oldTreeCallback(0, nullptr, &tree), 0);
    EXPECT_EQ(seaCallback(0, &context, &tree), 0);
    EXPECT_EQ(seaCallback(0, nullptr, nullptr), 0);
}

TEST(SceneGeneratorsTest, CallbackNodesThatNameTheGeneratorsAreLinkedToThem) {
    // The table is shared by the whole program and keeps the addresses of the two local pointers,
    // so it is emptied before use and again before they go out of scope.
    NameTable::clear();
    void* tree = nullptr;
    void* sea = nullptr;
    NameTable::addLink("$$TreeGenerator", &tree);
    NameTable::addLink("$$SeaGenerator", &sea);
    defineSceneGenerators();
    // Resolving writes each defined address into its pointer, so it has to follow both the links
    // and the definitions.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(reinterpret_cast<DrawCallback>(tree), &oldTreeCallback);
    EXPECT_EQ(reinterpret_cast<DrawCallback>(sea), &seaCallback);
    NameTable::clear();
}

}  // namespace
