// Two stations over 127.0.0.1, each a process of the driver in its own
// copy of the sample world as it is written (each first driver names
// itself): the host hosts "MENV" from its menus on a free port, the guest
// joins "127.0.0.1:<port>" from its menus, both enter the world, each at
// the start in a lane of its own, each holds a copy of every vehicle the
// other announces (its truck and its share of the computer vehicles) and
// sees some of them move, the guest's copy of the host's truck follows it
// within 2 m and two frames, each station's order panel offers a load at
// a price and its buy key puts the load aboard (the state panel opening on
// its picture), after both drove 10 s freely each copy stands within 2 m of the
// other's truck, facing and leaning as it does, the host's main-menu
// command brings both to the result screen of type 4 and the main menu,
// where the guest is told that the host ended the game, and both end on
// Alt+F4 with clean logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 240;
// "ROVAN_E2E_FREE_DRIVE=<seconds>" lets both stations drive freely that
// long instead of the scenario's 10 s (a long game's hits and frames); each
// second of it is given to the run's limit twice over, for a loaded machine.
constexpr const char* kFreeDriveVariable = "ROVAN_E2E_FREE_DRIVE";
constexpr int kLongestFreeDrive = 3600;

int freeDriveAsked() {
    const char* text = std::getenv(kFreeDriveVariable);
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? std::min(seconds, kLongestFreeDrive) : 0;
}
constexpr auto kPortPatience = std::chrono::seconds(60);
// Two trucks side by side stand a lane (3.5 m) apart.
constexpr double kApart = 3.0;

// Two worlds as the sample world is written: each station's first driver
// has a name of its own, the host makes the population and hands half of
// it to the guest, and nothing either station sends is refused.
std::vector<std::string> networkWarnings() {
    return e2e::kSessionWarnings;
}

// "e2e: the <who>'s view of the other station: N vehicles, M of them
// moving"; false when the run did not say.
bool othersSeenBy(const e2e::E2eRun& run, const char* who, int& seen, int& moving) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s view of the other station: ";
    const size_t at = errors.find(head);
    return at != std::string::npos && std::sscanf(errors.c_str() + at + head.size(),
                                                  "%d vehicles, %d of them moving", &seen, &moving) == 2;
}

// "e2e: the <who> holds copies of N of the other station's M vehicles";
// false when the run did not say.
bool copiesHeldBy(const e2e::E2eRun& run, const char* who, int& held, int& announced) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + " holds copies of ";
    const size_t at = errors.find(head);
    return at != std::string::npos &&
           std::sscanf(errors.c_str() + at + head.size(), "%d of the other station's %d vehicles", &held,
                       &announced) == 2;
}

// The port line the host wrote; 0 until it is there.
int portHostedBy(const e2e::E2eRun& host) {
    const std::string errors = host.errors();
    const size_t at = errors.find("e2e: hosting port=");
    int port = 0;
    if (at != std::string::npos) std::sscanf(errors.c_str() + at, "e2e: hosting port=%d", &port);
    return port;
}

// Where the station's truck stood when the station entered the world; false
// when the run did not say.
bool startPlaceOf(const e2e::E2eRun& run, double& x, double& y) {
    const std::string errors = run.errors();
    const size_t at = errors.find("e2e: the station's truck starts at");
    return at != std::string::npos &&
           std::sscanf(errors.c_str() + at, "e2e: the station's truck starts at x=%lf y=%lf", &x, &y) == 2;
}

// The texts of the order panel the run reported; false when it did not.
bool orderPanelOf(const e2e::E2eRun& run, const char* who, std::vector<std::string>& texts) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s order panel: ";
    const size_t at = errors.find(head);
    if (at == std::string::npos) return false;
    const size_t from = at + head.size();
    std::string line = errors.substr(from, errors.find('\n', from) - from);
    texts.clear();
    for (size_t start = 0;;) {
        const size_t bar = line.find(" | ", start);
        texts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return !line.empty();
}

