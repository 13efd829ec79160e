#include "game/session/session_loading.h"

#include <gtest/gtest.h>

#include <memory>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "ai/world/road_network.h"
#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/game_options.h"
#include "game/links/session_game_link.h"
#include "game/session/game_session.h"
#include "game/session/session_tables.h"
#include "game/session/world_objects.h"
#include "net/net_history.h"
#include "platform/fs.h"
#include "render/node.h"
#include "render/world_module.h"
#include "testkit/network_worlds.h"
#include "testkit/session_world.h"
#include "testkit/temp_dir.h"

namespace session_loading_test {

// What a test's world load leaves behind: the simulation, the link to it
// and the chained resource sets (the world itself ends with its scope).
void endWorldLoad(SessionGameLink& link) {
    shutdownAI();
    installGameLink(nullptr);
    link.world = nullptr;
    releaseResourceSets();
}

struct NoPlayer : NetHistory::Player {
    int applyRecord(EventPacket*, int, float) override { return 0; }
};

TEST(SessionLoading, DetailSwitchesFollowTheGraphicsPage) {
    EXPECT_EQ(geometryKeyChild(0), 2);
    EXPECT_EQ(geometryKeyChild(34), 2);
    EXPECT_EQ(geometryKeyChild(35), 1);
    EXPECT_EQ(geometryKeyChild(70), 0);
    const int children[] = {2, 1, 1, 0, 0};
    for (int state = 0; state < 5; ++state) EXPECT_EQ(textureSizeChild(state), children[state]) << state;
}

TEST(SessionLoading, TheRecordingFileFollowsTheRecordingMode) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    NoPlayer player;
    NetHistory history(player);
    EXPECT_EQ(findTrackFile(history, kRecordNone, "", ""), "");
    EXPECT_EQ(history.file, nullptr);

    // An empty typed name records into "tr.tr", with the header.
    EXPECT_EQ(findTrackFile(history, kRecordRecording, "  ", ""), "tr.tr");
    EXPECT_EQ(history.recording, 1);
    history.closeHistory();
    EXPECT_FALSE(dir.read("tr.tr").empty());
    EXPECT_EQ(findTrackFile(history, kRecordRecording, " run ", ""), "run.tr");
    history.closeHistory();

    // The demo always replays "demo.tr0"; a named replay its own file.
    EXPECT_EQ(findTrackFile(history, kRecordReplay, "", "run"), "run.tr");
    EXPECT_EQ(history.playback, 1);
    EXPECT_EQ(history.recording, 0);
    EXPECT_EQ(history.replaySpeed, 1.0);
    history.closeHistory();
    dir.write("demo.tr0", dir.read("tr.tr"));
    EXPECT_EQ(findTrackFile(history, kRecordDemoReplay, "", "run"), "demo.tr0");
    history.closeHistory();
    // A file that does not open is a warning, not a replay.
    EXPECT_EQ(findTrackFile(history, kRecordReplay, "", "missing"), "");
    EXPECT_EQ(history.playback, 0);
}

