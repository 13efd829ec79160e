// The worlds of network games checked on their own: a host alone starts a
// network game on the sample world's "MENV" (its terrain in "MTR") and on
// "MTB", runs a few world frames, and every name the game looked up in vain
// on the way is a failure with its name, unless it is missing by design
// (the list the single game's check keeps).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/name_miss_probe.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/popup_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/tests/sample_session_fixture.h"
#include "game/wiring/player_session_wiring.h"
#include "moving/moving_item_list.h"
#include "moving/ovation_item.h"
#include "net/net_station.h"
#include "render/node.h"
#include "testkit/names_missing_by_design.h"
#include "testkit/network_worlds.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

using sample_session::SampleSessionTest;

constexpr int kWorldFrames = 20;
// Frames the gate may take to listen.
constexpr int kHostingFrames = 300;

// A loader thread looks names up too.
std::mutex missedLock;
std::set<std::string> missed;

void noteMissed(const char* name) {
    std::lock_guard<std::mutex> lock(missedLock);
    missed.insert(name);
}

class NetworkWorldNames : public SampleSessionTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        setNameMissObserver(nullptr);
        waiting.reset();
        SampleSessionTest::TearDown();
        if (NetStation* s = networkApplication()) s->closeSession();
        registerFrontEndPage(kPageMultiplayer, nullptr);
        registerFrontEndPage(kPageHost, nullptr);
        forgetHostingPort();
        gameOptions().networkRole = kRoleSingle;
    }

    std::unique_ptr<PopupScreen> waiting;
};

// Through the front end as a player hosts: Multiplayer -> Host -> the
// world -> next on a free port of 127.0.0.1, the host's start without a
// guest, "start" on the connection screen.
TEST_P(NetworkWorldNames, AHostAloneFindsEveryNameItLooksUp) {
    missed.clear();
    // The front end's network pages and the connection screen over the
    // world (the rest of the front end as the other session tests have it).
    ASSERT_NO_FATAL_FAILURE(startApplication([] {
        registerNetworkPages();
        registerConnectScreen();
    }));
    setNameMissObserver(noteMissed);
    mainMenu()->onScreenCommand(kMenuMultiplayer);
    ASSERT_NE(mainMenu()->page(kPageMultiplayer), nullptr);
    setHostingPort(0);
    mainMenu()->page(kPageMultiplayer)->onScreenCommand(kMultiplayerHost);
    GameScreen* host = mainMenu()->page(kPageHost);
    ASSERT_TRUE(host && host->isOpen());
    host->onScreenCommand(kHostWorldFirst + GetParam());
    host->onScreenCommand(kHostNext);
    // The host page shows the main menu's waiting popup; the main menu's
    // first frame, which makes its popups, switches the display, which the
    // dummy video driver cannot: the game's popup is made here instead.
    waiting = std::make_unique<PopupScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kPopupHosting);
    waiting->show(0);
    ASSERT_TRUE(waiting->isOpen()) << "the gate did not open\n" << warnings();
    for (int frame = 0; frame < kHostingFrames && hostedPort() == 0 && waiting->isOpen(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        waiting->execute();
    }
    ASSERT_NE(hostedPort(), 0) << "the host never hosted";
    waiting->onScreenCommand(kHostStartCommand);
    ASSERT_EQ(session().world, app->world());
    ASSERT_EQ(gameOptions().networkRole, kRoleHost);
    ASSERT_EQ(networkWorldKind(), GetParam());
    frames(1);
    GameScreen* connect = inGameScreen(kScreenConnect);
    ASSERT_TRUE(connect && connect->isOpen()) << "no connection screen over the world";
    connect->onScreenCommand(kConnectStart);
    frames(kWorldFrames);
    setNameMissObserver(nullptr);
    // The host's truck stands in the chosen world.
    _Vehicle* truck = playerVehicle();
    ASSERT_TRUE(truck && truck->getRoom()) << "the host has no truck";
    const std::string room = truck->getRoom()->getName();
    if (GetParam() == kWorldMtb)
        EXPECT_EQ(room, testkit::kBallWorldRoom);
    else
        EXPECT_NE(std::find(std::begin(testkit::kSimWorldRooms), std::end(testkit::kSimWorldRooms), room),
                  std::end(testkit::kSimWorldRooms))
            << room;

    // The ball world's balls stand on their spots, every one the host's
    // (a host alone keeps every number).
    if (GetParam() == kWorldMtb) {
        std::vector<std::pair<float, float>> balls;
        const MovingItemArray items = movingItemArray();
        for (int i = 0; i < items.count; ++i)
            if (auto* ball = dynamic_cast<_OvationItem*>(items.items[i])) {
                EXPECT_EQ(ball->isReplica, 0);
                balls.push_back({ball->getM().row[3].x, ball->getM().row[3].y});
            }
        ASSERT_EQ(balls.size(), testkit::ballSpots().size()) << warnings();
        for (const testkit::BallSpot& spot : testkit::ballSpots())
            EXPECT_TRUE(std::any_of(balls.begin(), balls.end(), [&spot](const auto& b) {
                return std::hypot(b.first - spot.x, b.second - spot.y) < 0.5f;
            })) << "no ball on the spot (" << spot.x << " " << spot.y << ")";
    }

    const std::vector<std::string> known = testkit::namesMissingByDesign();
    std::lock_guard<std::mutex> lock(missedLock);
    for (const std::string& name : missed)
        if (std::find(known.begin(), known.end(), name) == known.end())
            ADD_FAILURE() << "looked up in vain: \"" << name << "\"";
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

INSTANTIATE_TEST_SUITE_P(Worlds, NetworkWorldNames, ::testing::Values(kWorldMenv, kWorldMtb),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kWorldMtb ? std::string("MTB") : std::string("MENV");
                         });

}  // namespace
