// Projected shadows: the shared index table, the grid laid over a caster's
// quad (pushed out on a slope, widened when mirrored), the heights it takes
// from polygons, terrain, planes and the contacts' tangent planes, the
// limits that drop a shadow, the rows chosen by detail and distance, and
// the node's stack and drawing.
#include "effects/projected_shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects_fixture.h"
#include "physics/collision_query.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_gfx.h"
#include "testkit/recording_view.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"

namespace {

using effects_test::contactOn;
using effects_test::planeShape;
using effects_test::polygonShape;

// A quad 2 across (+x) and 4 along (+y) from corner 0 at (x, y, z).
std::vector<qvVector> flatQuad(float x = 0, float y = 0, float z = 0) {
    // The corners run across each row and then to the next row, near left, near right, far left,
    // far right, not around the outline. The grid checks below read them back in this order.
    return {{x, y, z}, {x + 2, y, z}, {x, y + 4, z}, {x + 2, y + 4, z}};
}

// Compares the ground plan only. Heights are left out because laying out the grid and finding the
// ground under it are tested apart.
void expectPlan(const TraceVertex& v, float x, float y, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
}

// Each grid row has six vertices, so vertex 6 is the first one of the second row. Five cells of
// two triangles take 30 indices per strip, which is why the second strip starts at entry 30 with
// each number of the first cell raised by six.
TEST(ShadowIndexTable, CellsOfTwoTrianglesRunRowByRow) {
    const uint16_t* t = shadowIndexTable();
    const uint16_t firstCell[6] = {0, 7, 1, 0, 6, 7};
    const uint16_t secondRowCell[6] = {6, 13, 7, 6, 12, 13};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t[i], firstCell[i]);
        EXPECT_EQ(t[30 + i], secondRowCell[i]);
    }
    uint16_t largest = 0;
    // The table is shared by grids of every size, so its largest index must be the last vertex of
    // the largest grid: one more would read past the record's vertices, one less would leave a
    // corner undrawn.
    for (int i = 0; i < kShadowIndices; ++i) largest = std::max(largest, t[i]);
    EXPECT_EQ(largest, kShadowVertices - 1);
}

// Three rows of six make 18 vertices, and the two strips between them 2 * 30 = 60 indices. Vertex
// 8 is column 2 of row 1: x = 1 + 2 * 2/5 = 1.8 and y = 2 + 4 * 1/2 = 4, with the same fractions
// as its u and v.
TEST(ShadowGrid, AFlatQuadIsLaidOutAsItIs) {
    ShadowRecord r;
    const std::vector<qvVector> q = flatQuad(1, 2, 5);
    ASSERT_TRUE(layoutShadowGrid(q.data(), 1, 3, r));
    EXPECT_EQ(r.vertexCount, 18);
    EXPECT_EQ(r.indexCount, 60);
    expectPlan(r.vertices[0], 1, 2, "corner 0");
    expectPlan(r.vertices[5], 3, 2, "corner 1");
    expectPlan(r.vertices[12], 1, 6, "corner 2");
    expectPlan(r.vertices[17], 3, 6, "corner 3");
    expectPlan(r.vertices[8], 1.8f, 4, "middle row");
    EXPECT_FLOAT_EQ(r.vertices[8].u, 0.4f);
    EXPECT_FLOAT_EQ(r.vertices[8].v, 0.5f);
    EXPECT_FLOAT_EQ(r.vertices[8].nz, 1);
    // A single row spans no cell, and more than kShadowMaxRows would not fit the record, so both
    // are refused. The limit itself is still accepted.
    for (int rows : {1, kShadowMaxRows + 1}) EXPECT_FALSE(layoutShadowGrid(q.data(), 1, rows, r)) << rows;
    EXPECT_TRUE(layoutShadowGrid(q.data(), 1, kShadowMaxRows, r));
}

