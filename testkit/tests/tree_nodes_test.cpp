// Tree node records read back through the module reader: the sphere gives
// place and size, the tag the parameter word, the state and the data words,
// and the draw callback links to the tree generator.
#include "testkit/tree_nodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/name_table.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"
#include "terrain/tree_shape.h"
#include "testkit/temp_dir.h"

namespace {

// Writes a scene with two trees to a temporary file, loads it with the module reader and compares
// the fields, so the record writer and the reader are checked against each other. Of this function
// only the address matters: it is registered under the generator's name before the file is read,
// and expected in the node once the links are resolved. The name table is static, so the test
// clears it at the end, after the module is gone.
int generatorStandIn(int, RenderContext*, qvNode*) {
    return 0;
}

TEST(TreeNodes, LoadedAndTwoWordTreesReadBackThroughTheModuleReader) {
    NameTable::define(testkit::kTreeGenerator, reinterpret_cast<void*>(&generatorStandIn));
    testkit::B3dWriter scene;
    scene.material("tree23");
    testkit::B3dNode root = testkit::b3d::group("trees");
    const testkit::TreeSpec birch{true, true, 3, 5};
    root.add(testkit::treeNode("birch", {10, 20, 30}, 12,
                               testkit::loadedTreeTag(birch, {0.25f, 0, 0, 0, -0.5f, 0, 0, 0})));
    root.add(testkit::treeNode("pine", {1, 2, 3}, 8, testkit::twoWordTreeTag({false, false, 2, 1}, 1, 0, 7)));
    scene.add(std::move(root));

    testkit::TempDir dir;
    const std::string path = dir.file("trees.b3d");
    ASSERT_TRUE(scene.write(path));
    auto module = std::make_unique<qvModule>("trees");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(module->readB3d(f), 1);
    std::fclose(f);
    NameTable::resolveLinks();

    auto* tree = dynamic_cast<CallbackNode*>(module->findNode("birch"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->radius, 12.0f);
    EXPECT_EQ(tree->centre.y, 20.0f);
    EXPECT_EQ(tree->drawCallback, reinterpret_cast<void*>(&generatorStandIn));
    // The birch packs to 1 | 2 | 3 << 4 | 5 << 8 = 0x533, which has to split into the same four
    // fields again.
    const TreeParameters p = TreeParameters::fromWord(static_cast<uint32_t>(tree->tag.code));
    EXPECT_TRUE(p.leaves);
    EXPECT_TRUE(p.collision);
    EXPECT_EQ(p.number, 3);
    EXPECT_EQ(p.kind, 5);
    EXPECT_EQ(tree->tag.value, 0);
    ASSERT_EQ(tree->tag.wordCount, 10);
    float x1, x2;
    // The sway floats are stored as raw bits, hence the copy instead of a conversion: sway[0] lies
    // in word 2 and sway[4] in word 6.
    std::memcpy(&x1, &tree->tag.words[2], sizeof x1);
    std::memcpy(&x2, &tree->tag.words[6], sizeof x2);
    EXPECT_EQ(x1, 0.25f);
    EXPECT_EQ(x2, -0.5f);

    auto* fixed = dynamic_cast<CallbackNode*>(module->findNode("pine"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->tag.value, 1);
    ASSERT_EQ(fixed->tag.wordCount, 2);
    EXPECT_EQ(fixed->tag.words[1], 7u);
    EXPECT_EQ(TreeParameters::fromWord(static_cast<uint32_t>(fixed->tag.code)).number, 2);
    module.reset();
    NameTable::clear();
}

}  // namespace
