// Two stations of one session on 127.0.0.1, each in a process of its own:
// the host's start data (950) reaches the guest, and the host's "mmenu" on
// its connection screen brings both stations to result 4 and then to the
// main menu over the real gate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/popup_screen.h"
#include "game/in_game/result_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/tests/screen_fixture.h"
#include "net/event_packet.h"
#include "testkit/guest_process.h"
#include "testkit/loopback_session.h"

namespace result_network_test {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr double kFrameMs = 100;

// The result screen's game around the real gate: a clock moved by the
// frames, no sounds or screens to close, the way to the main menu noted.
class StationResultLink : public ResultLink {
public:
    explicit StationResultLink(bool isHost) : host_(isHost) {}
    bool networkGame() override { return true; }
    bool host() override { return host_; }
    int networkWorldKind() override { return 1; }
    double now() override { return clock; }
    void closeGameScreens() override {}
    void stopSounds() override {}
    void notifyMenuOverGame(int) override {}
    bool musicOn() override { return false; }
    void playSound(const char*) override {}
    int buildRaceOutcome() override { return kOutcomeOpen; }
    void quitToMainMenu() override { ++mainMenu; }
    void quitProgram() override { ++quit; }
    void resumeWorld() override {}
    void requestRestart() override { ++restarts; }
    void clearTruckLost() override {}
    void showCabView() override {}

    double clock = 1000;
    int mainMenu = 0, quit = 0, restarts = 0;

private:
    bool host_;
};

class QuietConnectLink : public ConnectLink {
public:
    void resumeWorld() override {}
    void restartStartLight() override {}
    void placeCursor(int, int) override {}
    void notifyMenuOverGame(int) override {}
};

ResultScreen* resultScreen() {
    return static_cast<ResultScreen*>(inGameScreen(kScreenResult));
}

// One byte through a pipe: written, or waited for.
void sendReady(int fd) {
    const char c = 'r';
    while (write(fd, &c, 1) < 0) {
    }
}
bool readyFrom(int fd) {
    char c = 0;
    return read(fd, &c, 1) == 1;
}

class ResultNetworkTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        registerResultScreen();
        createGameScreens(app->baseView, SurfaceRect{0, 0, 799, 599});
    }
    void TearDown() override {
        destroyGameScreens();
        registerInGameScreen(kScreenResult, nullptr);
        installResultLink(nullptr);
        installConnectLink(nullptr);
        setNetworkApplication(nullptr);
        gameOptions() = GameOptions{};
        ScreenFixture::TearDown();
    }
};

// The guest: takes the start data, waits for the host's end of the game
// (as the game-state messages show it: result 4), then follows its result
// screen to the main menu. 0 when all of it happened.
int runGuest(testkit::Side& side, testkit::PipeEnds ends) {
    setNetworkApplication(&side.station);
    gameOptions().networkRole = kRoleGuest;
    StationResultLink link(false);
    installResultLink(&link);

    uint8_t data[kSessionSetupSize] = {};
    int length = 0;
    if (!testkit::pollUntil(
            [] {}, [&] { return side.station.receiveHostData(data, &length, sizeof data) == 1; }, kPatience))
        return 10;
    SessionSetup setup;
    if (!decodeSessionSetup(data, static_cast<size_t>(length), setup)) return 11;
    if (setup.worldKind != 1 || setup.names.size() != 2 || setup.names[1] != "Guest") return 12;
    sendReady(ends.out);

    int id = 0, sender = 0;
    uint8_t first = 0;
    const bool ended = testkit::pollUntil([] {},
                                          [&] {
                                              return link.pollMessage(id, first, sender) &&
                                                     id == kMessageGameEnd && first == kGameEndToMainMenu &&
                                                     sender == link.hostStation();
                                          },
                                          kPatience);
    if (!ended) return 20;
    showResult(kResultNetworkMainMenu);
    ResultScreen* screen = resultScreen();
    if (!screen || !screen->isOpen() || screen->type() != kResultNetworkMainMenu) return 21;
    if (!testkit::pollUntil(
            [&] {
                link.clock += kFrameMs;
                screen->execute();
            },
            [&] { return !screen->isOpen(); }, kPatience))
        return 30;
    if (link.mainMenu != 1 || link.restarts != 0) return 31;
    // Back on the main menu the guest is told that the host ended the game.
    return takeMainMenuMessage() == kMessageHostEnded ? 0 : 32;
}

TEST_F(ResultNetworkTest, TheHostsMainMenuBringsBothStationsToResultFourAndTheMainMenu) {
    testkit::VirtualClock clock;
    testkit::Session session(1);
    ASSERT_TRUE(session.ready) << "the two stations could not meet on 127.0.0.1";
    testkit::GuestProcess guest([&](testkit::PipeEnds ends) { return runGuest(session.guest(0), ends); });
    ASSERT_TRUE(guest.started());

    testkit::Side& host = session.host;
    setNetworkApplication(&host.station);
    gameOptions().networkRole = kRoleHost;
    StationResultLink link(true);
    installResultLink(&link);
    QuietConnectLink connectLink;
    installConnectLink(&connectLink);

    SessionSetup setup;
    setup.worldKind = 1;
    setup.stations = 2;
    setup.names = {"Host", "Guest"};
    const auto record = encodeSessionSetup(setup);
    EventPacket packet;
    packet.addData(kSessionSetupId, record.data(), static_cast<int>(record.size()));
    ASSERT_EQ(host.gate.sendAll(packet.bytes(), packet.size()), 0);
    ASSERT_TRUE(testkit::pollUntil([&] { host.gate.serve(1); }, [&] { return readyFrom(guest.ends().in); },
                                   kPatience))
        << "the guest did not take the start data";

    ConnectScreen connect(app->baseView, SurfaceRect{0, 0, 799, 599});
    connect.open();
    connect.onScreenCommand(kConnectMainMenu);
    ResultScreen* screen = resultScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(screen->type(), kResultNetworkMainMenu);
    // With the race undecided the host leaves after 5 s of its clock.
    while (screen->isOpen()) {
        link.clock += kFrameMs;
        screen->execute();
        host.gate.serve(1);
    }
    EXPECT_EQ(link.mainMenu, 1);
    EXPECT_EQ(link.quit, 0);
    // The host ended the game itself: nothing to tell it.
    EXPECT_EQ(takeMainMenuMessage(), 0);
    EXPECT_GT(link.clock - screen->shownAt(), kResultOpenMs);
    testkit::pollUntil([&] { host.gate.serve(1); }, [&] { return guest.ended(); }, kPatience);
    EXPECT_EQ(guest.finish(5.0), 0) << "the guest station failed";
}

}  // namespace result_network_test