// Only the higher edge moves, outwards by the sine of the slope times the factor; the lower edge
// stays where it is. With a rise of 1 over 4 and a factor of 2, the near edge goes from y = 0 to
// -2 / sqrt(17), about -0.485.
TEST(ShadowGrid, ATiltedQuadGrowsAtItsHigherEndAndSide) {
    const float sinLength = 1 / std::sqrt(17.0f);  // a rise of 1 over 4
    const float sinSide = 1 / std::sqrt(5.0f);     // a rise of 1 over 2
    const struct Case {
        const char* what;
        float z[4];
        float factor;
        qvVector c0, c1, c2, c3;
    } cases[] = {
        {"near end higher",
         {1, 1, 0, 0},
         2,
         {0, -2 * sinLength, 0},
         {2, -2 * sinLength, 0},
         {0, 4, 0},
         {2, 4, 0}},
        {"far end higher",
         {0, 0, 1, 1},
         1,
         {0, 0, 0},
         {2, 0, 0},
         {0, 4 + sinLength, 0},
         {2, 4 + sinLength, 0}},
        {"left side higher", {1, 0, 1, 0}, 1, {-sinSide, 0, 0}, {2, 0, 0}, {-sinSide, 4, 0}, {2, 4, 0}},
        {"right side higher",
         {0, 1, 0, 1},
         1,
         {0, 0, 0},
         {2 + sinSide, 0, 0},
         {0, 4, 0},
         {2 + sinSide, 4, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh flat quad and only lifts its corners, so the plan before
        // the push is always 2 by 4. With two rows the grid's corners are vertices 0, 5, 6 and 11.
        std::vector<qvVector> q = flatQuad();
        for (int i = 0; i < 4; ++i) q[i].z = c.z[i];
        ShadowRecord r;
        ASSERT_TRUE(layoutShadowGrid(q.data(), c.factor, 2, r)) << c.what;
        expectPlan(r.vertices[0], c.c0.x, c.c0.y, c.what);
        expectPlan(r.vertices[5], c.c1.x, c.c1.y, c.what);
        expectPlan(r.vertices[6], c.c2.x, c.c2.y, c.what);
        expectPlan(r.vertices[11], c.c3.x, c.c3.y, c.what);
    }
}

// The quad is flat, so no slope push mixes in: each corner moves out by 0.24 on both axes, and the
// 2 by 4 quad becomes 2.48 by 4.48.
TEST(ShadowGrid, AMirroredSquareQuadIsWidened) {
    // Across runs to −x: the orientation flag is set.
    const qvVector q[4] = {{0, 0, 0}, {-2, 0, 0}, {0, 4, 0}, {-2, 4, 0}};
    ShadowRecord r;
    ASSERT_TRUE(layoutShadowGrid(q, 1, 2, r));
    expectPlan(r.vertices[0], 0.24f, -0.24f, "corner 0");
    expectPlan(r.vertices[5], -2.24f, -0.24f, "corner 1");
    expectPlan(r.vertices[6], 0.24f, 4.24f, "corner 2");
    expectPlan(r.vertices[11], -2.24f, 4.24f, "corner 3");
}

// Holds a caster's quad at height 1 and one record that successive projections overwrite. The
// surfaces under the quad differ from test to test, so a right height must come from the contacts
// and not from the quad.
class ShadowProjection : public ::testing::Test {
protected:
    // Every vertex of the record lies `lift` above `height(x, y)`.
    template <class Height>
    void expectHeights(const ShadowRecord& r, Height height, const char* what) {
        // Only the vertices the projection filled are compared, so callers first assert that it
        // succeeded. The expected height is taken at the vertex's own x and y, wherever the layout
        // has put it.
        for (int i = 0; i < r.vertexCount; ++i)
            EXPECT_NEAR(r.vertices[i].z, height(r.vertices[i].x, r.vertices[i].y) + kShadowLift, 1e-4f)
                << what << " vertex " << i;
    }
    std::vector<qvVector> quad = flatQuad(0, 0, 1);
    ShadowRecord r;
};

TEST_F(ShadowProjection, TheGridTakesThePolygonsThePlaneOrTheTerrainUnderIt) {
    // Two polygons: the near half at height 1, the far half sloping up.
    const CollisionShape road = polygonShape({{{-5, -5, 1}, {5, -5, 1}, {5, 2, 1}, {-5, 2, 1}},
                                              {{-5, 2, 1}, {5, 2, 1}, {5, 10, 1.8f}, {-5, 10, 1.8f}}});
    // One contact per polygon, as only polygons named by a contact are to carry vertices. The
    // eight rows lie 4/7 apart, so four of them fall before the seam at y = 2 and four beyond it;
    // at y = 4 the slope gives 1 + 0.1 * 2 = 1.2.
    const ContactInfo onRoad[2] = {contactOn(road, kSurfacePolygons, {0.5f, 0.5f, 1}, 1),
                                   contactOn(road, kSurfacePolygons, {0.5f, 3, 1.1f}, 2)};
    ASSERT_TRUE(projectShadowOnQuad(onRoad, 2, quad.data(), 1, 8, r));
    expectHeights(
        r, [](float, float y) { return y <= 2 ? 1.0f : 1 + 0.1f * (y - 2); }, "polygons");

    // The offset is chosen so that the plane passes through (0, 0, 1). Solved for z this gives 1 +
    // 0.2 * y, that is 1.8 at the quad's far edge.
    const CollisionShape ramp =
        planeShape(normalize(qvVector(0, -0.2f, 1)), -1 * normalize(qvVector(0, -0.2f, 1)).z);
    const ContactInfo onRamp = contactOn(ramp, kSurfacePlane, {0, 0, 1});
    ASSERT_TRUE(projectShadowOnQuad(&onRamp, 1, quad.data(), 1, 4, r));
    expectHeights(
        r, [](float, float y) { return 1 + 0.2f * y; }, "plane");

    effects_test::TerrainGround ground;
    const qvVector p = effects_test::TerrainGround::inside();
    const float h = ground.terrain->terrainHeight(p.x, p.y);
    // The quad is laid at the terrain's own height at this point, which keeps it close enough to
    // its contact to be projected.
    const std::vector<qvVector> there = flatQuad(p.x, p.y, h);
    const ContactInfo onTerrain = ground.contactAt({p.x, p.y, h});
    ASSERT_TRUE(projectShadowOnQuad(&onTerrain, 1, there.data(), 1, 4, r));
    expectHeights(
        r, [&](float x, float y) { return ground.terrain->terrainHeight(x, y); }, "terrain");
}

TEST_F(ShadowProjection, WithoutASurfaceTheNearestContactsTangentPlaneCarriesTheVertex) {
    // A polygon number outside the shape's table adds no triangle.
    const CollisionShape road = polygonShape({{{-5, -5, 0}, {5, -5, 0}, {5, 10, 0}, {-5, 10, 0}}});
    // The shape has one polygon, lying at height 0, while the contact stands at height 1. Number 7
    // matches no polygon, so heights of 1 show that the contact's tangent plane was used.
    ContactInfo near = contactOn(road, kSurfacePolygons, {1, 0, 1}, 7);
    ContactInfo far = contactOn(road, kSurfaceNone, {1, 4, 1.4f});
    // The tangent plane through (1, 4, 1.4) rises by 0.1 per unit of y, so the row at y = 3 is
    // expected at 1.3 and the last row at 1.4.
    far.normal = normalize(qvVector(0, -0.1f, 1));
    const ContactInfo contacts[2] = {near, far};
    ASSERT_TRUE(projectShadowOnQuad(contacts, 2, quad.data(), 1, 5, r));
    for (int i = 0; i < r.vertexCount; ++i) {
        const TraceVertex& v = r.vertices[i];
        // Halfway both contacts are as near: the one nearer the row before wins.
        const float expected = v.y <= 2 ? 1.0f : 1.4f + 0.1f * (v.y - 4);
        EXPECT_NEAR(v.z, expected + kShadowLift, 1e-4f) << i;
    }
}

// The plane stays at height 1 in every case and only the contact's position moves, so it is the
// distance between contact and quad that decides: 2.9 is accepted, 3.5 above or below is not. The
// greatest number of contacts is still accepted, one more drops the shadow.
TEST_F(ShadowProjection, ContactsFarFromTheQuadOrTooManyOrNoneDropTheShadow) {
    const CollisionShape flat = planeShape(qvVector(0, 0, 1), -1);
    const struct Case {
        float contactHeight;
        int count;
        bool projected;
    } cases[] = {{1, 1, true},
                 {3.9f, 1, true},
                 {4.5f, 1, false},
                 {-2.5f, 1, false},
                 {1, 0, false},
                 {1, kObjectShadowContacts, true},
                 {1, kObjectShadowContacts + 1, false}};
    for (const Case& c : cases) {
        // At least one contact is made even when the count passed is 0, so that the pointer is
        // valid and the refusal can come only from the count.
        std::vector<ContactInfo> contacts(std::max(c.count, 1),
                                          contactOn(flat, kSurfacePlane, {1, 1, c.contactHeight}));
        EXPECT_EQ(projectShadowOnQuad(contacts.data(), c.count, quad.data(), 1, 4, r), c.projected)
            << c.contactHeight << " " << c.count;
    }
    // A contact standing on nothing with a normal lying flat gives no height.
    ContactInfo edge;
    // A tangent plane with a level normal stands upright, so it has no single z for a given x and
    // y.
    edge.position = {1, 1, 1};
    edge.normal = {1, 0, 0};
    EXPECT_FALSE(projectShadowOnQuad(&edge, 1, quad.data(), 1, 4, r));
}

// The contact has no shape at all: its position and normal are enough here. The caller supplies
// the material, and a null one is refused, as are no contacts and more than kSimpleShadowContacts.
TEST_F(ShadowProjection, TheSimpleShadowHasSixteenRowsOnTheNearestContact) {
    MaterialRecord material;
    ContactInfo contact;
    contact.position = {1, 2, 1};
    contact.normal = {0, 0, 1};
    ASSERT_TRUE(projectSimpleShadow(&contact, 1, quad.data(), 1, &material, false, r));
    EXPECT_EQ(r.vertexCount, 6 * kSimpleShadowRows);
    EXPECT_EQ(r.material, &material);
    expectHeights(
        r, [](float, float) { return 1.0f; }, "simple");
    std::vector<ContactInfo> many(kSimpleShadowContacts + 1, contact);
    EXPECT_FALSE(
        projectSimpleShadow(many.data(), kSimpleShadowContacts + 1, quad.data(), 1, &material, false, r));
    EXPECT_FALSE(projectSimpleShadow(&contact, 1, quad.data(), 1, nullptr, false, r));
    EXPECT_FALSE(projectSimpleShadow(&contact, 0, quad.data(), 1, &material, false, r));
}

// A detail value exactly on a limit belongs to the coarser level, and a distance on a limit to the
// next one. The distance levels do not simply rise: 90 gives 3 but 150 gives 2.
TEST(ShadowLevels, DetailAndDistanceChooseTheRows) {
    EXPECT_EQ(shadowDetailLevel(0.76f), 0);
    EXPECT_EQ(shadowDetailLevel(0.75f), 1);
    EXPECT_EQ(shadowDetailLevel(0.5f), 2);
    EXPECT_EQ(shadowDetailLevel(0.25f), 3);
    EXPECT_EQ(shadowDistanceLevel(19.9f), 0);
    EXPECT_EQ(shadowDistanceLevel(20), 1);
    EXPECT_EQ(shadowDistanceLevel(50), 2);
    EXPECT_EQ(shadowDistanceLevel(90), 3);
    EXPECT_EQ(shadowDistanceLevel(150), 2);
}

// A room with the shadow node under the foreground and a road square at
// height 0 around the origin, casters standing on it.
class ShadowNodeTest : public ::testing::Test {
protected:
    // The temporary directory is the first member, so it is entered before anything can write a
    // warning and left last. The world is shown and the materials are loaded before the node is
    // made, and the global switches are saved for the destructor to put back.
    ShadowNodeTest() : dir(testkit::TempDir::Enter::Yes) {
        effects_test::showEffectWorld(link, world);
        loadEffectMaterials(world.common.get(), world.trucks.get());
        room = scene.cluster("room0001");
        scene.addSquare(scene.road(room), 0, 0, 0, 400);
        saved = effectSwitches;
        node = createShadow();
    }
    // The node is released here in the body, while the world whose foreground it hangs under still
    // exists; members are destroyed only afterwards.
    ~ShadowNodeTest() override {
        releaseShadow();
        effectSwitches = saved;
    }
    // A caster's contact and quad `distance` ahead of the viewer.
    void cast(float distance, int flag = 0) {
        // The ray runs from 5 above to 5 below the spot and meets the road at height 0, with the
        // quad 0.5 above it. A failed assertion leaves only this helper and not the test, so the
        // tests check the node's count after casting.
        const qvVector at(0, distance, 0);
        NodeQuery contact;
        ASSERT_TRUE(segment_road_collision(room, at + qvVector(0, 0, 5), at - qvVector(0, 0, 5), contact));
        const std::vector<qvVector> q = flatQuad(at.x, at.y, 0.5f);
        addObjectShadow(&contact, 1, q.data(), 1, flag);
    }

    testkit::TempDir dir;
    testkit::RecordingEffectsLink link;
    testkit::EffectWorld world;
    testkit::SceneBuilder scene;
    RoomNode* room;
    Shadow* node = nullptr;
    EffectSwitches saved;
};

// At full detail the distance levels 0, 1, 2 and 3 give 32, 16, 4 and 4 rows; near the viewer the
// detail levels give the same series. Distance 200 is back at level 2, which has 4 rows as well.
TEST_F(ShadowNodeTest, RowsFollowTheDetailSettingAndTheDistance) {
    EXPECT_EQ(world.foreground->childList(0), node);
    EXPECT_STREQ(node->getName(), "Shadow");
    const struct Case {
        float detail, distance;
        int rows;
    } cases[] = {{0.8f, 10, 32}, {0.8f, 30, 16}, {0.8f, 60, 4}, {0.8f, 100, 4},
                 {0.8f, 200, 4}, {0.6f, 10, 16}, {0.3f, 10, 4}, {0.1f, 10, 4}};
    for (const Case& c : cases) {
        effectSwitches.shadowDetail = c.detail;
        // Nothing is drawn between the cases, so the previous case's record has to be popped or
        // the count of one would not hold.
        while (node->pop()) {
        }
        cast(c.distance);
        ASSERT_EQ(node->count(), 1) << c.detail << " " << c.distance;
        EXPECT_EQ(node->record(0).vertexCount, 6 * c.rows) << c.detail << " " << c.distance;
        EXPECT_EQ(node->record(0).indexCount, 30 * (c.rows - 1));
        // The road lies at 0, so the vertex height is the lift alone; the quad's own 0.5 must not
        // show up in it.
        EXPECT_NEAR(node->record(0).vertices[0].z, kShadowLift, 1e-5f);
    }
}

TEST_F(ShadowNodeTest, TheFlagChoosesTheMaterialAndAFailedProjectionGivesTheRecordBack) {
    cast(10, 0);
    cast(10, 1);
    ASSERT_EQ(node->count(), 2);
    EXPECT_EQ(node->record(0).material, effectMaterials.effectShadow);
    EXPECT_EQ(node->record(1).material, effectMaterials.treeShadow);
    // The quad hangs 5 above its contact.
    NodeQuery contact;
    ASSERT_TRUE(segment_road_collision(room, qvVector(0, 0, 5), qvVector(0, 0, -5), contact));
    const std::vector<qvVector> high = flatQuad(0, 0, 5);
    // The distance of 5 is beyond what the projection accepts. The count staying at 2 shows that
    // no half-filled record is left on the stack to be drawn.
    addObjectShadow(&contact, 1, high.data(), 1, 0);
    EXPECT_EQ(node->count(), 2);
    // The simple projection takes the very quad and contact that were just refused, and its last
    // argument selects the material as the flag does above.
    projectOnGround(&contact, 1, high.data(), 1, 1);
    ASSERT_EQ(node->count(), 3);
    EXPECT_EQ(node->record(2).vertexCount, 6 * kSimpleShadowRows);
    EXPECT_EQ(node->record(2).material, effectMaterials.treeShadow);
}

TEST_F(ShadowNodeTest, TheFiftyFirstShadowWarnsAndEveryDrawEmptiesTheStack) {
    testkit::RecordingView view;
    view.context->setHardwareMode(kDeviceMode);
    RenderContext& ctx = *view.context;
    testkit::RecordingGfx& gfx = view.gfx;
    effectSwitches.shadowDetail = 1;
    // One cast more than the stack holds, with no draw between them: the extra one is dropped with
    // a warning and the records already there stay.
    for (int i = 0; i < kShadowRecords + 1; ++i) cast(10);
    EXPECT_EQ(node->count(), kShadowRecords);
    EXPECT_NE(dir.read("warn.log").find("Shadow stack overflow"), std::string::npos);
    EXPECT_EQ(node->render(0, &ctx), 1);
    EXPECT_EQ(node->count(), 0);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList"), kShadowRecords) << gfx.text();
    // At detail 1 and distance 10 a shadow has 32 rows: 32 * 6 = 192 vertices and 31 * 30 = 930
    // indices.
    EXPECT_NE(gfx.text().find("112 192 930"), std::string::npos) << gfx.text();
    // These states outlast the draw and would affect whatever is drawn next, so their values after
    // it are pinned.
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::Clipping), 1u);
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::CullMode), platform::kGfxCullCw);
    // The next frame starts empty.
    cast(10);
    EXPECT_EQ(node->count(), 1);
}

