// The cab view on the viewer's test world: a lorry driven by a player, its
// cab's nodes made in code under a prefix of its own.
#include "game/hud/cab_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/name_table.h"
#include "physics/car_tech.h"
#include "physics/node_helpers.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class CabViewTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        std::memcpy(savedPrefix, vehicleTech[types.lorry].prefixCab, sizeof savedPrefix);
        std::snprintf(vehicleTech[types.lorry].prefixCab, sizeof vehicleTech[types.lorry].prefixCab, "tcab");
        cabRoot.pushChild(0, cab = new qvGroupNode("tcabCab"));
        cabRoot.pushChild(0, cabSpace = new qvSpace("tcabCabSpace"));
        cabRoot.pushChild(0, wheel = new qvSpace("tcabRuleSpace"));
        wheel->setMatrix(translationMatrix(0, 0.5f, 1), qvSpace::kAbsolute);
        for (qvNode* n :
             {static_cast<qvNode*>(cab), static_cast<qvNode*>(cabSpace), static_cast<qvNode*>(wheel)})
            NameTable::define(n->getName(), n);
        camera.space = &cameraSpace;
        view = std::make_unique<CabView>(nullptr, &camera, &cameraSpace, 1);
        lorry = truck();
        viewer->attach_vehicle(lorry);
    }
    void TearDown() override {
        view.reset();
        std::memcpy(vehicleTech[types.lorry].prefixCab, savedPrefix, sizeof savedPrefix);
        ViewerWorldTest::TearDown();
    }
    char savedPrefix[sizeof(_Car_V_STR::prefixCab)] = {};
    qvGroupNode cabRoot{"cabRoot"};
    qvGroupNode* cab = nullptr;
    qvSpace* cabSpace = nullptr;
    qvSpace* wheel = nullptr;
    qvSpace cameraSpace{"cabCamera"};
    qvCamera camera;
    std::unique_ptr<CabView> view;
    _Vehicle* lorry = nullptr;
};

TEST_F(CabViewTest, AttachBuildsTheCabAndCapturesTheWheelOncePerRoom) {
    view->makeCabNodes(lorry);
    ASSERT_NE(view->cabRef(), nullptr);
    EXPECT_EQ(view->cabNode(), cab);
    EXPECT_EQ(view->cabRef()->object, cab);
    EXPECT_EQ(view->cabRef()->getType(), 17);
    EXPECT_EQ(camera.root, view->cabRef());
    EXPECT_TRUE(view->wheelRestTaken(types.lorry));
    EXPECT_FLOAT_EQ(view->wheelRest(types.lorry).row[3].y, 0.5f);
    EXPECT_EQ(view->flags & 0x3, 0x3);
    // The wheel's own matrix moves; a second attach in the room keeps the
    // rest matrix it took first.
    wheel->setMatrix(translationMatrix(0, 9, 9), qvSpace::kAbsolute);
    view->dropCabNodes();
    EXPECT_EQ(view->cabRef(), nullptr);
    EXPECT_EQ(view->flags & 0x3, 0);
    view->makeCabNodes(lorry);
    EXPECT_FLOAT_EQ(view->wheelRest(types.lorry).row[3].y, 0.5f);
    // A new room takes it again.
    view->dropCabNodes();
    view->readDashboard(nullptr);
    EXPECT_FALSE(view->wheelRestTaken(types.lorry));
    EXPECT_FLOAT_EQ(camera.xpyramid, 1.6f);
    view->makeCabNodes(lorry);
    EXPECT_FLOAT_EQ(view->wheelRest(types.lorry).row[3].y, 9.0f);
}

TEST_F(CabViewTest, TheCabsMotionPlacesTheCameraAndTurnsTheWheel) {
    view->makeCabNodes(lorry);
    viewerFrames(5);
    view->makeWz();
    view->cabChan();
    qvMatrix placed;
    GetRelSpace(&cameraSpace, placed);
    const qvMatrix expected = view->cabViewMatrix(1);
    // The seat gives a little: the turn part is the view's.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(placed.at(r, c), expected.at(r, c), 1e-4f);
    // The outside view draws nothing.
    viewer->outside_mode = 1;
    view->render();
    EXPECT_TRUE(cab->hidden());
}

// The cab node is the model's own, shared by every truck of the type: the
// room's view must never draw it round a truck, in the cab view (before it
// draws), after a change to the outside view, or with no drawing at all.
TEST_F(CabViewTest, TheCabsInsideIsShownOnlyWhileTheCabViewDraws) {
    view->makeCabNodes(lorry);
    EXPECT_TRUE(cab->hidden());
    viewerFrames(2);
    view->makeWz();
    view->cabChan();
    EXPECT_TRUE(cab->hidden());
    view->render();
    EXPECT_TRUE(cab->hidden());
    viewer->outside_mode = 1;
    view->cabChan();
    EXPECT_TRUE(cab->hidden());
}

TEST_F(CabViewTest, WithoutAnAcceleratorNothingIsBuilt) {
    CabView software(nullptr, &camera, &cameraSpace, 0);
    software.makeCabNodes(lorry);
    EXPECT_EQ(software.cabRef(), nullptr);
    EXPECT_FALSE(software.wheelRestTaken(types.lorry));
    software.render();
    // Looking fully left the software view turns by a quarter.
    viewer->look_step = -2;
    const qvMatrix m = software.cabViewMatrix(0);
    const qvMatrix turned =
        multiplyMatrix(viewer->head_M, multiplyMatrix(viewer->tilt_M, rotationZ(-1.5707963f)));
    EXPECT_NEAR(m.at(0, 0), turned.at(0, 0), 1e-3f);
    EXPECT_NEAR(m.at(0, 1), turned.at(0, 1), 1e-3f);
}

TEST_F(CabViewTest, ATypeWithoutACabBorrowsTheSecondTractors) {
    const int borrowed = vehicleClassStart[kClassTractors] + 1;
    char saved[sizeof(_Car_V_STR::prefixCab)];
    std::memcpy(saved, vehicleTech[borrowed].prefixCab, sizeof saved);
    std::snprintf(vehicleTech[borrowed].prefixCab, sizeof saved, "tcab");
    std::snprintf(vehicleTech[types.lorry].prefixCab, sizeof saved, "none");
    view->makeCabNodes(lorry);
    EXPECT_EQ(view->cabNode(), cab);
    std::memcpy(vehicleTech[borrowed].prefixCab, saved, sizeof saved);
}

}  // namespace