// What the run's station took at its loading place with the buy key: its
// loads, what the first pays, the pay its order panel then shows and how
// much of the picture's panel side its panels changed (percent); false when
// the run did not say.
struct TakenLoad {
    int loads = 0;
    double firstPays = 0, panelPay = 0, panelSideChanged = 0;
};
bool takenLoadOf(const e2e::E2eRun& run, const char* who, TakenLoad& taken) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + " took a load: ";
    const size_t at = errors.find(head);
    if (at == std::string::npos) return false;
    const std::string line = errors.substr(at, errors.find('\n', at) - at);
    const size_t panel = line.find("order panel: "), side = line.find("side changed in ");
    if (panel == std::string::npos || side == std::string::npos) return false;
    for (size_t dollar = line.find(" | $", panel); dollar != std::string::npos && dollar < side;
         dollar = line.find(" | $", dollar + 1))
        taken.panelPay = std::max(taken.panelPay, std::atof(line.c_str() + dollar + 4));
    return std::sscanf(line.c_str() + head.size(), "%d loads, the first paying $%lf", &taken.loads,
                       &taken.firstPays) == 2 &&
           std::sscanf(line.c_str() + side, "side changed in %lf", &taken.panelSideChanged) == 1;
}

// How far the run's copy of the other station's truck stood from that
// truck's own resting place after both drove freely, and how many degrees
// it faced and leaned otherwise; false when the run did not say.
struct CopyPose {
    double metres = 1e9, headingOff = 180, tiltOff = 180;
};
bool copyPoseOf(const e2e::E2eRun& run, const char* who, CopyPose& pose) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s copy of the ";
    const size_t at = errors.find(head);
    if (at == std::string::npos) return false;
    const size_t colon = errors.find("driving: ", at);
    const size_t facing = errors.find("facing ", at);
    return colon != std::string::npos && facing != std::string::npos &&
           std::sscanf(errors.c_str() + colon, "driving: %lf m", &pose.metres) == 1 &&
           std::sscanf(errors.c_str() + facing, "facing %lf degrees and tilted %lf degrees", &pose.headingOff,
                       &pose.tiltOff) == 2;
}

// The message popup the run saw on the main menu after the game (0: none).
int mainMenuMessageOf(const e2e::E2eRun& run, const char* who, std::string& text) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + " is told on the main menu: ";
    const size_t at = errors.find(head);
    if (at == std::string::npos) return -1;
    int message = -1;
    std::sscanf(errors.c_str() + at + head.size(), "%d", &message);
    const size_t open = errors.find('"', at), close = errors.find('"', open + 1);
    if (open != std::string::npos && close != std::string::npos)
        text = errors.substr(open + 1, close - open - 1);
    return message;
}

struct TwoStationsRun {
    e2e::E2eRun host, guest;
    int hostCode = -1, guestCode = -1;
};

// The share of the picture's panel side (percent) that the state panel,
// opened by a load taken, changes at least: a tenth of it (the world
// behind a truck at rest changes far less from one look to the next).
constexpr double kStatePanelShare = 10.0;

// The host page's third world: the ball game.
constexpr int kBallWorld = 2;

