// The violation overlay's texts and the dumps' fixed lines.
#include "viewer/viewer_dumps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/recording_viewer_link.h"
#include "testkit/temp_dir.h"
#include "viewer/viewer.h"
#include "viewer/viewer_settings.h"

namespace {

TEST(ViewerDumps, LabelsAndMotionModeLines) {
    EXPECT_STREQ(violationLabel(1), "WrongSideDriving :");
    EXPECT_STREQ(violationLabel(5), "WrongCrossingCentralLine :");
    EXPECT_STREQ(violationLabel(6), "RoadHog :");
    // 0 and 7 lie just outside the labelled codes, below 1 and above 6, and give an empty string.
    EXPECT_STREQ(violationLabel(0), "");
    EXPECT_STREQ(violationLabel(7), "");
    // The known modes' names are padded with spaces to 25 characters, the length of
    // VEH_IN_MODE_CARV_LNK_EXPL. The line for an unknown mode is not padded.
    EXPECT_STREQ(motionModeLine(0), "\n   VEH_IN_MODE_NOTHING      ");
    EXPECT_STREQ(motionModeLine(4), "\n   VEH_IN_MODE_CARV_LNK_EXPL");
    EXPECT_STREQ(motionModeLine(5), "\n   VEH_IN_MODE_COPTER       ");
    EXPECT_STREQ(motionModeLine(9), "\n   VEH_IN_MODE UNNOUN");
    EXPECT_STREQ(motionModeLine(-1), "\n   VEH_IN_MODE UNNOUN");
}

TEST(ViewerDumps, TheOverlayShowsTheViolationAndTheDumpNotices) {
    testkit::RecordingViewerLink link;
    // The settings are global, so they are put back to defaults here and again at the end to keep
    // tests independent.
    viewerSettings = ViewerSettings();
    dumpViolations();
    EXPECT_TRUE(link.texts.empty());
    viewerSettings.traceVeh = 2;
    viewerSettings.roadTraceLevel = 2;
    dumpViolations();
    // The whole vector is compared, so the order counts too: the vehicle notice comes first, the
    // road notice 20 units further on.
    EXPECT_EQ(link.texts, (std::vector<std::string>{"120,140,5:dumping all vehicles",
                                                    "120,160,5:dumping trace road collsisions"}));
    viewerSettings = ViewerSettings();
}

TEST(ViewerDumps, WithoutTheWorldOrTheViewerNothingIsWritten) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::RecordingViewerLink link;
    _Viewer* saved = theViewer;
    // No viewer; then a viewer in a game without a world.
    theViewer = nullptr;
    dumpVehicles();
    dumpWorldState();
    dumpMovingItems();
    EXPECT_EQ(dir.read("warn.log"), "");
    auto viewer = std::make_unique<_Viewer>();
    theViewer = viewer.get();
    link.world = nullptr;
    dumpVehicles();
    dumpWorldState();
    dumpMovingItems();
    // Restored before the local viewer is destroyed at the end of the scope, or the global would
    // be left dangling.
    theViewer = saved;
    EXPECT_EQ(dir.read("warn.log"), "");
}

}  // namespace
