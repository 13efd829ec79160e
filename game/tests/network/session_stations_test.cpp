// The stations' one order, as each station of a real session on 127.0.0.1
// sees it: a host and two guests agree on the list, each takes its own
// index, and every roadside object number falls to exactly one station.
#include "game/network/session_stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/links/session_game_link.h"
#include "game/network/simulation_gate.h"
#include "game/session/world_objects.h"
#include "net/event_packet.h"
#include "testkit/loopback_session.h"

namespace {

// The session's questions answered over one side's gate for the life of
// the object, as the session's wiring sets it once the world is built.
class SeenFrom {
public:
    explicit SeenFrom(testkit::Side& side) : gate_(side.gate, packet_) {
        sessionGameLink().gate = &gate_;
        setSessionSimulationGate(&gate_);
    }
    ~SeenFrom() {
        setSessionSimulationGate(nullptr);
        sessionGameLink().gate = nullptr;
    }
    SeenFrom(const SeenFrom&) = delete;
    SeenFrom& operator=(const SeenFrom&) = delete;

private:
    EventPacket packet_;
    SimulationGate gate_;
};

TEST(SessionStationsTest, EveryStationSharesOneOrderAndEachObjectHasOneHost) {
    testkit::VirtualClock clock;
    testkit::Session session(2);
    ASSERT_TRUE(session.ready);

    std::vector<int32_t> everyId;
    for (testkit::Side* side : session.all()) everyId.push_back(side->player);
    std::sort(everyId.begin(), everyId.end());

    std::set<int> indexes;
    std::vector<StationShare> shares;
    for (testkit::Side* side : session.all()) {
        SeenFrom seen(*side);
        EXPECT_EQ(sessionStations(), everyId);
        const int index = sessionStationIndex();
        EXPECT_EQ(everyId[static_cast<size_t>(index)], side->player);
        indexes.insert(index);
        const StationShare share = sessionStationShare();
        EXPECT_EQ(share.stations, 3);
        EXPECT_EQ(share.index, index);
        shares.push_back(share);
    }
    EXPECT_EQ(indexes.size(), 3u);

    // The ball world's balls (numbers 0 and 2) and their neighbours: each
    // number is registered, and so hosted, by one station alone.
    for (int number = 0; number < 7; ++number) {
        int hosts = 0;
        for (const StationShare& s : shares) hosts += stationRegisters(number, s.stations, s.index);
        EXPECT_EQ(hosts, 1) << "object number " << number;
    }
}

TEST(SessionStationsTest, WithoutANetworkGameTheStationHostsEverything) {
    setSessionSimulationGate(nullptr);
    EXPECT_TRUE(sessionStations().empty());
    EXPECT_EQ(sessionStationIndex(), 0);
    const StationShare share = sessionStationShare();
    EXPECT_EQ(share.stations, 1);
    EXPECT_EQ(share.index, 0);
    for (int number : {0, 1, 2, 499}) EXPECT_TRUE(stationRegisters(number, share.stations, share.index));
}

}  // namespace
