// The vegetation lists: the cards of every item type with their texture
// corners and mirroring, the colour from the light level, a full list
// dropping what does not fit, and drawing in batches of 1023 with the
// material found once in the module the room view names.
#include "terrain/vegetation_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain_test_support.h"
#include "testkit/temp_dir.h"

namespace {

// Compares the position alone, each axis within 1e-4. Texture corners and colour are checked
// separately.
bool near(const VegetationVertex& v, const qvVector& p) {
    return std::fabs(v.x - p.x) < 1e-4f && std::fabs(v.y - p.y) < 1e-4f && std::fabs(v.z - p.z) < 1e-4f;
}

// The module the lists find, and the names they asked for.
std::unique_ptr<qvModule> module;
// One entry for each look-up, so the tests can prove how often a list searched and which module
// name it passed.
std::vector<std::string> asked;
// Answers each name with the same module and keeps ownership. After module.reset() it returns
// null, which stands for a module that is not there.
qvModule* finder(const char* name) {
    asked.push_back(name);
    return module.get();
}

class VegetationListTest : public ::testing::Test {
protected:
    void SetUp() override {
        landscapeInputs = LandscapeInputs{};
        module = std::make_unique<qvModule>(1, 2, 0, 0, 0, 0, 0);
        // Two names that differ only in case, with the wrong one first: a search that ignored case
        // would stop at index 0 instead of 1.
        std::snprintf(module->materials()[0].name, sizeof module->materials()[0].name, "%s", "Kust");
        std::snprintf(module->materials()[1].name, sizeof module->materials()[1].name, "%s", "kust");
        asked.clear();
    }
    void TearDown() override {
        module.reset();
        landscapeInputs = LandscapeInputs{};
    }
};

TEST_F(VegetationListTest, QuadsStandOnTheirFootWithTheirPartOfTheTexture) {
    // A foot where x + y = 3 (bit 3 clear), facing along +x.
    const qvVector p(1, 2, 10), side(1, 0, 0);
    // The height is a multiple of the item's size; uLeft and uRight are the texture edges at the
    // left and right of an unmirrored card.
    const struct {
        int type;
        float height, uLeft, uRight;
    } cases[] = {{2, 1, 1, 0},    {3, 1, 1, 0},        {4, 1, 1, 0},    {5, 2, 0.5f, 0},
                 {6, 1, 1, 0.5f}, {7, 2, 0.95f, 0.5f}, {8, 2, 0.45f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        VegetationList list(&finder, 2, "kust", "aa");
        list.addItem(p, side, 2.0f, 1.0f, c.type);
        ASSERT_EQ(list.count(), 6);
        const VegetationVertex* v = list.vertices();
        // Type 5 with size 2 is 2 * 2 = 4 high, so its top lies at z = 14. The size also reaches
        // to both sides of the foot, from x = -1 to x = 3, which makes the card 4 wide.
        const float h = c.height * 2.0f;
        const qvVector bl(-1, 2, 10), br(3, 2, 10), up(0, 0, h);
        // Two triangles share the diagonal from bottom left to top right: bottom left, top left,
        // top right, then bottom left, top right, bottom right.
        const qvVector corners[6] = {bl, bl + up, br + up, bl, br + up, br};
        const float us[6] = {c.uLeft, c.uLeft, c.uRight, c.uLeft, c.uRight, c.uRight};
        // The texture's v runs downwards: 1 at the foot, 0 at the top.
        const float vs[6] = {1, 0, 0, 1, 0, 1};
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(near(v[k], corners[k])) << k;
            EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
            EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
        }
        // Mirrored where x + y = 8: the left and right texture edges swap.
        VegetationList mirrored(&finder, 2, "kust", "aa");
        mirrored.addItem(qvVector(4, 4, 0), side, 2.0f, 1.0f, c.type);
        // Vertex 0 is the bottom left corner and vertex 5 the bottom right, so these two show both
        // edges swapped.
        EXPECT_FLOAT_EQ(mirrored.vertices()[0].u, c.uRight);
        EXPECT_FLOAT_EQ(mirrored.vertices()[5].u, c.uLeft);
    }
}

TEST_F(VegetationListTest, TrianglesStandOnTheirPointBelowTheFoot) {
    const qvVector p(1, 2, 10), side(0, 1, 0);
    const struct {
        int type;
        qvVector foot;
        bool mirrored;
        // Mirroring swaps u and v at the two top corners, so (0, 1) and (1, 0) change places. The
        // bottom corner has equal u and v and stays as it is.
        float uv[6];  // bottom, top-left, top-right
    } cases[] = {
        {0, p, false, {0, 0, 0, 1, 1, 0}},
        {1, p, false, {1, 1, 0, 1, 1, 0}},
        {0, qvVector(4, 4, 10), true, {0, 0, 1, 0, 0, 1}},
        {1, qvVector(4, 4, 10), true, {1, 1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.mirrored ? " mirrored" : ""));
        VegetationList list(&finder, 1, "kust", "aa");
        list.addItem(c.foot, side, 3.0f, 1.0f, c.type);
        ASSERT_EQ(list.count(), 3);
        const VegetationVertex* v = list.vertices();
        // The drop of 0.25 does not grow with the size, which is 3 here, while the top corners go
        // 3 up and 3 to each side.
        EXPECT_TRUE(near(v[0], c.foot - qvVector(0, 0, 0.25f)));
        EXPECT_TRUE(near(v[1], c.foot + qvVector(0, -3, 3)));
        EXPECT_TRUE(near(v[2], c.foot + qvVector(0, 3, 3)));
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(v[k].u, c.uv[2 * k]) << k;
            EXPECT_FLOAT_EQ(v[k].v, c.uv[2 * k + 1]) << k;
        }
    }
}

