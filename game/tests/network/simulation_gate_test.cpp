// The simulation's messages between stations over the real gate: the gate's
// answers to the simulation, and two stations of one session on 127.0.0.1,
// each in a process of its own (the simulation is one per process), that
// run the sample world side by side and keep copies of each other's
// players.
#include "game/network/simulation_gate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ai/rules/multiplayer.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "game/world/gate_messages.h"
#include "net/event_packet.h"
#include "net/net_system.h"
#include "testkit/guest_process.h"
#include "testkit/loopback_session.h"
#include "testkit/recording_game_link.h"
#include "testkit/sim_run.h"

namespace simulation_gate_test {

constexpr int kCycles = 300;
constexpr double kFrame = 1.0 / 30.0;
constexpr auto kPatience = std::chrono::seconds(60);

using StationLink = GateLink<testkit::SimRunLink>;

// The game's room as far as the simulation's messages go: every received
// data record goes through the game's dispatch with its sender.
class StationRoom : public qvNetSystem {
public:
    explicit StationRoom(NetStation& station) : qvNetSystem(&station) {}
    int handleGateMessage(int id, const void* data, int length) override {
        return offerGateMessage(handlers, id, data, length, applyingPeer());
    }
    GateHandlers handlers;
};

// Texts between the two processes through a pipe each way: a length word,
// then the bytes.
class Line {
public:
    Line(int in, int out) : in_(in), out_(out) {}
    void send(const std::string& text) {
        const auto n = static_cast<uint32_t>(text.size());
        std::string bytes(reinterpret_cast<const char*>(&n), sizeof n);
        bytes += text;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t w = write(out_, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            done += static_cast<size_t>(w);
        }
    }
    // The next whole text, when it has arrived.
    bool poll(std::string& text) {
        char chunk[4096];
        for (ssize_t r; (r = read(in_, chunk, sizeof chunk)) > 0;)
            pending_.append(chunk, static_cast<size_t>(r));
        uint32_t n = 0;
        if (pending_.size() < sizeof n) return false;
        std::memcpy(&n, pending_.data(), sizeof n);
        if (pending_.size() < sizeof n + n) return false;
        text = pending_.substr(sizeof n, n);
        pending_.erase(0, sizeof n + n);
        return true;
    }

private:
    int in_, out_;
    std::string pending_;
};

// What a station's copy of a player must share with the record: the fields
// the updates carry, the place's offset and the speed as narrowed on the
// way.
std::string sharedFields(const AI_Player& p) {
    char text[256];
    std::snprintf(text, sizeof text, "%x %d %d %d %d %d %a %a %d", p.flags & ~kPlayerRemoteDriver, p.state,
                  p.position.road.value, p.position.node.value, p.position.segment, p.position.curve,
                  static_cast<double>(static_cast<float>(p.position.offset)),
                  static_cast<double>(static_cast<float>(p.smoothedSpeed)), p.leadMark);
    return text;
}

// The players of the station (simulated here, or copies of the station's),
// by name: "name\tfields" lines.
std::string playersOf(int32_t station, bool copies) {
    std::string out;
    playerList().forEach([&](PlayerId, const AI_Player& p) {
        const bool copy = (p.flags & kPlayerRemoteDriver) != 0;
        if (p.stationId == station && copy == copies) out += p.name() + "\t" + sharedFields(p) + "\n";
    });
    return out;
}

std::map<std::string, std::string> byName(const std::string& lines) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        const size_t tab = line.find('\t');
        out.emplace(line.substr(0, tab), line.substr(tab + 1));
        at = end + 1;
    }
    return out;
}

// What differs between the other station's records and the copies here;
// empty when every record has its equal copy.
std::string differences(const std::string& records, const std::string& copies) {
    const auto here = byName(copies);
    std::string out;
    for (const auto& [name, fields] : byName(records)) {
        const auto copy = here.find(name);
        if (copy == here.end())
            out += name + ": no copy\n";
        else if (copy->second != fields)
            out += name + ": " + copy->second + " against " + fields + "\n";
    }
    return out;
}