// Polygons the software rasteriser was given.
int softwarePolygons = 0;

TEST_F(ShadowNodeTest, TheSoftwareRasteriserLaysNoSlabAndTheStackStillEmpties) {
    // An eye 2 above the road looking along it at a shadow 10 ahead, drawn
    // into a memory surface without a 3-D device.
    Palette palette;
    Surface target(64, 64, 1, 0);
    target.setPalette(&palette);
    RenderContext ctx(&target);
    ctx.farPlane = 100;
    // Row 3 holds the translation, which is the eye's position negated: -2 puts the eye at height
    // 2.
    qvMatrix camera;
    camera.row[3] = qvVector(0, 0, -2);
    ctx.setCamera(camera, qvMatrix());
    softwarePolygons = 0;
    // The lambda captures nothing and so counts in a variable at namespace scope, which is set to
    // zero first. The previous sink is put back after the draw because the setting is global.
    const RasterSink previous = setRasterSink([](const RasterPolygon&) { ++softwarePolygons; });
    effectSwitches.shadowDetail = 1;
    cast(10);
    cast(12, 1);
    ASSERT_EQ(node->count(), 2);
    EXPECT_EQ(node->render(0, &ctx), 1);
    setRasterSink(previous);
    EXPECT_EQ(softwarePolygons, 0);
    // The stack must empty even when nothing is drawn; otherwise the shadows of successive frames
    // would pile up until it overflows.
    EXPECT_EQ(node->count(), 0);
}

}  // namespace
