// The rear-view mirror: its table and masks, which mirror a pass draws and
// where, the eye pushed out of a wall, the switch modes and the cockpit
// view's width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/name_table.h"
#include "engine/view.h"
#include "physics/collision_query.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/node_query.h"
#include "testkit/recording_viewer_link.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/viewer_link.h"

namespace {

TEST(RearMirrorTableTest, GroupsAndMaskNames) {
    MirrorTable t;
    ASSERT_TRUE(mirrorTableOf(0x30, &t));
    EXPECT_EQ(t.topX, 680);
    EXPECT_EQ(t.top.width, 280);
    EXPECT_EQ(t.left.offsetY, 12);
    EXPECT_EQ(t.right.height, 114);
    ASSERT_TRUE(mirrorTableOf(0x40, &t));
    EXPECT_EQ(t.topX, 1117);
    EXPECT_EQ(t.left.width, 126);
    for (int group : {0x00, 0x50, 0x15}) EXPECT_FALSE(mirrorTableOf(group, &t)) << group;

    struct Case {
        int group, pixelMode;
        MirrorSide side;
        const char* name;
    } const cases[] = {
        {0x10, 2, MirrorSide::Left, "m15\\mirrLS.msk"},
        {0x20, 1, MirrorSide::Right, "m16\\mirrRM.msk"},
        {0x30, 2, MirrorSide::Top, "m15\\mirrTL.msk"},
        {0x40, 0, MirrorSide::Left, "m16\\mirrLH.msk"},
        {0x50, 2, MirrorSide::Left, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(mirrorMaskName(c.group, c.pixelMode, c.side)), c.name);
}

TEST(RearMirrorChoiceTest, SideByLookAndPass) {
    struct Case {
        int interior;
        float d;
        int pass;
        MirrorSide side;
        bool draws;
    } const cases[] = {
        {0, 0.0f, 1, MirrorSide::Right, true},   // straight ahead without the top mirror: right
        {0, -0.05f, 1, MirrorSide::Left, true},  // a hair to the left
        {0, 0.3f, 0, MirrorSide::Right, false},  // side mirrors only in the views' pass
        {1, 0.05f, 1, MirrorSide::Top, false},   // the top mirror only in the overlay pass
        {1, 0.05f, 0, MirrorSide::Top, true},
        {1, -0.1f, 1, MirrorSide::Left, true},  // a look step to the side: that side's mirror
        {1, 0.1f, 1, MirrorSide::Right, true},
    };
    for (const Case& c : cases) {
        MirrorSide side;
        EXPECT_EQ(chooseMirror(c.interior, c.d, c.pass, &side), c.draws) << c.interior << " " << c.d;
        EXPECT_EQ(side, c.side) << c.interior << " " << c.d;
    }
}

TEST(RearMirrorPlaceTest, PictureInsideItsFrameAndAwayFromTheBorders) {
    MirrorTable t;
    ASSERT_TRUE(mirrorTableOf(0x10, &t));
    SurfaceRect r{};
    ASSERT_TRUE(mirrorViewport(600, 200, t.right, 640, 480, &r));
    EXPECT_EQ(r.left, 604);
    EXPECT_EQ(r.top, 203);
    EXPECT_EQ(r.right, 629);
    EXPECT_EQ(r.bottom, 275);
    struct Case {
        int x, y;
        bool drawn;
    } const cases[] = {
        {-4, 100, false},                     // left edge at column 0
        {-3, 100, true},                      // column 1
        {609, 100, true},                     // right edge at 638
        {610, 100, false},                    // at 639 = W - 1
        {100, -3, false},                     // top row 0
        {100, -2, true},   {100, 403, true},  // bottom at 478
        {100, 404, false},                    // at 479 = H - 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(mirrorViewport(c.x, c.y, t.right, 640, 480, &r), c.drawn) << c.x << " " << c.y;
}

TEST(RearMirrorPlaceTest, SideFrameFromTheCockpitView) {
    // The cab camera looks along +y from the eye; the mirror point 4 m ahead
    // and 1 m to the right, level with the eye, on a 640 × 480 screen.
    const qvMatrix eyeLow = translationMatrix(0, 0, 2);
    const qvMatrix cab = translationMatrix(0, 0, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(sideMirrorFrame(qvVector(1, 4, 2), eyeLow, cab, 640, 480, 25, 72, &x, &y));
    EXPECT_EQ(x, 320 + 80 - 12);
    EXPECT_EQ(y, 240 - 36);
    // Behind the eye, or at depth 0.1: nothing.
    EXPECT_FALSE(sideMirrorFrame(qvVector(1, -4, 2), eyeLow, cab, 640, 480, 25, 72, &x, &y));
    EXPECT_FALSE(sideMirrorFrame(qvVector(0, 0.1f, 2), eyeLow, cab, 640, 480, 25, 72, &x, &y));
    // So far to the side that the frame leaves the screen.
    EXPECT_FALSE(sideMirrorFrame(qvVector(4, 4, 2), eyeLow, cab, 640, 480, 25, 72, &x, &y));
    EXPECT_FALSE(sideMirrorFrame(qvVector(-4, 4, 2), eyeLow, cab, 640, 480, 25, 72, &x, &y));
}

TEST(RearMirrorPlaceTest, PlanForACarsTopMirrorAndASideMirror) {
    MirrorScene s;
    ASSERT_TRUE(mirrorTableOf(0x10, &s.table));
    s.interiorMirror = 1;
    s.pass = 0;
    s.state = 1;
    s.point1 = qvVector(-1, 2, 1);
    s.point3 = qvVector(1, 2, 1);
    s.car = true;
    MirrorPlan p = planMirror(s);
    ASSERT_TRUE(p.draw);
    EXPECT_EQ(p.side, MirrorSide::Top);
    EXPECT_TRUE(p.carEye);
    EXPECT_NEAR(p.eyeOffset.row[3].x, 0, 1e-6);   // half-way between the points
    EXPECT_NEAR(p.eyeOffset.row[1].y, -1, 1e-6);  // looking backwards
    EXPECT_EQ(p.frameX, 468);
    EXPECT_EQ(p.viewport.left, 475);
    EXPECT_NEAR(p.ypyramid, 50.0f / 156, 1e-6);
    s.car = false;  // any other type: camera point 1
    EXPECT_NEAR(planMirror(s).eyeOffset.row[3].x, -1, 1e-6);
    // Switched off, the frame is drawn around no picture.
    s.state = 0;
    p = planMirror(s);
    EXPECT_TRUE(p.draw);
    EXPECT_FALSE(p.hasViewport);
}

class PushOutTest : public ::testing::Test {
protected:
    void SetUp() override { resetCollisionNodeCache(); }
    void TearDown() override { resetCollisionNodeCache(); }
    testkit::SceneBuilder scene;
};

TEST_F(PushOutTest, TheEyeStopsShortOfAWall) {
    RoomNode* room = scene.cluster("room0001");
    scene.addWallX(scene.objects(room), 5, -10, 10, -5, 5);
    const qvVector from(0, 0, 1);
    qvVector target(7, 0, 1);
    EXPECT_EQ(pushOutOfGeometry(kQuerySolid, nullptr, room, from, target), room);
    EXPECT_NEAR(target.x, 5 - 1.01f * 0.3f, 1e-3);
    EXPECT_NEAR(target.y, 0, 1e-4);
    // Clear of the wall the target stays.
    qvVector clear(4, 0, 1);
    EXPECT_EQ(pushOutOfGeometry(kQuerySolid, nullptr, room, from, clear), room);
    EXPECT_EQ(clear.x, 4);
    // No room: no answer.
    EXPECT_EQ(pushOutOfGeometry(kQuerySolid, nullptr, nullptr, from, target), nullptr);
}

TEST(XPyramidTest, CockpitWidthFromTheSettingsAndTheOutsideView) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini", "[EFFECTS]\nxpyramid=1.8\n");
    storedXPyramid() = -1;
    qvCamera camera;
    applyXPyramid(&camera, true, 1024, 768);
    EXPECT_FLOAT_EQ(camera.xpyramid, 2.0f);
    EXPECT_FLOAT_EQ(camera.ypyramid, 1.5f);
    EXPECT_LT(storedXPyramid(), 0);  // the outside view reads nothing
    applyXPyramid(&camera, false, 1024, 768);
    EXPECT_FLOAT_EQ(camera.xpyramid, 1.8f);
    dir.write("truck.ini", "[EFFECTS]\n");
    applyXPyramid(&camera, false, 1024, 768);  // read once only
    EXPECT_FLOAT_EQ(camera.xpyramid, 1.8f);
    storedXPyramid() = -1;
    applyXPyramid(&camera, false, 1024, 768);  // the default
    EXPECT_FLOAT_EQ(camera.xpyramid, 1.6f);
    EXPECT_FLOAT_EQ(camera.ypyramid, 1.2f);
    storedXPyramid() = -1;
}

TEST(RearMirrorSwitchTest, SwitchModes) {
    RearMirror mirror;
    mirror.create();
    ASSERT_NE(mirror.getView(), nullptr);
    mirror.hide();
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0);
    mirror.show();
    EXPECT_EQ(mirror.state, 1);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0x3);
    mirror.switchOn(1);  // already on: nothing
    EXPECT_EQ(mirror.state, 1);
    mirror.switchOff(2);  // the end of a replay: the view stays
    EXPECT_EQ(mirror.state, 0);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0x3);
    mirror.switchOn(0);  // 0 switches nothing on
    EXPECT_EQ(mirror.state, 0);
    mirror.switchOn(1);
    mirror.switchOff(1);
    EXPECT_EQ(mirror.state, 0);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0);
    // The eye is placed only while the mirror is on.
    mirror.place(nullptr, translationMatrix(1, 2, 3));
    qvMatrix m;
    static_cast<qvSpace*>(mirror.space.get())->getMatrix(m);
    EXPECT_EQ(m.row[3].x, 0);
    mirror.show();
    mirror.place(nullptr, translationMatrix(1, 2, 3));
    static_cast<qvSpace*>(mirror.space.get())->getMatrix(m);
    EXPECT_EQ(m.row[3].x, 1);
}

}  // namespace

