// The front end's network steps over the real gate on 127.0.0.1: a host
// and a guest, each in a process of its own, go through the menus as a
// player would (Multiplayer → Host → next; Multiplayer → Join with
// "127.0.0.1:<port>"), the guest is listed at the host, the host starts and
// both stations reach the world's start. Beside it: the typed address,
// join requests the host must refuse, and the connection screen.
#include "game/network_pages/front_end_network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "game/app/game_options.h"
#include "game/app/station_names.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/join_address.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/tests/screen_fixture.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "platform/netplay.h"
#include "testkit/guest_process.h"
#include "testkit/loopback_session.h"
#include "testkit/served.h"

namespace front_end_network_test {

// The limit of a single wait. A wait ends as soon as its condition holds, so a passing run does
// not spend it; with the 10 ms pause of a frame it allows at most about 3000 frames.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kFrame = std::chrono::milliseconds(10);

// ---- the typed address

TEST(JoinAddressTest, OnlyAHostWithAnOptionalPortFromOneToTheLastIsTaken) {
    struct Case {
        const char* typed;
        bool taken;
        const char* gateText;
    };
    // Blanks around the address are dropped, and an empty one is taken as empty text. Port 65535
    // passes and 65536 does not; "000080" is refused although its value, 80, is in range. A
    // leading dash, a slash, an inner blank, a second colon and bytes outside ASCII are refused
    // too.
    const Case cases[] = {
        {"127.0.0.1:40123", true, "127.0.0.1:40123"},
        {"  host.example-1_a  ", true, "host.example-1_a"},
        {"10.0.0.2:65535", true, "10.0.0.2:65535"},
        {"10.0.0.2:1", true, "10.0.0.2:1"},
        {"", true, ""},
        {"   ", true, ""},
        {"10.0.0.2:0", false, nullptr},
        {"10.0.0.2:65536", false, nullptr},
        {"10.0.0.2:000080", false, nullptr},
        {"10.0.0.2:", false, nullptr},
        {"10.0.0.2:8x", false, nullptr},
        {"10.0.0.2:-1", false, nullptr},
        {":4000", false, nullptr},
        {"two words", false, nullptr},
        {"host:1:2", false, nullptr},
        {"-option", false, nullptr},
        {"h\xc3\xa9te", false, nullptr},
        {"a/b", false, nullptr},
    };
    for (const Case& c : cases) {
        JoinAddress parsed;
        // A marker: a refused address must leave the caller's JoinAddress as it was, so this text
        // has to survive the call.
        parsed.host = "untouched";
        EXPECT_EQ(parseJoinAddress(c.typed, parsed), c.taken) << '"' << c.typed << '"';
        if (c.taken)
            EXPECT_EQ(parsed.text(), c.gateText) << c.typed;
        else
            EXPECT_EQ(parsed.host, "untouched") << c.typed;
    }
    JoinAddress parsed;
    EXPECT_FALSE(parseJoinAddress(nullptr, parsed));
    // The longest host name allowed is taken, and one character more is refused.
    EXPECT_TRUE(parseJoinAddress(std::string(kJoinHostMaxLength, 'a').c_str(), parsed));
    EXPECT_FALSE(parseJoinAddress(std::string(kJoinHostMaxLength + 1, 'a').c_str(), parsed));
}

// ---- the session's start, reached through the real `startGame`

struct WorldStart {
    int count = 0;
    int role = -1;
    int worldKind = -1;
};
// Written by the buildWorld step and read by the waits and checks below. The guest runs in a
// process of its own, so its count and the host's do not mix.
WorldStart worldStart;

// Lets the real session start run to its end without display, sound or files: the steps do nothing
// or return fixed values, except buildWorld, which records that the start got that far.
SessionSteps quietSessionSteps() {
    SessionSteps s;
    s.videoMemory = [] { return VideoMemory{64 * kMegabyte, 32 * kMegabyte, true}; };
    s.physicalMemory = [] { return uint64_t{64 * kMegabyte}; };
    s.setDisplayMode = [](int, int, int) {};
    s.restoreFrontEndDisplay = [] { return kFrontEndTextureDepth; };
    s.loadResourceSet = [](const char*, const char*) {};
    s.closeMainMenu = [] {};
    s.showLoadingScreen = [] {};
    s.drawLoadingStep = [](int) {};
    s.playMovie = [](const char*, int) {};
    s.showLargeModeNotice = [] {};
    s.clearRecordCheck = [](int) {};
    s.clearBaseScreen = [] {};
    s.switchMenuCluster = [](bool) {};
    s.restoreFrontEnd = [] {};
    s.showSystemCursor = [](bool) {};
    s.setDepthBufferFlags = [] {};
    s.chooseTextureFormat = [](int) {};
    s.resetReplayPosition = [] {};
    s.setMasterVolume = [](double) {};
    // The role and the world are copied at the moment of building, so the checks see what the
    // start had then, whatever changes the options afterwards. The count also shows a world built
    // twice.
    s.buildWorld = [] {
        ++worldStart.count;
        worldStart.role = gameOptions().networkRole;
        worldStart.worldKind = networkWorldKind();
    };
    return s;
}

// Kept outside Station because the driverName hook captures nothing. The pointer is stored and not
// the text, so the string must outlive the hook's use; the tests pass literals.
const char* theDriver = "";

// One station's front end: the main menu with the network pages and the
// popups, the real network steps over a gate of this process, the real
// session start over quiet steps.
class Station {
public:
    // The application, the pages and the steps are installed before the menu's first execute,
    // which builds the pages from what is registered. Hooks, steps and the driver's name are
    // shared by the whole process, so two of these at once would overwrite each other's; that is
    // why the guest gets its own process.
    explicit Station(qvSysAppl& app, const char* driver) {
        theDriver = driver;
        worldStart = WorldStart{};
        setNetworkApplication(&station);
        registerNetworkPages();
        installFrontEndNetwork();
        frontEndHooks().driverName = [] { return theDriver; };
        installSessionSteps(quietSessionSteps());
        installGameSession();
        menu = new MainMenuScreen(app.baseView, {0, 0, 799, 599});
        app.registerView(menu);
        menu->execute();  // builds the pages and the popups
        // A page that was not built comes back null and stays null through the cast, which built()
        // then reports.
        multiplayer = static_cast<MultiplayerScreen*>(menu->page(kPageMultiplayer));
        host = static_cast<HostScreen*>(menu->page(kPageHost));
    }
    ~Station() {
        // The application pointer leads to a member of this object and must not outlive it. It is
        // left alone if another station has been set since.
        if (networkApplication() == &station) setNetworkApplication(nullptr);
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // To be checked before anything else: the other methods and the tests use these pointers
    // without a test for null.
    bool built() const { return multiplayer && host && menu->popup(kPopupHosting); }
    PopupScreen* popup(int kind) { return menu->popup(kind); }
    // One frame of the open popup (the menu's other views do not matter).
    void frame(int kind) {
        // The pause comes first so that a polling loop does not spin. A popup that has closed in
        // the meantime is skipped, and the loop's own condition decides what that means.
        std::this_thread::sleep_for(kFrame);
        if (popup(kind)->isOpen()) popup(kind)->execute();
    }

    // The gate stands before the station that is built on it: members are destroyed in reverse
    // order, so the station goes first, while its gate still exists.
    NetGate gate;
    NetStation station{gate};
    MainMenuScreen* menu = nullptr;
    MultiplayerScreen* multiplayer = nullptr;
    HostScreen* host = nullptr;
};

class FrontEndNetworkTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Options, session, station names and steps belong to the process, not to the fixture, so
        // they are reset on both sides of a test.
        gameOptions() = GameOptions{};
        resetSession();
        clearStationNames();
        installPlayerSessionSteps(PlayerSessionSteps{});
    }
    void TearDown() override {
        // The session is closed while the pointer still leads to it. A Station declared in a test
        // body is already destroyed here and has cleared the pointer itself.
        if (NetStation* s = networkApplication()) s->closeSession();
        setNetworkApplication(nullptr);
        // Registering null takes the page out again, so that a later test's menu does not build
        // it.
        registerFrontEndPage(kPageMultiplayer, nullptr);
        registerFrontEndPage(kPageHost, nullptr);
        installSessionSteps(SessionSteps{});
        installPlayerSessionSteps(PlayerSessionSteps{});
        resetSession();
        forgetHostingPort();
        clearStationNames();
        gameOptions() = GameOptions{};
        ScreenFixture::TearDown();
    }
};

