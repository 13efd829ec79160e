// What the session hands the viewer and the weather: the viewer's settings
// from the settings file, and the weather's view of the room (the view
// parameters it writes, the modules' road materials and tables).
#include "game/wiring/session_wiring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/world/player_list.h"
#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/truck_settings.h"
#include "game/links/room_weather_view.h"
#include "platform/fs.h"
#include "render/engine_install.h"
#include "render/material.h"
#include "testkit/b3d_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"
#include "viewer/viewer_settings.h"

namespace {

TEST(SessionWiring, TheViewerTakesTheSettingsFilesSwitches) {
    TruckSettings t;
    for (int i = 0; i < kViewModes; ++i) {
        t.maskXview0[i] = 10 + i;
        t.maskYview0[i] = 20 + i;
        t.maskYview1[i] = 30 + i;
    }
    t.kmph = 0;
    t.showGuilty = 1;
    t.traceVeh = 2;
    t.traceRoad = 1;
    t.bolvanShow = 3;
    t.prnDynamics = 1;
    t.prnTimeStatistics = 1;
    t.prnSlave = 1;
    t.prnJoy = 1;
    const ViewerSettings v = viewerSettingsFrom(t);
    for (int i = 0; i < kLookSteps; ++i) {
        EXPECT_EQ(v.maskXview0[i], 10 + i);
        EXPECT_EQ(v.maskYview0[i], 20 + i);
        EXPECT_EQ(v.maskYview1[i], 30 + i);
    }
    EXPECT_EQ(v.kmph, 0);
    EXPECT_EQ(v.showGuilty, 1);
    EXPECT_EQ(v.traceVeh, 2);
    EXPECT_EQ(v.roadTraceLevel, 1);
    EXPECT_EQ(v.bolvanShow, 3);
    EXPECT_EQ(v.prnDynamics + v.prnTimeStatistics + v.prnSlave + v.prnJoy, 4);
    // Nothing set leaves the viewer's own defaults.
    const ViewerSettings none = viewerSettingsFrom(TruckSettings{});
    EXPECT_EQ(none.showGuilty + none.traceVeh + none.bolvanShow + none.prnSlave, 0);
}

// A module whose first material is no road: its unnamed road slots read 0,
// which must not make that material a road.
TEST(SessionWiring, TheWeatherSeesTheRoomsRoadsAndWritesItsView) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    installRenderInEngine();
    setWarningLogName("warn.log");
    testkit::B3dWriter scene;
    for (const char* name : {"grass", "mat_road0", "kerb"}) scene.material(name);
    testkit::B3dNode room = testkit::b3d::room("room_rd");
    scene.add(std::move(room));
    ASSERT_TRUE(scene.write(dir.file("rd.b3d")));
    testkit::ResourceMapWriter map;
    map.materials({{"grass", "col 2"}, {"mat_road0", "col 3"}, {"kerb", "col 4"}});
    ASSERT_TRUE(map.writeBinary(dir.file("rd.res")));
    platform::noteFileSystemChange();
    {
        qvView base(64, 48, 2, 0);
        qvSystem world(&base, SurfaceRect{0, 0, 0, 0}, "truck.ini");
        ASSERT_NE(world.loadModuleHere("rd.b3d"), nullptr);
        RoomWeatherView view(world);
        ASSERT_EQ(view.moduleCount(), 1);
        ASSERT_EQ(view.materialCount(0), 3);
        EXPECT_STREQ(view.material(0, 2)->name, "kerb");
        EXPECT_EQ(view.material(0, 3), nullptr);
        EXPECT_EQ(view.material(1, 0), nullptr);
        ASSERT_NE(view.roadMaterial(0, 1), nullptr);
        EXPECT_STREQ(view.roadMaterial(0, 1)->name, "mat_road0");
        for (int slot : {0, 2, 3, 4, 5, 6, -1}) EXPECT_EQ(view.roadMaterial(0, slot), nullptr) << slot;

        WeatherViewParams p;
        p.fogStart = 120;
        p.fogEnd = 640;
        p.farPlane = 2000;
        p.light[0] = 0.25;
        p.light[1] = 0.5;
        p.light[2] = 0.75;
        p.fogLevels = 9;
        p.background = 2;
        view.setViewParams(p);
        const qvViewParams& out = world.viewParams();
        EXPECT_EQ(out.fogStart, 120);
        EXPECT_EQ(out.fogEnd, 640);
        EXPECT_EQ(out.farPlane, 2000);
        EXPECT_EQ(out.ambient, 0.25);
        EXPECT_EQ(out.ambientGreen, 0.5);
        EXPECT_EQ(out.ambientBlue, 0.75);
        EXPECT_EQ(out.fogColour, 9);
        EXPECT_EQ(out.backdrop, 2);
        EXPECT_FALSE(view.moduleLoadPending());

        // The camera's own far distance holds against a foggy day's
        // nearer far plane; a clear day's reaches further.
        view.keepFarPlane(1000);
        p.farPlane = 540;
        view.setViewParams(p);
        EXPECT_EQ(world.viewParams().farPlane, 1000);
        p.farPlane = 1800;
        view.setViewParams(p);
        EXPECT_EQ(world.viewParams().farPlane, 1800);
    }
    NameTable::clear();
}

// A truck's logo comes from its player's employer; a player the
// simulation no longer knows (a stale handle, the list end) shows none
// rather than ending the program.
TEST(SessionWiring, ATruckOfAPlayerTheSimulationDoesNotKnowShowsNoLogo) {
    clearPlayers();
    AI_Player& boss = addPlayer("boss");
    boss.logo = 3;
    const PlayerId bossId = boss.selfId;
    AI_Player& driver = addPlayer("driver");
    driver.employer = PlayerRef{bossId, "boss"};
    const PlayerId driverId = driver.selfId;
    EXPECT_EQ(sessionPlayerLogo(driverId), 3);
    erasePlayer(driverId);
    EXPECT_EQ(sessionPlayerLogo(driverId), -1);
    EXPECT_EQ(sessionPlayerLogo(noPlayer()), -1);
    clearPlayers();
}

}  // namespace