// The host hosts the world `world` of the host page (0 "MENV", 1 "MTR", 2
// "MTB"), the guest joins, and both play until the host ends the game.
void playTwoStations(TwoStationsRun& r, int world) {
    e2e::E2eRun& host = r.host;
    e2e::E2eRun& guest = r.guest;
    // The folder the two drivers talk through, beside the network.
    const std::string talk = host.folder() + "/talk";
    std::filesystem::create_directories(talk);
    if (world == kBallWorld) {
        // In the ball game one station's truck pushes the other's ball: the
        // stations' clocks must run as a person's do, each frame as long as
        // it took. With a fixed step per frame a station whose frames come
        // slowly lives in slow motion, and the other's truck drives on at
        // full pace through a ball that can only follow slowly.
        for (e2e::E2eRun* run : {&host, &guest}) run->setSetting("ENV", "debugtime", "0");
    }
    std::vector<std::string> hostArgs = {"talk=" + talk, "world=" + std::to_string(world)};
    std::vector<std::string> guestArgs = {"talk=" + talk};
    int wallSeconds = kWallSeconds;
    if (const int drive = freeDriveAsked()) {
        for (auto* args : {&hostArgs, &guestArgs}) args->push_back("drive=" + std::to_string(drive));
        wallSeconds += 2 * drive;
    }
    ASSERT_TRUE(host.start("host", hostArgs, wallSeconds));

    int port = 0;
    const auto limit = std::chrono::steady_clock::now() + kPortPatience;
    while ((port = portHostedBy(host)) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(port, 0) << host.errors();

    guestArgs.push_back("port=" + std::to_string(port));
    ASSERT_TRUE(guest.start("join", guestArgs, wallSeconds));
    r.guestCode = guest.wait();
    r.hostCode = host.wait();
}

// As a single driver's run does (E2eRun::run), two stations whose only
// failure is the leak checker's own crash at a station's exit play once
// more, both from the start on fresh worlds, and the second run stands.
void runTwoStations(TwoStationsRun& r, int world) {
    for (int attempt = 1;; ++attempt) {
        playTwoStations(r, world);
        if (::testing::Test::HasFatalFailure() || attempt > 1 ||
            !e2e::onlyTheLeakCheckerFailed({{&r.host, r.hostCode}, {&r.guest, r.guestCode}}))
            return;
        std::fprintf(stderr, "e2e: the leak checker crashed at a station's exit; both stations play again\n");
        r.host.renew();
        r.guest.renew();
    }
}

TEST(E2eTwoStations, AGuestJoinsTheHostAndEachSeesTheOthersTruck) {
    TwoStationsRun r;
    runTwoStations(r, 0);
    e2e::E2eRun& host = r.host;
    e2e::E2eRun& guest = r.guest;
    const int hostCode = r.hostCode, guestCode = r.guestCode;
    e2e::expectCleanRun(guest, guestCode, networkWarnings());
    e2e::expectCleanRun(host, hostCode, networkWarnings());
    EXPECT_NE(guest.errors().find("e2e: the guest sees the host's truck move"), std::string::npos)
        << guest.errors();
    EXPECT_NE(host.errors().find("e2e: the host sees the guest's truck"), std::string::npos) << host.errors();
    // Each sees the computer vehicles the other simulates, some of them
    // moving, and holds a copy of every vehicle the other announces (its
    // truck and its share of the computer vehicles), however far from its
    // own truck.
    for (const auto& [run, who] : {std::pair{&host, "host"}, std::pair{&guest, "guest"}}) {
        int seen = 0, moving = 0;
        EXPECT_TRUE(othersSeenBy(*run, who, seen, moving)) << run->errors();
        EXPECT_GT(seen, 0) << who;
        EXPECT_GT(moving, 0) << who;
        int held = 0, announced = 0;
        EXPECT_TRUE(copiesHeldBy(*run, who, held, announced)) << run->errors();
        EXPECT_GT(announced, 1) << who;
        EXPECT_EQ(held, announced) << run->errors();
    }
    for (const e2e::E2eRun* run : {&host, &guest})
        EXPECT_NE(run->errors().find("e2e: the main menu at frame"), std::string::npos) << run->errors();
    for (const auto& [run, who] : {std::pair{&host, "host"}, std::pair{&guest, "guest"}}) {
        // Each station's truck carries goods: its order panel offers the
        // load at a price, with its mass and volume.
        std::vector<std::string> panel;
        ASSERT_TRUE(orderPanelOf(*run, who, panel)) << run->errors();
        int pay = 0;
        for (const std::string& text : panel)
            if (!text.empty() && text[0] == '$') pay = std::atoi(text.c_str() + 1);
        EXPECT_GT(pay, 0) << who << "'s order panel:\n" << run->errors();
        // Its buy key at the loading place puts a load aboard that pays;
        // the order panel still offers it at a price, and the state panel
        // that opens with the load shows on the picture's panel side.
        TakenLoad taken;
        ASSERT_TRUE(takenLoadOf(*run, who, taken)) << run->errors();
        EXPECT_EQ(taken.loads, 1) << who << "\n" << run->errors();
        EXPECT_GT(taken.firstPays, 0) << who;
        EXPECT_GT(taken.panelPay, 0) << who;
        EXPECT_GT(taken.panelSideChanged, kStatePanelShare) << who;
        // No vehicle near the start lies over: each stands on its wheels
        // on both stations, its own and the copies of the other's.
        const std::string lying = std::string("e2e: the ") + who + "'s vehicles lying over near its start: ";
        const size_t at = run->errors().find(lying);
        ASSERT_NE(at, std::string::npos) << run->errors();
        EXPECT_EQ(std::atoi(run->errors().c_str() + at + lying.size()), 0) << run->errors().substr(at, 600);
        // Each station's copy of the other's truck followed it: after both
        // drove 10 s freely and stopped, it stands where the other's truck
        // stands, facing its way and leaning as it leans.
        CopyPose pose;
        ASSERT_TRUE(copyPoseOf(*run, who, pose)) << run->errors();
        EXPECT_LE(pose.metres, 2.0) << who << "\n" << run->errors();
        EXPECT_LE(pose.headingOff, 5.0) << who << "\n" << run->errors();
        EXPECT_LE(pose.tiltOff, 5.0) << who << "\n" << run->errors();
    }
    // Before the host's start the guest looks out of its cab as after it:
    // no flat grey (the cab's inside drawn round the truck in the world)
    // stands over the windscreen; the cab's own roof is a strip of it.
    const std::string grey = "e2e: the guest before the start: grey ";
    const size_t greyAt = guest.errors().find(grey);
    ASSERT_NE(greyAt, std::string::npos) << guest.errors();
    unsigned colour = 0;
    double greyShare = 100;
    ASSERT_EQ(
        std::sscanf(guest.errors().c_str() + greyAt + grey.size(), "0x%x covers %lf", &colour, &greyShare),
        2);
    EXPECT_LT(greyShare, 20.0) << "grey " << std::hex << colour;
    // The host ended the game: the guest is told so on its main menu, the
    // host is told nothing.
    std::string told;
    EXPECT_EQ(mainMenuMessageOf(guest, "guest", told), 14) << guest.errors();
    EXPECT_EQ(told, "The host has ended the game");
    EXPECT_EQ(mainMenuMessageOf(host, "host", told), 0) << host.errors();
    // Each station's driver starts at the game's start in a lane of its own.
    double hostX = 0, hostY = 0, guestX = 0, guestY = 0;
    ASSERT_TRUE(startPlaceOf(host, hostX, hostY)) << host.errors();
    ASSERT_TRUE(startPlaceOf(guest, guestX, guestY)) << guest.errors();
    EXPECT_GT(std::hypot(hostX - guestX, hostY - guestY), kApart)
        << "host (" << hostX << " " << hostY << "), guest (" << guestX << " " << guestY << ")";
    std::printf("host:\n%s\nguest:\n%s\n", host.errors().c_str(), guest.errors().c_str());
}

// "e2e: the <who>'s score counters after <what>: <host> <guest>"; false
// when the run did not say.
bool countersSeenBy(const e2e::E2eRun& run, const char* who, const char* what, double& host, double& guest) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s score counters after " + what + ": ";
    const size_t at = errors.find(head);
    return at != std::string::npos &&
           std::sscanf(errors.c_str() + at + head.size(), "%lf %lf", &host, &guest) == 2;
}

