// The viewer's own rules: the cab lowering, the viewport of the look steps
// and the window input.
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include "engine/task_manager.h"
#include "testkit/recording_viewer_link.h"
#include "viewer/input_state.h"
#include "viewer/player_viewer.h"
#include "viewer/viewer_camera.h"
#include "viewer/viewer_settings.h"

namespace {

TEST(CabLowering, HighCabsAreLoweredUpToOneUnit) {
    struct Case {
        float h, lowered;
    };
    const Case cases[] = {{1.0f, 0},          {1.5f, 0},    {2.0f, 0.3333333f},
                          {2.9f, 0.9333334f}, {3.0f, 1.0f}, {4.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(cabLowering(c.h), c.lowered, 1e-6f) << c.h;
}

TEST(Viewport, FollowsTheMaskTablesAndTheScreenSize) {
    viewerSettings = ViewerSettings();
    // The mask tables are indexed by look step plus 2, so step 0 reads entry 2 and step -2 reads
    // entry 0. The second Y table holds a height rather than a bottom edge: 60 + 380 = 440.
    viewerSettings.maskYview0[2] = 60;
    viewerSettings.maskYview1[2] = 380;
    viewerSettings.maskXview0[0] = 30;
    const SurfaceRect small = viewportRect(0, 640, 480, 0, 0);
    EXPECT_EQ(small, (SurfaceRect{0, 60, 640, 440}));
    // 800 × 600: 0.2061855670103093 × 120 + 60 = 84.74 → 84, plus 50.
    const SurfaceRect large = viewportRect(0, 800, 600, 0, 0);
    EXPECT_EQ(large.top, 134);
    // The height is not scaled with the screen: 134 + 380 = 514.
    EXPECT_EQ(large.bottom, 514);
    EXPECT_EQ(viewportRect(-2, 640, 480, 0, 0).left, 30);
    // The clamps: the top margin, the screen's bottom, a view at least a
    // pixel wide and high.
    viewerSettings.maskYview0[2] = 10;
    viewerSettings.maskYview1[2] = 1000;
    const SurfaceRect clamped = viewportRect(0, 640, 480, -20, 0);
    EXPECT_EQ(clamped, (SurfaceRect{0, kViewTopMargin, 640, 480}));
    // A height of -100 would put the bottom above the top, so the bottom is held one pixel below
    // the top margin.
    viewerSettings.maskYview1[2] = -100;
    EXPECT_EQ(viewportRect(0, 640, 480, 0, 0).bottom, kViewTopMargin + 1);
    viewerSettings = ViewerSettings();
}

// The input state is global, so it is reset on both sides of each test. The link is declared
// before the viewer, so it is built first and destroyed last.
class ViewerInputTest : public ::testing::Test {
protected:
    void SetUp() override { inputState = InputState(); }
    void TearDown() override { inputState = InputState(); }
    testkit::RecordingViewerLink link;
    _Viewer viewer{kViewerPriority};
};

TEST_F(ViewerInputTest, KeysAndButtonsGoToTheControlSlots) {
    viewer.onInput({0x100, 0, 0, 0x26});
    EXPECT_EQ(inputState.controls[0x26].down, 1);
    // A key that is not held stays down until the frame has seen it.
    viewer.onInput({0x101, 0, 0, 0x26});
    EXPECT_EQ(inputState.controls[0x26].down, 1);
    // Setting held by hand stands for a frame that has already seen the key, so the release clears
    // the slot at once.
    inputState.controls[0x25].held = 1;
    viewer.onInput({0x100, 0, 0, 0x25});
    viewer.onInput({0x101, 0, 0, 0x25});
    EXPECT_EQ(inputState.controls[0x25].down, 0);
    // Codes above 255 name no key.
    viewer.onInput({0x100, 0, 0, 256});
    EXPECT_EQ(inputState.controls[256].down, 0);

    viewer.onInput({0x201, 5, 5, 0});
    EXPECT_EQ(inputState.controls[kMouseLeftButton].down, 1);
    viewer.onInput({0x204, 5, 5, 0});
    EXPECT_EQ(inputState.controls[kMouseRightButton].down, 1);
    EXPECT_EQ(link.cursorCentred, 2);
    viewer.onInput({0x202, 5, 5, 0});
    viewer.onInput({0x205, 5, 5, 0});
    // Unlike the unheld key above, a button's slot drops on release with no frame in between.
    EXPECT_EQ(inputState.controls[kMouseLeftButton].down, 0);
    EXPECT_EQ(inputState.controls[kMouseRightButton].down, 0);
    viewer.onInput({0x203, 5, 5, 0});  // another message: ignored
}

TEST_F(ViewerInputTest, TheMousePositionGivesTheTwoMouseAxes) {
    inputState.axes[kMouseAxisY].invert = 1;
    inputState.axes[kMouseAxisX].scale = 4;
    // The values fit a 640 × 480 screen mapped to -1..1: x gives 0.5, times scale 4 is 2, cut to
    // 1; y gives -0.5, which the inversion turns into 0.5.
    viewer.onInput({0x200, 480, 120, 0});
    EXPECT_FLOAT_EQ(inputState.axes[kMouseAxisX].value, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(inputState.axes[kMouseAxisY].value, 0.5f);
    // A position of 0 would move the axis if it were used, so the old 1.0 shows that the message
    // left it alone.
    link.width = 0;
    viewer.onInput({0x200, 0, 0, 0});
    EXPECT_FLOAT_EQ(inputState.axes[kMouseAxisX].value, 1.0f);  // a zero screen is ignored
}

TEST_F(ViewerInputTest, WithoutAVehicleTheCameraRoomIsNoneAndNothingIsRepaired) {
    EXPECT_STREQ(roomName, "None_Room");
    EXPECT_EQ(cameraRoom, nullptr);
    EXPECT_EQ(viewer.repairVehicle(1.0f), 0);
    EXPECT_TRUE(link.sounds.empty());
}

TEST(PlayerViewer, OneCallMakesTheRoomsViewerAndForgettingLetsItGo) {
    inputState = InputState();
    testkit::RecordingViewerLink link;
    TaskManager tasks;
    ViewerSettings settings;
    // The local settings must reach the global ones through the install call, which is checked
    // below.
    settings.kmph = 0;
    _Viewer* v = installPlayerViewer(link, tasks, settings);
    ASSERT_TRUE(playerViewerExists());
    EXPECT_EQ(theViewer, v);
    EXPECT_EQ(v->manager(), &tasks);
    EXPECT_STREQ(v->name(), "_Viewer");
    EXPECT_EQ(v->priority(), 99);
    EXPECT_EQ(v->options & 0xFF, 0xFF);  // the constructor's 0xFE and the room's 0x80, 0x40, 0x01
    EXPECT_EQ(viewerSettings.kmph, 0);
    EXPECT_EQ(&viewerLink(), &link);
    playerViewerInput({0x100, 0, 0, 0x26});
    EXPECT_EQ(inputState.controls[0x26].down, 1);
    playerViewerControls();  // no vehicle: nothing to drive

    forgetPlayerViewer();
    EXPECT_FALSE(playerViewerExists());
    EXPECT_NE(&viewerLink(), &link);
    // The earlier press left this slot at 1; only after a reset does a 0 prove that input no
    // longer arrives once the viewer is forgotten.
    inputState = InputState();
    playerViewerInput({0x100, 0, 0, 0x26});
    EXPECT_EQ(inputState.controls[0x26].down, 0);
    tasks.releaseAll();
    // Installing overwrote the global settings, so the defaults are put back for later tests.
    viewerSettings = ViewerSettings();
}

}  // namespace