// The session's world load on the session world: the common modules and
// resource set are read (the set chained beside the world's modules), the names resolve, the simulation's
// roads come from ".\ENV" and the detail switches follow the graphics page; the world module's props register
// from its "anmobj" nodes.
TEST(SessionLoading, AWorldLoadReadsTheCommonModulesAndTheSimulation) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSessionWorld("."));
    platform::noteFileSystemChange();
    {
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvSystem world(&base, SurfaceRect{0, 0, 0, 0}, "truck.ini");
        session().texture.textureState = 4;
        SessionGameLink& link = sessionGameLink();
        link.world = &world;
        loadWorld(world, &link, 100, 45);
        for (const char* name : {"common", "cabines", "trucks"})
            EXPECT_NE(world.findModule(name), nullptr) << name;
        // The picture set is chained aside, so the common module, the
        // first with a colour table, is the base whose camera the world
        // takes.
        EXPECT_EQ(world.findModule("esc"), nullptr);
        EXPECT_EQ(world.baseModule(), world.findModule("common"));
        EXPECT_EQ(session().world, &world);
        EXPECT_FALSE(roadNetwork().roads.empty());
        EXPECT_NE(world.renderFlags & 0x2000000u, 0u);  // the second detail is below 60
        EXPECT_EQ(world.anmRegistry()->minimumFreeBudget(), worldObjectBudget(4));

        qvModule* module = loadWorldModule(world, "ENV\\", testkit::kSessionWorldModule, 4);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(NameTable::resolveLinks(), nullptr);
        for (int cls : {kClassMine, kClassPin, kClassRadar, kClassPetrol}) world.anmRegistry()->addClass(cls);
        ModuleRegistration registration;
        registration.registry = world.anmRegistry();
        registration.module = testkit::kSessionWorldModule;
        EXPECT_EQ(registerModuleObjects(*module, registration),
                  static_cast<int>(testkit::sessionWorldObjectNames().size()));
        EXPECT_NE(world.anmRegistry()->getObject(1002), nullptr);
        EXPECT_NE(world.anmRegistry()->getObject(4001), nullptr);
        endWorldLoad(link);
    }
    resetSession();
    NameTable::clear();
}

// Back from a game the room still holds that world's modules. The next
// world's load ends them first: loaded beside them, the new modules' names
// would be shadowed by the old ones (the sky's switch and the background
// among them) and the old common module would stay the base the view draws
// with. The names the front end defined outside the modules stay.
TEST(SessionLoading, TheNextWorldLoadEndsTheModulesOfTheWorldLeft) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSessionWorld("."));
    platform::noteFileSystemChange();
    int frontEndCluster = 0;
    NameTable::define("front_end_cl", &frontEndCluster);
    {
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvSystem world(&base, SurfaceRect{0, 0, 0, 0}, "truck.ini");
        session().texture.textureState = 4;
        SessionGameLink& link = sessionGameLink();
        link.world = &world;
        loadWorld(world, &link, 100, 45);
        world.close();
        shutdownAI();

        loadWorld(world, &link, 100, 45);
        int modules = 0;
        for (qvObject* m = world.modules(); m; m = m->next()) ++modules;
        EXPECT_EQ(modules, 3) << "common, cabines and trucks once each";
        qvModule* common = world.findModule("common");
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(world.baseModule(), common);
        const qvNode* key = findNodeIn(nullptr, "MineKey");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->module, common);
        EXPECT_EQ(NameTable::find("front_end_cl"), &frontEndCluster);
        world.close();
        endWorldLoad(link);
    }
    resetSession();
    NameTable::clear();
}

// The host page's third world, "MTB": its folder holds the module of the
// players' places, the room every station's truck stands in.
TEST(SessionLoading, TheBallWorldHoldsTheRoomOfThePlayersPlaces) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeNetworkWorlds("."));
    platform::noteFileSystemChange();
    {
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvSystem world(&base, SurfaceRect{0, 0, 0, 0}, "truck.ini");
        const WorldPaths paths = makeWorldPaths(kMtbModule, kRoleHost, kWorldMtb, 4);
        EXPECT_EQ(paths.folder, "MTB\\");
        qvModule* module =
            world.loadModule(paths.folder.c_str(), paths.sceneFile.c_str(), paths.resourceFile.c_str());
        ASSERT_NE(module, nullptr);
        qvNode* room = module->findNode(kMtbRoom);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->getType(), ntRoom);
    }
    NameTable::clear();
}

TEST(SessionLoadingDeathTest, AMissingResourceSetEndsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            qvView base(64, 48, 2, kSurfaceZBuffer);
            qvSystem world(&base, SurfaceRect{0, 0, 0, 0}, "truck.ini");
            loadResourceSet(world, "COMMON\\", "IND", 3);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("IND not found"), std::string::npos);
}

}  // namespace session_loading_test