namespace {

// A 16-bit display mode that is not 5-6-5, of mode group 0x20.
class ModeLink : public testkit::RecordingViewerLink {
public:
    ModeLink() {
        modeCode = 0x23;
        pixelMode = 2;
    }
};

TEST(RearMirrorSetupTest, MasksAndTableOfTheDisplayModeAndThePlace) {
    ModeLink link;
    int left = 0, right = 0, top = 0, rain = 0;
    NameTable::define("m15\\mirrLM.msk", &left);
    NameTable::define("m15\\mirrRM.msk", &right);
    NameTable::define("m15\\mirrTM.msk", &top);
    NameTable::define("RainNode", &rain);
    RearMirror mirror;
    mirror.state = 1;
    mirror.setup(nullptr, translationMatrix(5, 6, 7));
    EXPECT_EQ(mirror.state, 0);
    EXPECT_EQ(static_cast<void*>(mirror.maskLeft), &left);
    EXPECT_EQ(static_cast<void*>(mirror.maskRight), &right);
    EXPECT_EQ(static_cast<void*>(mirror.maskTop), &top);
    EXPECT_EQ(static_cast<void*>(mirror.rainNode), &rain);
    EXPECT_EQ(mirror.table.topX, 572);
    EXPECT_EQ(mirror.setupMatrix.row[3].y, 6);
    // A mode outside the four groups keeps what the last one chose.
    link.modeCode = 0x63;
    mirror.setup(nullptr, qvMatrix());
    EXPECT_EQ(static_cast<void*>(mirror.maskLeft), &left);
    EXPECT_EQ(mirror.table.topX, 572);
    // Another group in the 5-6-5 folder: masks not loaded stay null.
    link.modeCode = 0x10;
    link.pixelMode = 1;
    mirror.setup(nullptr, qvMatrix());
    EXPECT_EQ(mirror.maskLeft, nullptr);
    EXPECT_EQ(mirror.table.topX, 468);
    NameTable::removeOwner(nullptr);
}

}  // namespace
