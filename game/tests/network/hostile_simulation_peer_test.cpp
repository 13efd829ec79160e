// A hostile station against the host's simulation over the real gate on
// 127.0.0.1: it floods the host with empty updates while the host still
// loads, sends junk updates every frame once the game runs, and gives the
// host one renamed copy of a computer player after another. The host holds
// a bounded number of messages, takes a bounded number of players, and
// writes a few log lines a second for all of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/multiplayer.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_chunks.h"
#include "ai/world/player_list.h"
#include "game/network/simulation_gate.h"
#include "game/world/gate_messages.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/net_system.h"
#include "platform/fs.h"
#include "testkit/loopback_session.h"
#include "testkit/sim_run.h"
#include "testkit/temp_dir.h"

namespace {

constexpr double kFrameMs = 1000.0 / 30.0;

// The host's room as far as the simulation's messages go, counting the
// simulation's messages it was offered.
class HostRoom : public qvNetSystem {
public:
    explicit HostRoom(NetStation& station) : qvNetSystem(&station) {}
    int handleGateMessage(int id, const void* data, int length) override {
        if (id >= 991 && id <= 999) ++offered;
        return offerGateMessage(handlers, id, data, length, applyingPeer());
    }
    GateHandlers handlers;
    long offered = 0;
};

using HostLink = GateLink<testkit::SimRunLink>;

long fileSize(const char* name) {
    return static_cast<long>(platform::fileSize(name).value_or(0));
}

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostileSimulationPeer : public ::testing::Test {
protected:
    testkit::VirtualClock clock;
    testkit::Session session{1};
    testkit::Side& hostile = session.guest(0);
    HostRoom room{session.host.station};
    SimulationGate gate{session.host.gate, room.framePacket};
    std::unique_ptr<testkit::SimRun> run;

    void SetUp() override { ASSERT_TRUE(session.ready); }
    void TearDown() override {
        run.reset();
        forgetHeldMessages();
    }
    // The host's game: the sample world, the host the server of a network
    // game with the hostile station.
    void startHost() {
        auto link = std::make_unique<HostLink>();
        link->gate = &gate;
        testkit::SimStart start;
        start.flags = kStartNetworkGame | kStartServer;
        start.link = std::move(link);
        run = std::make_unique<testkit::SimRun>(std::move(start));
        ASSERT_TRUE(run->started());
    }
    // `count` records of message `number` with `body`, in packets of at
    // most 1000, sent by the hostile station; true once the host's room was
    // offered them all.
    bool flood(int number, const std::vector<uint8_t>& body, long count) {
        const long before = room.offered;
        for (long sent = 0; sent < count;) {
            EventPacket packet;
            for (int i = 0; i < 1000 && sent < count; ++i, ++sent)
                packet.addData(number, body.data(), static_cast<int>(body.size()));
            if (hostile.gate.sendAll(packet.bytes(), packet.size()) != 0) return false;
        }
        return serveUntil([&] { return room.offered - before >= count; });
    }
    // Frames of the host (its room's exchange and, once started, its
    // simulation) until `done`.
    bool serveUntil(const std::function<bool()>& done) {
        return testkit::pollUntil(
            [&] {
                testkit::advanceClock(kFrameMs);
                hostile.gate.serve(0);
                room.sendFrame();
                if (run) run->runFor(kFrameMs / 1000.0);
            },
            done, std::chrono::seconds(60));
    }
    // What the host's logs hold: the warning log and the simulation's.
    static long logBytes() { return fileSize("warn.log") + fileSize("aimsg.log"); }
    // The 991 of a renamed copy of one of the host's own computer players,
    // given to the host, every field as the game writes it.
    std::vector<uint8_t> givenPlayer(const std::string& name) {
        AI_Player* model = nullptr;
        playerList().forEach([&](PlayerId, AI_Player& p) {
            if (!model && p.kind == kKindAI) model = &p;
        });
        EXPECT_NE(model, nullptr);
        if (!model) return {};
        const std::string kept = model->name();
        const int32_t keptId = model->qvId;
        const int32_t keptStation = model->stationId;
        model->setName(std::string(name));
        model->setQvId(-1);
        model->stationId = session.host.player;
        std::vector<uint8_t> body;
        appendWord(body, kNetworkFormat);
        writePlayerChunks(*model, body);
        model->setName(std::string(kept));
        model->setQvId(keptId);
        model->stationId = keptStation;
        return body;
    }
    long playersGivenByHostile() const {
        long n = 0;
        playerList().forEach([&](PlayerId, const AI_Player& p) {
            if (p.name().rfind("gift", 0) == 0) ++n;
        });
        return n;
    }
};

// 200,000 empty updates while the host loads: it holds a bounded number of
// them and its start reports them in a few lines.
TEST_F(HostileSimulationPeer, EmptyMessagesBeforeTheStartAreCountedAndSummarised) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    aiStartState().started = false;
    ASSERT_TRUE(flood(kMessagePlayerUpdate, {}, 200000));
    std::printf("held before the start: %zu\n", heldMessageCount());
    EXPECT_LE(heldMessageCount(), 20000u);
    const auto begin = std::chrono::steady_clock::now();
    startHost();
    std::printf("start: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    EXPECT_EQ(heldMessageCount(), 0u);
    // Two seconds of play: the summary lines are written.
    ASSERT_TRUE(serveUntil([&, frames = 0]() mutable { return ++frames > 60; }));
    std::printf("log bytes: %ld\n", logBytes());
    EXPECT_LT(logBytes(), 4000) << readFile("warn.log");
}

// Junk updates every frame once the game runs: a few lines a second.
TEST_F(HostileSimulationPeer, RefusedUpdatesAreSummarisedPerStation) {
    startHost();
    const long before = logBytes();
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(flood(kMessagePlayerUpdate, {0x41}, 200));
    ASSERT_TRUE(serveUntil([&, frames = 0]() mutable { return ++frames > 40; }));
    std::printf("log bytes for 12,000 junk updates in two seconds: %ld\n", logBytes() - before);
    EXPECT_LT(logBytes() - before, 4000) << readFile("warn.log");
    EXPECT_NE(readFile("warn.log").find("more refused from player"), std::string::npos);
}

// One renamed computer player a frame given to the host: it takes a few
// dozen, refuses the rest in a few lines and plays on.
TEST_F(HostileSimulationPeer, PlayersGivenToTheHostAreBounded) {
    startHost();
    const long before = logBytes();
    const auto begin = std::chrono::steady_clock::now();
    for (int n = 0; n < 300; ++n)
        ASSERT_TRUE(flood(kMessageNewPlayer, givenPlayer("gift" + std::to_string(n)), 1));
    std::printf("300 players offered: %.2f s, %ld taken, log bytes %ld\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
                playersGivenByHostile(), logBytes() - before);
    EXPECT_GT(playersGivenByHostile(), 0);
    EXPECT_LE(playersGivenByHostile(), 32);
    EXPECT_LT(logBytes() - before, 8000) << readFile("warn.log");
    // The host's driver stays the host's; so does the game.
    run->runFor(1.0);
}

}  // namespace
