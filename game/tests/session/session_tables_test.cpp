/*
 * Pins the fixed figures and naming rules a session is set up with: the loading runner's limit and
 * width, folders and resource files by role, world kind and texture state, memory budgets, panel
 * places, recording names and the trucks' places. Everything goes in as arguments, so the tests
 * need no fixture. The expected values are written out, so a changed table has to be changed here
 * as well.
 */
#include "game/session/session_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/app/game_options.h"

namespace {

TEST(SessionTables, LoadingLimitBySessionKind) {
    struct Case {
        int recording, role, kind;
        bool saved;
        int limit;
    };
    // The demo replay row is also a host's and a saved game, yet gets 900: a replay is decided
    // before role and save. The world kind separates the two guests, 970 and 900, and a save
    // lowers a single game from 4000 to 3550.
    const Case cases[] = {
        {kRecordReplay, kRoleSingle, 0, false, 900},      {kRecordDemoReplay, kRoleHost, 0, true, 900},
        {kRecordNone, kRoleHost, kWorldMenv, false, 970}, {kRecordNone, kRoleGuest, kWorldMtr, false, 970},
        {kRecordNone, kRoleGuest, kWorldMtb, false, 900}, {kRecordRecording, kRoleSingle, 0, true, 3550},
        {kRecordNone, kRoleSingle, 0, false, 4000},
    };
    for (const Case& c : cases) EXPECT_EQ(loadingLimit(c.recording, c.role, c.kind, c.saved), c.limit);
}

TEST(SessionTables, RunnerRedrawsEveryTenthStepAndStopsFull) {
    const int limit = 4000, width = 800;
    for (int step : {0, 10, 20}) EXPECT_TRUE(loadingRedraws(step, limit)) << step;
    for (int step : {1, 9, 11, 3999}) EXPECT_FALSE(loadingRedraws(step, limit)) << step;
    EXPECT_EQ(runnerWidth(0, limit, width), 0);
    // Halfway through the steps is half the width: 2000 * 800 / 4000 = 400.
    EXPECT_EQ(runnerWidth(2000, limit, width), 400);
    // Past the limit the runner stays full, and the clamped step redraws.
    EXPECT_EQ(runnerWidth(4005, limit, width), width);
    // 4005 is no multiple of ten, but held to the limit it counts as 4000, which is.
    EXPECT_TRUE(loadingRedraws(4005, limit));
    // Plain scaling would give -1 here; the width must not fall below 0.
    EXPECT_EQ(runnerWidth(-5, limit, width), 0);
}

TEST(SessionTables, WorldPathsAndSuffixes) {
    struct Case {
        int role, kind, state;
        const char *folder, *resource;
    };
    // A single game stays in ENV even when the kind says MTB, so the kind counts only for a host
    // or guest.
    const Case cases[] = {
        {kRoleSingle, kWorldMtb, 0, "ENV\\", "aa2.res"}, {kRoleHost, kWorldMenv, 1, "MENV\\", "aa1.res"},
        {kRoleGuest, kWorldMtr, 2, "MTR\\", "aa1.res"},  {kRoleHost, kWorldMtb, 3, "MTB\\", "aa.res"},
        {kRoleSingle, 0, 4, "ENV\\", "aa.res"},
    };
    for (const Case& c : cases) {
        const WorldPaths p = makeWorldPaths("aa", c.role, c.kind, c.state);
        EXPECT_EQ(p.folder, c.folder);
        EXPECT_EQ(p.sceneFile, "aa.b3d");
        EXPECT_EQ(p.resourceFile, c.resource);
    }
    // Trucks use a higher numbered suffix than other modules in states 0 to 3, such as 3 against 2
    // in state 0; in state 4 both have none.
    const char* trucks[] = {"3.res", "2.res", "1.res", "1.res", ".res"};
    const char* others[] = {"2.res", "1.res", ".res", ".res", ".res"};
    for (int state = 0; state < 5; ++state) {
        EXPECT_STREQ(moduleResourceSuffix(state, "trucks"), trucks[state]) << state;
        EXPECT_STREQ(moduleResourceSuffix(state, "cabines"), others[state]) << state;
    }
    EXPECT_STREQ(resourceSetSuffix(2), "15.res");
    EXPECT_STREQ(resourceSetSuffix(3), "16.res");
    EXPECT_STREQ(simulationWorldFolder(kRoleSingle, kWorldMtb), ".\\ENV");
    EXPECT_STREQ(simulationWorldFolder(kRoleHost, kWorldMenv), ".\\MENV");
    EXPECT_STREQ(simulationWorldFolder(kRoleGuest, kWorldMtr), ".\\MTR");
    // This case has no folder at all, so a caller must test for null before using the result as a
    // string.
    EXPECT_EQ(simulationWorldFolder(kRoleGuest, kWorldMtb), nullptr);
    EXPECT_STREQ(terrainFolder(kRoleSingle), "ENV\\");
    EXPECT_STREQ(terrainFolder(kRoleGuest), "MTR\\");
}

TEST(SessionTables, BudgetsAndPanelsByStateAndMode) {
    // States 2 and 3 share a world budget but not a registry budget, so the two tables cannot be
    // derived from each other.
    const uint32_t world[] = {71680, 122880, 163840, 163840, 460800};
    const uint32_t registry[] = {460800, 716800, 1536000, 2048000, 6144000};
    for (int state = 0; state < 5; ++state) {
        EXPECT_EQ(worldObjectBudget(state), world[state]);
        EXPECT_EQ(registryBudget(state), registry[state]);
    }
    EXPECT_EQ(panelPlacements(kGroup640).b, 416);
    EXPECT_EQ(panelPlacements(kGroup800).shared, -350);
    EXPECT_EQ(panelPlacements(kGroup1024).c, 639);
    const PanelPlacements large = panelPlacements(kGroup1600);
    EXPECT_EQ(large.a, 0);
    EXPECT_EQ(large.b, 1376);
    EXPECT_EQ(large.c, 1215);
    EXPECT_EQ(large.shared, -50);
}

TEST(SessionTables, RecordingFileNames) {
    EXPECT_EQ(recordingFileName(""), "tr.tr");
    EXPECT_EQ(recordingFileName("   "), "tr.tr");
    EXPECT_EQ(recordingFileName(nullptr), "tr.tr");
    // Only the outer spaces are trimmed; the one inside the name stays.
    EXPECT_EQ(recordingFileName("  race one "), "race one.tr");
    // Names with a separator, a drive colon, parent dots or a wildcard fall back to the default,
    // which keeps the recording in the current folder.
    for (const char* outside : {"../race", "..", "sub/race", "a\\b", "c:race", "race*"})
        EXPECT_EQ(recordingFileName(outside), "tr.tr") << outside;
    EXPECT_EQ(replayFileName(kRecordReplay, "race"), "race.tr");
    // A replay without a name plays the demo, while the demo mode ignores a name it is given.
    EXPECT_EQ(replayFileName(kRecordReplay, ""), "demo.tr0");
    EXPECT_EQ(replayFileName(kRecordDemoReplay, "race"), "demo.tr0");
}

TEST(SessionTables, MtbTrucksStandSideBySide) {
    for (int p = 0; p < 4; ++p) {
        const MtbPlace place = mtbPlace(p);
        EXPECT_EQ(place.truckId, 100000 + p);
        // Odd places stand at 20 and even ones at -20, turned opposite ways, with 10 between
        // neighbours along y: place 3 is at 20, -10.
        EXPECT_FLOAT_EQ(place.x, p % 2 ? 20.0f : -20.0f);
        EXPECT_FLOAT_EQ(place.y, 10.0f * p - 40.0f);
        EXPECT_FLOAT_EQ(place.z, 0.0f);
        EXPECT_NEAR(place.angle, (p % 2 ? 1 : -1) * M_PI / 2, 1e-6);
    }
}

}  // namespace