// One station's game: the sample world started as a network game (the
// host as the server, creating the computer players), 300 cycles each
// followed by the room's exchange, then its own players' records to the
// other station and the check of the other's against the copies here.
// What was wrong, or "" when all was well.
std::string runStation(testkit::Side& side, Line& line, bool host) {
    StationRoom room(side.station);
    SimulationGate gate(side.gate, room.framePacket);
    auto link = std::make_unique<StationLink>();
    link->gate = &gate;
    AiStartSettings settings;
    settings.playerName = host ? "Host" : "Guest";
    settings.createOtherPlayers = host;
    // One station starts at a time, and the other does not serve its gate
    // meanwhile: a station that served it would give up a peer that does
    // not answer for seconds. The host's first messages wait at the
    // guest's gate until its simulation takes them.
    std::string started;
    const auto otherStarted = [&] {
        return testkit::pollUntil([] {}, [&] { return line.poll(started); }, kPatience);
    };
    if (!host && !otherStarted()) return "the host did not start";
    testkit::SimStart start;
    start.frame = kFrame;
    start.flags = kStartNetworkGame | (host ? kStartServer : 0);
    start.settings = &settings;
    start.link = std::move(link);
    testkit::SimRun run(std::move(start));
    if (!run.started()) return "the game did not start";
    line.send("started");
    if (host && !otherStarted()) return "the guest did not start";
    const StationList& stations = stationList();
    if (stations.stations.size() != 2)
        return "the station list holds " + std::to_string(stations.stations.size());
    const int32_t own = gate.localStationId();
    const int32_t other = stations.stations[static_cast<size_t>(1 - stations.localIndex)].id;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        run.runFor(kFrame);
        room.sendFrame();
    }
    // Once both have stopped, each sends its players' updates once more,
    // and then their records: the copies must catch up with those.
    line.send("stopped");
    std::string word;
    if (!testkit::pollUntil([&] { room.sendFrame(); }, [&] { return line.poll(word); }, kPatience))
        return "the other station did not stop";
    syncMultiplayerAI();
    room.sendFrame();
    line.send(playersOf(own, false));
    std::string theirs;
    if (!testkit::pollUntil([&] { room.sendFrame(); }, [&] { return line.poll(theirs); }, kPatience))
        return "the other station fell silent";
    if (byName(theirs).empty()) return "the other station simulates no player";
    std::string wrong;
    testkit::pollUntil([&] { room.sendFrame(); },
                       [&] { return (wrong = differences(theirs, playersOf(other, true))).empty(); },
                       std::chrono::seconds(5));
    if (stations.serverIndex < 0 ||
        stations.stations[static_cast<size_t>(stations.serverIndex)].local != host)
        wrong += "the server is not known";
    // Each waits for the other's word before leaving the session.
    line.send(wrong.empty() ? "same" : "different");
    testkit::pollUntil([&] { room.sendFrame(); }, [&] { return line.poll(word); }, kPatience);
    return wrong;
}

TEST(SimulationGateTest, AGateWithoutASessionListsNoStations) {
    NetGate gate;
    EventPacket packet;
    SimulationGate simulation(gate, packet);
    EXPECT_TRUE(simulation.stationIds().empty());
    simulation.addToFramePacket(kMessagePlayerUpdate, {1, 2, 3});
    packet.rewind();
    int id = 0, n = 0;
    uint8_t body[8];
    ASSERT_EQ(packet.readData(&id, body, &n, sizeof body), EventPacket::kRecord);
    EXPECT_EQ(id, kMessagePlayerUpdate);
    EXPECT_EQ(n, 3);
    // A link without a gate answers as a single game.
    GateLink<testkit::RecordingGameLink> single;
    EXPECT_TRUE(single.gateStationIds().empty());
    EXPECT_EQ(single.gateLocalStationId(), 0);
    single.gateSendAll(kMessageServer, {0, 0, 0, 0});
    EXPECT_TRUE(single.sentToAll.empty());
}

TEST(SimulationGateTest, TwoStationsKeepCopiesOfEachOthersPlayers) {
    testkit::VirtualClock clock;
    testkit::Session session(1);
    ASSERT_TRUE(session.ready) << "the two stations could not meet on 127.0.0.1";
    testkit::GuestProcess guest([&](testkit::PipeEnds ends) {
        Line line(ends.in, ends.out);
        const std::string wrong = runStation(session.guest(0), line, false);
        if (!wrong.empty()) std::fprintf(stderr, "guest: %s\n", wrong.c_str());
        return wrong.empty() ? 0 : 1;
    });
    ASSERT_TRUE(guest.started());
    Line line(guest.ends().in, guest.ends().out);
    EXPECT_EQ(runStation(session.host, line, true), "");
    EXPECT_EQ(guest.finish(20.0), 0) << "the guest station failed";
}

}  // namespace simulation_gate_test