// Whether the run listed a ball (its own or a copy) at the spot when its
// drive for a goal began.
bool ballSeenAt(const e2e::E2eRun& run, const char* who, double x, double y) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s score counters after the drive's start: ";
    size_t at = errors.find(head);
    if (at == std::string::npos) return false;
    for (at = errors.find('\n', at); at != std::string::npos; at = errors.find('\n', at + 1)) {
        const char* line = errors.c_str() + at + 1;
        const char* ball = std::strstr(line, "e2e:   a ball");
        const char* end = std::strchr(line, '\n');
        if (!ball || (end && ball > end)) return false;
        // A copy's line names it so in brackets before its place.
        const char* open = std::strstr(ball, " at (");
        if (open) open += 4;
        double bx = 0, by = 0;
        if (open && std::sscanf(open, "(%lf %lf", &bx, &by) == 2 && std::hypot(bx - x, by - y) < 0.5)
            return true;
    }
    return false;
}

// The stations of a game one of which is lost without a word (its process
// ends once the other sees its truck): the other plays on alone and ends
// its game from its menu as ever, the host to the result screen of type 4
// and the main menu, the guest to the main menu. A guest is told that the
// link went once its session notices.
void playAndLoseOneStation(e2e::E2eRun& host, e2e::E2eRun& guest, bool loseTheGuest, int& code) {
    const std::string talk = host.folder() + "/talk";
    std::filesystem::create_directories(talk);
    // The station that plays on alone is told so.
    std::vector<std::string> hostArgs = {"talk=" + talk};
    if (loseTheGuest) hostArgs.push_back("lose=1");
    ASSERT_TRUE(host.start("host", hostArgs, kWallSeconds));
    int port = 0;
    auto limit = std::chrono::steady_clock::now() + kPortPatience;
    while ((port = portHostedBy(host)) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(port, 0) << host.errors();
    std::vector<std::string> guestArgs = {"port=" + std::to_string(port), "talk=" + talk};
    if (!loseTheGuest) guestArgs.push_back("lose=1");
    ASSERT_TRUE(guest.start("join", guestArgs, kWallSeconds));
    e2e::E2eRun& lost = loseTheGuest ? guest : host;
    e2e::E2eRun& left = loseTheGuest ? host : guest;
    const std::string saw = talk + (loseTheGuest ? "/host-saw-guest" : "/guest-saw-host");
    limit = std::chrono::steady_clock::now() + std::chrono::seconds(kWallSeconds);
    while (!std::filesystem::exists(saw) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(saw)) << host.errors() << guest.errors();
    lost.kill();
    std::ofstream(talk + (loseTheGuest ? "/guest-lost" : "/host-lost")) << "lost";
    code = left.wait();
}

void loseOneStation(bool loseTheGuest) {
    e2e::E2eRun host, guest;
    e2e::E2eRun& left = loseTheGuest ? host : guest;
    int code = -1;
    // The station left playing whose only failure is the leak checker's
    // crash at its exit: both play once more from the start (runTwoStations).
    for (int attempt = 1;; ++attempt) {
        playAndLoseOneStation(host, guest, loseTheGuest, code);
        if (::testing::Test::HasFatalFailure()) return;
        if (attempt > 1 || !e2e::onlyTheLeakCheckerFailed({{&left, code}})) break;
        std::fprintf(stderr, "e2e: the leak checker crashed at a station's exit; both stations play again\n");
        host.renew();
        guest.renew();
    }
    // A guest whose session notices the host's loss while it plays on alone
    // (the network takes up to half a minute) logs that it goes on.
    std::vector<std::string> allowed = networkWarnings();
    if (!loseTheGuest) allowed.push_back("The link to the host was lost; the game goes on alone");
    e2e::expectCleanRun(left, code, allowed);
    const std::string goesOn =
        loseTheGuest ? "e2e: the host goes on without the guest" : "e2e: the guest goes on without the host";
    EXPECT_NE(left.errors().find(goesOn), std::string::npos) << left.errors();
    EXPECT_NE(left.errors().find("e2e: the main menu at frame"), std::string::npos) << left.errors();
    if (loseTheGuest) {
        EXPECT_NE(left.errors().find("e2e: the result screen of type 4"), std::string::npos) << left.errors();
    }
    std::printf("%s:\n%s\n", loseTheGuest ? "host" : "guest", left.errors().c_str());
}

TEST(E2eTwoStations, TheHostGoesOnWhenTheGuestIsLost) {
    loseOneStation(true);
}

TEST(E2eTwoStations, TheGuestGoesOnWhenTheHostIsLost) {
    loseOneStation(false);
}

// The balls the run listed when its drive for a goal began: those it hosts
// and its copies of another station's; false when the run did not say.
bool ballsListedBy(const e2e::E2eRun& run, const char* who, int& own, int& copies) {
    const std::string errors = run.errors();
    const std::string head = std::string("e2e: the ") + who + "'s score counters after the drive's start: ";
    size_t at = errors.find(head);
    if (at == std::string::npos) return false;
    own = copies = 0;
    for (at = errors.find('\n', at); at != std::string::npos; at = errors.find('\n', at + 1)) {
        const std::string line = errors.substr(at + 1, errors.find('\n', at + 1) - at - 1);
        if (line.rfind("e2e:   a ball", 0) != 0) break;
        ++(line.find("(a copy)") == std::string::npos ? own : copies);
    }
    return true;
}

// The host page's third world, "MTB": no simulation; each station's truck
// stands at its player's place in the module "tb", each sees the other's,
// the guest's copy of the host's truck follows it, and each station has
// the pitch's two balls on their spots.
TEST(E2eTwoStations, TheBallWorldStartsWithEachTruckAtItsPlace) {
    TwoStationsRun r;
    runTwoStations(r, kBallWorld);
    for (const auto& [run, who] : {std::pair{&r.host, "host"}, std::pair{&r.guest, "guest"}})
        for (const auto& [x, y] : {std::pair{-6.0, -40.0}, std::pair{6.0, -30.0}})
            EXPECT_TRUE(ballSeenAt(*run, who, x, y)) << who << " has no ball at (" << x << " " << y << ")\n"
                                                     << run->errors();
    // Each ball has one host: with two stations the host keeps both (their
    // numbers are even), and the guest plays with copies of them.
    int own = 0, copies = 0;
    ASSERT_TRUE(ballsListedBy(r.host, "host", own, copies)) << r.host.errors();
    EXPECT_EQ(own, 2) << r.host.errors();
    EXPECT_EQ(copies, 0) << r.host.errors();
    ASSERT_TRUE(ballsListedBy(r.guest, "guest", own, copies)) << r.guest.errors();
    EXPECT_EQ(own, 0) << r.guest.errors();
    EXPECT_EQ(copies, 2) << r.guest.errors();
    e2e::expectCleanRun(r.guest, r.guestCode, networkWarnings());
    e2e::expectCleanRun(r.host, r.hostCode, networkWarnings());
    // Player 0 (the host) at (-20, -40), player 1 at (20, -30), facing
    // across.
    struct Start {
        const e2e::E2eRun* run;
        double x, y;
    };
    for (const Start& start : {Start{&r.host, -20, -40}, Start{&r.guest, 20, -30}}) {
        double x = 0, y = 0;
        ASSERT_TRUE(startPlaceOf(*start.run, x, y)) << start.run->errors();
        EXPECT_NEAR(x, start.x, 0.5) << start.run->errors();
        EXPECT_NEAR(y, start.y, 0.5) << start.run->errors();
        EXPECT_NE(start.run->errors().find("in room_tb_000"), std::string::npos) << start.run->errors();
        EXPECT_NE(start.run->errors().find("e2e: the main menu at frame"), std::string::npos)
            << start.run->errors();
    }
    EXPECT_NE(r.guest.errors().find("e2e: the guest sees the host's truck move"), std::string::npos)
        << r.guest.errors();
    std::printf("host:\n%s\nguest:\n%s\n", r.host.errors().c_str(), r.guest.errors().c_str());
}

// The ball game in play: each station drives straight at the ball in front
// of it, which rolls into the goal ahead; the goal counts its 100 points
// for that station on both stations, and the score panel's table lists
// the stations by their points. The guest's truck plays the host's ball
// through its copy, which meets the truck there and tells the host of each
// push.
TEST(E2eTwoStations, TheBallWorldCountsEachGoalOnBothStations) {
    TwoStationsRun r;
    runTwoStations(r, kBallWorld);
    e2e::expectCleanRun(r.guest, r.guestCode, networkWarnings());
    e2e::expectCleanRun(r.host, r.hostCode, networkWarnings());
    double host = 0, guest = 0;
    ASSERT_TRUE(countersSeenBy(r.host, "host", "its own goal", host, guest)) << r.host.errors();
    EXPECT_EQ(host, 100) << r.host.errors();
    ASSERT_TRUE(countersSeenBy(r.guest, "guest", "the other's goal", host, guest)) << r.guest.errors();
    EXPECT_EQ(host, 100) << r.guest.errors();
    EXPECT_EQ(guest, 100) << r.guest.errors();
    ASSERT_TRUE(countersSeenBy(r.host, "host", "the other's goal", host, guest)) << r.host.errors();
    EXPECT_EQ(guest, 100) << r.host.errors();
    // Both stations' tables: two stations of 100 points each.
    for (const auto& [run, who] : {std::pair{&r.host, "host"}, std::pair{&r.guest, "guest"}}) {
        const std::string head = std::string("e2e: the ") + who + "'s result table (outcome ";
        const size_t at = run->errors().find(head);
        ASSERT_NE(at, std::string::npos) << run->errors();
        const std::string line = run->errors().substr(at, run->errors().find('\n', at) - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), '='), 2) << line;
        EXPECT_NE(line.find("=100"), std::string::npos) << line;
    }
}

}  // namespace