// The sum is cut towards zero before bit 3 is read, so -8.5 gives -8 and -7.9 gives -7, both with
// the bit set in two's complement, while -9 has it clear. The last sum, 6e9, is beyond a 32-bit
// int; floats of that size are multiples of 512, so its bit 3 is clear.
TEST(VegetationMirrorTest, BitThreeOfTheWholePartOfTheSum) {
    const struct {
        float x, y;
        bool mirrored;
    } cases[] = {{7.9f, 0, false},  {8.0f, 0, true},    {-8.5f, 0, true}, {4, 3.9f, false},
                 {15.99f, 0, true}, {16, 0, false},     {-7.9f, 0, true}, {-0.5f, 0, false},
                 {-9, 0, false},    {3e9f, 3e9f, false}};
    for (const auto& c : cases) EXPECT_EQ(vegetationMirrored(c.x, c.y), c.mirrored) << c.x << " + " << c.y;
}

TEST_F(VegetationListTest, ColourTakesAlphaFromBrightnessAndGreyFromTheLight) {
    // Both channels are cut, not rounded: 0.375 * 255 = 95.6 gives 95, or 0x5F, and a brightness
    // of 0.5 gives 127.5, stored as 0x7F.
    landscapeInputs.sceneLight = 0.5f;  // light level 0.375: grey 95
    VegetationList list(&finder, 2, "kust", "aa");
    list.addItem(qvVector(), qvVector(1, 0, 0), 1, 0.5f, 0);
    list.addItem(qvVector(), qvVector(1, 0, 0), 1, 1.0f, 2);
    EXPECT_EQ(list.vertices()[0].colour, 0x7F5F5F5Fu);
    // The first item is a triangle and takes vertices 0 to 2, so vertex 3 is the first of the
    // quad.
    EXPECT_EQ(list.vertices()[3].colour, 0xFF5F5F5Fu);
}

TEST_F(VegetationListTest, AFullListDropsWhatDoesNotFit) {
    // Room for two items: two quads fill it.
    VegetationList list(&finder, 2, "kust", "aa");
    for (int k = 0; k < 3; ++k) list.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 2);
    EXPECT_EQ(list.count(), 12);
    // Three items: three triangles, then quads; the second is cut after
    // its first triangle.
    VegetationList three(&finder, 3, "kust", "aa");
    for (int k = 0; k < 3; ++k) three.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 0);
    three.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 4);
    // Three triangles take 9 of the 18 vertices and the first quad brings them to 15. Just 3 are
    // left, enough for one triangle of this quad.
    three.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 4);
    EXPECT_EQ(three.count(), 18);
    three.clear();
    EXPECT_EQ(three.count(), 0);
    // Unlike clear, release gives up the room as well, and an item added afterwards is dropped
    // without an error.
    three.release();
    EXPECT_EQ(three.capacity(), 0);
    three.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 0);
    EXPECT_EQ(three.count(), 0);
    // No items, no room.
    VegetationList none(&finder, 0, "kust", "aa");
    none.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 0);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(VegetationListTest, DrawsInBatchesWithTheMaterialFoundOnce) {
    terrain_test::RecordingTarget target;
    VegetationList list(&finder, 350, "kust", "aa");
    list.draw(target);  // empty: nothing, not even the look-up
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(asked.empty());
    // 350 quads of 6 vertices make 2100, drawn as 1023 + 1023 + 54. As 1023 is 3 * 341, no
    // triangle is split between two batches.
    for (int k = 0; k < 350; ++k) list.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 3);  // 2100 vertices
    list.draw(target);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"vegetation material kust", "clipping on", "vegetation 1023",
                                        "vegetation 1023", "vegetation 54"}));
    // The exact name: "Kust" comes first in the module but is not it.
    EXPECT_EQ(list.material(), &module->materials()[1]);
    // The second draw uses the material found by the first, so the module was asked for once. Only
    // forgetMaterial makes the list search again.
    list.draw(target);
    EXPECT_EQ(asked, (std::vector<std::string>{"aa"}));
    list.forgetMaterial();
    list.draw(target);
    EXPECT_EQ(asked.size(), 2u);
    // Exactly 1023 vertices: one call.
    VegetationList exact(&finder, 171, "kust", "tr");
    for (int k = 0; k < 341; ++k) exact.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 1);
    target.calls.clear();
    exact.draw(target);
    EXPECT_EQ(target.calls.back(), "vegetation 1023");
    // Material, clipping and one batch: a count that fills the batch exactly is not followed by an
    // empty one.
    EXPECT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(asked.back(), "tr");
}

TEST_F(VegetationListTest, AMissingMaterialOrAnUnknownTypeIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    VegetationList list(&finder, 4, "tree45", "aa");
    // The list needs an item, because drawing an empty one returns before the material is looked
    // up.
    list.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 0);
    terrain_test::RecordingTarget target;
    // The exit happens in a child process, so the list stays usable here, and the log the child
    // wrote to the directory can be read below.
    EXPECT_EXIT(list.draw(target), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Error = APPERR_NOTFOUND File = terrain, Line = #745"),
              std::string::npos);
    module.reset();  // no module at all
    EXPECT_EXIT(list.draw(target), ::testing::ExitedWithCode(kFatalExitCode), "");
    // Types 0 to 8 are the ones drawn in the tests above; these two lie just outside that range,
    // one at each end.
    for (int type : {9, -1})
        EXPECT_EXIT(list.addItem(qvVector(), qvVector(1, 0, 0), 1, 1, type),
                    ::testing::ExitedWithCode(kFatalExitCode), "")
            << type;
    EXPECT_NE(dir.read("warn.log").find("Error = APPERR_INVALIDPARAMS File = terrain, Line = #721"),
              std::string::npos);
}

}  // namespace