// The port the host listens on, through the pipe.
void sendPort(int fd, uint16_t port) {
    // Low byte first, as readPort puts it together: port 40123 goes out as 187, 156, and 187 + 156
    // * 256 gives 40123 again.
    const uint8_t bytes[2] = {static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>(port >> 8)};
    size_t done = 0;
    // A write may take fewer bytes than offered, so the next one goes on from what is already out.
    while (done < sizeof bytes) {
        const ssize_t n = write(fd, bytes + done, sizeof bytes - done);
        if (n > 0) done += static_cast<size_t>(n);
    }
}
bool readPort(int fd, uint16_t& port) {
    // Static, because the poll calls this again and again and the two bytes may arrive apart.
    // Neither is ever reset, so a process can receive one port: a later call would give the first
    // port again.
    static uint8_t bytes[2];
    static size_t got = 0;
    const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
    // A read that brings nothing leaves the count alone, and the caller simply asks again.
    if (n > 0) got += static_cast<size_t>(n);
    if (got < sizeof bytes) return false;
    port = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// The guest: Multiplayer → Join, the host's address typed, the connecting
// popup's frames until the host's start data starts the game. 0 when the
// guest reached the world's start as the host set it up.
int runGuest(qvSysAppl& app, testkit::PipeEnds ends) {
    Station guest(app, "Guest");
    // The returned number becomes the guest process's exit code, so every failing step has its
    // own: 10 and 11 before joining, 20 and 21 in the popups, 30 to 32 when the start did not come
    // in time, 40 to 44 for a wrong state after it.
    if (!guest.built()) return 10;
    uint16_t port = 0;
    // The host sends its port once it is listening, so this wait also keeps the guest from joining
    // too early.
    if (!testkit::pollUntil([] {}, [&] { return readPort(ends.in, port); }, kPatience)) return 11;

    guest.multiplayer->onScreenCommand(kMultiplayerJoin);
    // The Join command alone must already set the guest's role and ask for the address.
    if (gameOptions().networkRole != kRoleGuest || !guest.popup(kPopupAddress)->isOpen()) return 20;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    guest.popup(kPopupAddress)->setAddress(address.c_str());
    guest.popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    if (!guest.popup(kPopupConnecting)->isOpen()) return 21;

    // The popup's frames carry the join forward, and the start data ends in buildWorld, which
    // raises the count. If that does not happen, the popup open at the end tells how it failed: 30
    // for retry, 31 for a message, 32 for neither.
    if (!testkit::pollUntil([&] { guest.frame(kPopupConnecting); }, [] { return worldStart.count > 0; },
                            kPatience))
        return guest.popup(kPopupRetry)->isOpen() ? 30 : guest.popup(kPopupMessage)->isOpen() ? 31 : 32;
    if (guest.popup(kPopupConnecting)->isOpen()) return 40;
    if (worldStart.count != 1 || worldStart.role != kRoleGuest) return 41;
    // The host chose the world "MTR"; its setup reached this station's pages.
    if (worldStart.worldKind != 1) return 42;
    // The guest must hold the host's list in the host's order, the host at place 0 and itself at
    // place 1.
    if (stationCount() != 2 || std::strcmp(stationName(0), "Host") != 0 ||
        std::strcmp(stationName(1), "Guest") != 0)
        return 43;
    if (frontEndHooks().stationCount() != 2) return 44;
    return 0;
}

TEST_F(FrontEndNetworkTest, AGuestJoinsThroughTheMenusAndBothStationsReachTheWorldStart) {
    // Started before the host's Station is built, so the guest's process begins with the fixture's
    // clean state and without a host's gate or menu in it.
    testkit::GuestProcess guestProcess([&](testkit::PipeEnds ends) { return runGuest(*app, ends); });
    ASSERT_TRUE(guestProcess.started());

    Station host(*app, "Host");
    ASSERT_TRUE(host.built());
    setHostingPort(0);  // any free port, read back below
    host.multiplayer->onScreenCommand(kMultiplayerHost);
    ASSERT_TRUE(host.host->isOpen());
    // One past the first world's command selects world kind 1, which is what both stations must
    // have recorded when their worlds are built.
    host.host->onScreenCommand(kHostWorldFirst + 1);  // "MTR"
    host.host->onScreenCommand(kHostNext);
    EXPECT_EQ(gameOptions().networkRole, kRoleHost);
    PopupScreen* waiting = host.popup(kPopupHosting);
    ASSERT_TRUE(waiting->isOpen()) << "the gate did not open";

    // Opening the popup is not yet hosting: its frames do the work, and hostedPort() stays 0 until
    // the session has its port.
    ASSERT_TRUE(
        testkit::pollUntil([&] { host.frame(kPopupHosting); }, [] { return hostedPort() != 0; }, kPatience))
        << "the host never hosted";
    EXPECT_TRUE(frontEndHooks().hosting());
    // The host lists itself first and as joined, before any guest can come; the guest's place 1
    // rests on this.
    EXPECT_EQ(stationCount(), 1);
    EXPECT_STREQ(stationName(0), "Host");
    EXPECT_TRUE(stationJoined(0));
    sendPort(guestProcess.ends().out, hostedPort());

    const bool listed = testkit::pollUntil(
        [&] {
            // The popup's frame and the gate take turns, so the guest's messages are served
            // between the frames.
            host.frame(kPopupHosting);
            host.gate.serve(0);
        },
        [] { return stationCount() == 2; }, kPatience);
    ASSERT_TRUE(listed) << "the guest was never listed";
    EXPECT_STREQ(stationName(1), "Guest");
    ASSERT_TRUE(waiting->isOpen());

    // The command runs the whole session start before it returns, so the world's count can be
    // checked at once, without a wait.
    waiting->onScreenCommand(kHostStartCommand);
    EXPECT_FALSE(waiting->isOpen());
    EXPECT_EQ(worldStart.count, 1);
    EXPECT_EQ(worldStart.role, kRoleHost);
    EXPECT_EQ(worldStart.worldKind, 1);

    // The host's own start is done, but the guest may still need its gate to receive the start
    // data, so it is served until that process ends. The result is not looked at here, as finish()
    // below reports a guest that failed or hangs.
    testkit::pollUntil([&] { host.gate.serve(1); }, [&] { return guestProcess.ended(); }, kPatience);
    EXPECT_EQ(guestProcess.finish(5.0), 0) << "the guest station failed (its code names the step)";
}

// ---- the hosting port

TEST_F(FrontEndNetworkTest, TheHostingPortComesFromTheSettingsUnlessTheProgramChoseOne) {
    struct Case {
        const char* ini;
        uint16_t port;
        bool warned;
    };
    // No entry gives the default port without a warning. Both ends of the range, 1 and 65535, are
    // taken; 0, 65536, a negative number and a word fall back to the default and are logged.
    const Case cases[] = {
        {"", platform::kNetDefaultPort, false},
        {"[ENV]\nhostport=40000\n", 40000, false},
        {"[ENV]\nhostport=1\n", 1, false},
        {"[ENV]\nhostport=65535\n", 65535, false},
        {"[ENV]\nhostport=0\n", platform::kNetDefaultPort, true},
        {"[ENV]\nhostport=65536\n", platform::kNetDefaultPort, true},
        {"[ENV]\nhostport=-5\n", platform::kNetDefaultPort, true},
        {"[ENV]\nhostport=port\n", platform::kNetDefaultPort, true},
    };
    // A port chosen by the program would hide the settings, so any such choice is dropped first.
    forgetHostingPort();
    const auto warnings = [this] {
        const std::string text = log();
        size_t n = 0;
        for (size_t at = text.find("unusable hostport"); at != std::string::npos;
             at = text.find("unusable hostport", at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        writeIni(c.ini);
        // The log grows from case to case, so a case is judged by whether the count rose and not
        // by the count itself.
        const size_t before = warnings();
        EXPECT_EQ(hostingPort(), c.port) << c.ini;
        EXPECT_EQ(warnings() > before, c.warned) << c.ini;
    }
    writeIni("[ENV]\nhostport=40000\n");
    // Zero is a real choice, "any free port", and must win over the 40000 of the settings instead
    // of passing for no choice. Once it is forgotten, the settings count again.
    setHostingPort(0);
    EXPECT_EQ(hostingPort(), 0);
    forgetHostingPort();
    EXPECT_EQ(hostingPort(), 40000);
}

TEST_F(FrontEndNetworkTest, ASessionHostedFromTheMenusListensOnTheSettingsPort) {
    // A port free a moment ago.
    uint16_t port = 0;
    {
        // The block ends the probe's session and so gives its port back before the host asks for
        // the same one.
        platform::NetSession probe;
        platform::NetSessionInfo info;
        info.maxPlayers = 1;
        ASSERT_EQ(probe.host({platform::kNetProviderTcpIp, "127.0.0.1:0", "", ""}, info),
                  platform::NetResult::Ok);
        port = probe.port();
    }
    // A zero here would be refused as a setting and the host would take the default port, which is
    // not what is tested.
    ASSERT_NE(port, 0);
    writeIni("[ENV]\nhostport=" + std::to_string(port) + "\n");
    forgetHostingPort();
    Station host(*app, "Host");
    ASSERT_TRUE(host.built());
    host.multiplayer->onScreenCommand(kMultiplayerHost);
    host.host->onScreenCommand(kHostNext);
    ASSERT_TRUE(host.popup(kPopupHosting)->isOpen());
    ASSERT_TRUE(
        testkit::pollUntil([&] { host.frame(kPopupHosting); }, [] { return hostedPort() != 0; }, kPatience));
    EXPECT_EQ(hostedPort(), port);
}

// ---- a host that does not answer

// A UDP port that takes what is sent to it and never answers.
class SilentPort {
public:
    SilentPort() {
        // The address asks for port 0, so the system picks a free one and getsockname tells which.
        // Nothing reads the socket, yet it must stay bound: for an unbound port the system could
        // report that nobody is there, and the attempt might end early. On failure the port stays
        // 0, which the test checks.
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port_ = ntohs(at.sin_port);
    }
    ~SilentPort() {
        // The socket may be open even when binding it failed, so the descriptor decides here and
        // not the port.
        if (fd_ >= 0) close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The connecting popup's Cancel button.
constexpr int kConnectingCancel = 155;

TEST_F(FrontEndNetworkTest, TheConnectingPopupsFramesGoOnWhileNoHostAnswers) {
    // Declared before the guest and so destroyed after it: the port stays bound for as long as the
    // guest may send to it.
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    Station guest(*app, "Guest");
    ASSERT_TRUE(guest.built());
    guest.gate.setTimeout(60000);  // the attempt cannot end within the test
    guest.multiplayer->onScreenCommand(kMultiplayerJoin);
    const std::string address = "127.0.0.1:" + std::to_string(silent.port());
    guest.popup(kPopupAddress)->setAddress(address.c_str());
    guest.popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    PopupScreen* connecting = guest.popup(kPopupConnecting);
    ASSERT_TRUE(connecting->isOpen());
    // Every frame ends with the attempt still under way: no frame waits for
    // the host to answer.
    for (int frame = 0; frame < 5; ++frame) {
        // Called directly and not through frame(), which would quietly skip a popup that has
        // closed.
        connecting->execute();
        ASSERT_TRUE(connecting->isOpen()) << frame;
        EXPECT_TRUE(guest.gate.connecting()) << frame;
        EXPECT_EQ(guest.station.connected, 0) << frame;
    }
    // The player can leave at once.
    connecting->onScreenCommand(kConnectingCancel);
    // Cancel must end the attempt itself and not merely hide the popup: the network is off and the
    // gate has stopped connecting, long before the 60 seconds are over.
    EXPECT_FALSE(connecting->isOpen());
    EXPECT_FALSE(guest.station.networkOn());
    EXPECT_FALSE(guest.gate.connecting());
}

// ---- join requests the host refuses

class JoinRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearStationNames();
        host.station.openSession("qvtest", "127.0.0.1");
        host.gate.setPort(0);
        host.station.connectionIndex = testkit::tcpIndex(host.gate);
        // acceptJoinRequest, the function under test, is given a name and a number but no station,
        // so the host must also be set as the network application. Both are in place before
        // hosting begins.
        host.station.acceptCallback = acceptJoinRequest;
        setNetworkApplication(&host.station);
        ASSERT_EQ(host.station.hostSession(), 1);
        ASSERT_EQ(host.station.state, NetStation::kHosting);
        // Takes place 0, so the first guest gets place 1, and makes "Host" a name that a guest
        // cannot have.
        addStationName("Host");
    }
    void TearDown() override {
        setNetworkApplication(nullptr);
        // Sessions that a test has closed or that were refused are closed once more here, so a
        // test may leave its stations in any state.
        for (testkit::Side* s : {&host, &a, &b}) s->station.closeSession();
        clearStationNames();
    }
    // Joins under a name: true when the host placed the station, false
    // when it refused (the station's session is closed then).
    bool join(testkit::Side& s, const char* name) {
        s.station.openSession("qvtest", "127.0.0.1");
        s.gate.setPort(host.gate.hostPort());
        s.gate.setTimeout(2000);
        s.station.connectionIndex = testkit::tcpIndex(s.gate);
        char text[NetStation::kHostTextSize];
        {
            // The host's gate is served for the length of this block, so the guest's first call
            // can get its answers while this thread is inside it.
            testkit::Served serving(host.gate);
            s.station.joinSession(name, text);
        }
        // Moves the virtual clock just past the announcing interval, so the next step is due
        // without a real wait.
        testkit::advanceClock(NetStation::kAnnounceMs + 1);
        // Both sides are driven in turn from here on. Acceptance ends the wait, and so does a
        // closed network, so a refusal does not use up the whole time.
        testkit::until(
            [&] {
                host.station.serveJoinRequests("Host");
                s.station.joinSession(name, text);
            },
            [&] { return s.station.state == NetStation::kAccepted || !s.station.networkOn(); });
        return s.station.state == NetStation::kAccepted;
    }

    // First of the members, so that the clock is in place before the stations are built and
    // outlasts them.
    testkit::VirtualClock clock;
    testkit::Side host, a, b;
};

TEST_F(JoinRequestTest, ANameAlreadyListedAndAStationOutsideTheSessionAreRefused) {
    ASSERT_TRUE(join(a, "Ivan"));
    EXPECT_EQ(a.station.acceptCode, 1);  // its place in the station table
    EXPECT_EQ(stationCount(), 2);
    EXPECT_STREQ(stationName(1), "Ivan");

    // A second station under a listed name, the host's own included.
    EXPECT_FALSE(join(b, "Ivan"));
    EXPECT_FALSE(b.station.networkOn());
    // join() is false for a failed connection as well; this flag shows that the host really
    // refused.
    EXPECT_TRUE(b.station.refused);
    EXPECT_FALSE(join(b, "Host"));
    EXPECT_EQ(stationCount(), 2);

    // A request whose sender the session does not know.
    host.station.lastSender = 0x7fff0001;
    EXPECT_EQ(acceptJoinRequest("Stranger", 2), kStationRefused);
    host.station.lastSender = 0;
    EXPECT_EQ(acceptJoinRequest("Nobody", 2), kStationRefused);
    EXPECT_EQ(stationCount(), 2);
    // A refusal must leave no trace in the list, or the name would be taken for the next station.
    EXPECT_EQ(findStationName("Stranger"), -1);
}

TEST_F(JoinRequestTest, AGuestThatLeavesWhileTheHostWaitsIsTakenOffTheList) {
    host.station.leaveCallback = guestLeftSession;
    ASSERT_TRUE(join(a, "Ivan"));
    ASSERT_TRUE(join(b, "Olga"));
    ASSERT_EQ(stationCount(), 3);

    // The host learns of the departure while it serves its join requests, so the list shrinks
    // during the wait below and not at once.
    a.station.closeSession();
    ASSERT_TRUE(
        testkit::until([&] { host.station.serveJoinRequests("Host"); }, [] { return stationCount() == 2; }));
    EXPECT_STREQ(stationName(0), "Host");
    // The names close up: Olga moves from place 2 to place 1. Ivan then comes back at the end, at
    // place 2, and moves to 1 when Olga leaves.
    EXPECT_STREQ(stationName(1), "Olga");
    EXPECT_EQ(findStationName("Ivan"), -1);

    // The name is free again: the station comes back under it.
    ASSERT_TRUE(join(a, "Ivan"));
    EXPECT_STREQ(stationName(2), "Ivan");

    b.station.closeSession();
    ASSERT_TRUE(
        testkit::until([&] { host.station.serveJoinRequests("Host"); }, [] { return stationCount() == 2; }));
    EXPECT_STREQ(stationName(1), "Ivan");
    // A player the list never named changes nothing.
    guestLeftSession(0x7fff0001);
    EXPECT_EQ(stationCount(), 2);
}

// ---- the connection screen once the host's world has started

TEST_F(FrontEndNetworkTest, TheSessionsStepOpensTheConnectionScreen) {
    // Registered before createGameScreens, which builds the screens that are known by then;
    // otherwise inGameScreen would have none to give.
    registerConnectScreen();
    installFrontEndNetwork();
    // Stops the test if the step is missing, because it is called through this same table below,
    // as the session would do it.
    ASSERT_EQ(playerSessionSteps().openConnectionScreen, openConnectionScreen);
    createGameScreens(app->baseView, SurfaceRect{0, 0, 799, 599});
    GameScreen* screen = inGameScreen(kScreenConnect);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isOpen());
    playerSessionSteps().openConnectionScreen();
    EXPECT_TRUE(screen->isOpen());
    // The screens go first and then the registration, so that screens created by a later test do
    // not include this one.
    destroyGameScreens();
    registerInGameScreen(kScreenConnect, nullptr);
}

}  // namespace front_end_network_test
