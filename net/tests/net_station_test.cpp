// The station handshake between gates on the loopback interface, under the
// platform's virtual clock: hosting and joining rhythms, accepting and
// refusing, probes, the host's start data, and answers that come from the
// wrong station or do not fit.
#include "net/net_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/network_gate.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "platform/clock.h"
#include "testkit/served.h"

namespace {

std::vector<int> offeredIndexes;
int acceptAll(const void* request, int index) {
    offeredIndexes.push_back(index);
    return std::strcmp(static_cast<const char*>(request), "refuse me") == 0 ? NetStation::kRefused
                                                                            : 40 + index;
}

// One station with a gate of its own.
struct Side {
    NetGate gate;
    NetStation station{gate};
    char hostText[NetStation::kHostTextSize] = {};
};

class HandshakeTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    void SetUp() override { offeredIndexes.clear(); }
    void TearDown() override {
        for (Side* s : {&host, &a, &b}) s->station.closeSession();
    }
    void hostUp() {
        host.station.openSession("qvtest", "127.0.0.1");
        host.gate.setPort(0);
        host.station.connectionIndex = nettest::tcpIndex(host.gate);
        host.station.acceptCallback = acceptAll;
        nettest::advanceClock(NetStation::kHostRetryMs + 1);
        ASSERT_EQ(host.station.hostSession(), 1);
        ASSERT_EQ(host.station.state, NetStation::kHosting);
    }
    // Connects a joining station (the first attempt of its 10 s rhythm).
    void connect(Side& s) {
        s.station.openSession("qvtest", "127.0.0.1");
        s.gate.setPort(host.gate.hostPort());
        s.gate.setTimeout(2000);
        s.station.connectionIndex = nettest::tcpIndex(s.gate);
        nettest::advanceClock(NetStation::kJoinRetryMs + 1);
        testkit::Served serving(host.gate);
        // The attempt runs over several calls: the first only begins it.
        s.station.joinSession("guest", s.hostText);
        ASSERT_TRUE(s.gate.connecting());
        ASSERT_EQ(s.station.connected, 0);
        ASSERT_TRUE(nettest::until([&] { s.station.joinSession("guest", s.hostText); },
                                   [&] { return !s.gate.connecting(); }));
        ASSERT_EQ(s.station.connected, 1);
        ASSERT_EQ(s.station.state, NetStation::kNotPlaced);
    }
    // Announces the station once a second has passed and serves both sides
    // until it is placed or its session has closed.
    bool announce(Side& s, const char* name) {
        nettest::advanceClock(NetStation::kAnnounceMs + 1);
        s.station.joinSession(name, s.hostText);
        return nettest::until(
            [&] {
                host.station.serveJoinRequests("the host");
                s.station.joinSession(name, s.hostText);
            },
            [&] { return s.station.state != NetStation::kNotPlaced || !s.station.networkOn(); });
    }

    Side host, a, b;
};

TEST_F(HandshakeTest, AcceptedStationsTakeIndexesRefusedOnesDoNot) {
    hostUp();
    connect(a);
    // The announce rhythm: no request goes out within the second (a request
    // here would be a second offer below).
    a.station.joinSession("refuse me", a.hostText);
    connect(b);

    ASSERT_TRUE(announce(a, "refuse me"));
    EXPECT_FALSE(a.station.networkOn());
    EXPECT_TRUE(a.station.refused);
    EXPECT_EQ(a.station.connected, 0);
    EXPECT_EQ(host.station.nextStation, 1);

    ASSERT_TRUE(announce(b, "driver b"));
    EXPECT_EQ(b.station.state, NetStation::kAccepted);
    EXPECT_FALSE(b.station.refused);
    EXPECT_EQ(b.station.localStationIndex, 1);
    EXPECT_EQ(b.station.acceptCode, 41);
    EXPECT_STREQ(b.hostText, "the host");
    int hostPlayer = 0;
    host.gate.localPlayerId(&hostPlayer);
    EXPECT_EQ(b.station.hostId, hostPlayer);
    EXPECT_EQ(host.station.nextStation, 2);
    EXPECT_EQ(offeredIndexes, (std::vector<int>{1, 1}));

    // The same station asking again keeps its place and is not offered twice.
    EventPacket again;
    again.addData(NetStation::kRequestId, "driver b", 9);
    ASSERT_EQ(b.gate.sendAll(again.bytes(), again.size()), 0);
    ByteBuffer answer;
    ASSERT_TRUE(
        nettest::until([&] { host.station.serveJoinRequests("the host"); },
                       [&] { return b.gate.receive(&answer) == 0 && answer.kind == ByteBuffer::kMessage; }));
    EventPacket p;
    p.assign(answer.data.data(), answer.length);
    int id = 0, n = 0;
    uint8_t bytes[64];
    ASSERT_EQ(p.readData(&id, bytes, &n, sizeof bytes), EventPacket::kRecord);
    EXPECT_EQ(id, NetStation::kAnswerId);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 41);
    EXPECT_EQ(n, 2 + 9);
    EXPECT_EQ(offeredIndexes.size(), 2u);
    EXPECT_EQ(host.station.nextStation, 2);
}

std::vector<int> leftPlayers;
void recordLeaving(int player) {
    leftPlayers.push_back(player);
}

TEST_F(HandshakeTest, OnlyAPlacedStationThatLeavesIsReported) {
    leftPlayers.clear();
    hostUp();
    host.station.leaveCallback = recordLeaving;
    connect(a);
    connect(b);
    ASSERT_TRUE(announce(a, "refuse me"));
    ASSERT_FALSE(a.station.networkOn());
    ASSERT_TRUE(announce(b, "driver b"));
    ASSERT_EQ(b.station.state, NetStation::kAccepted);
    int bPlayer = 0;
    b.gate.localPlayerId(&bPlayer);
    // The refused station's player is gone already; nothing was reported.
    host.station.serveJoinRequests("the host");
    EXPECT_TRUE(leftPlayers.empty());

    b.station.closeSession();
    ASSERT_TRUE(nettest::until([&] { host.station.serveJoinRequests("the host"); },
                               [&] { return !leftPlayers.empty(); }));
    EXPECT_EQ(leftPlayers, std::vector<int>{bPlayer});
    // Its place is forgotten: the same player asking again would be offered
    // a new one, not answered from memory.
    host.station.lastSender = bPlayer;
    EXPECT_EQ(host.station.acceptStation("driver b", "the host"), 1);
    EXPECT_EQ(offeredIndexes.back(), 2);
}

TEST_F(HandshakeTest, WithoutACallbackEveryRequestIsRefused) {
    hostUp();
    host.station.acceptCallback = nullptr;
    connect(a);
    ASSERT_TRUE(announce(a, "anyone"));
    EXPECT_FALSE(a.station.networkOn());
    EXPECT_EQ(a.station.state, NetStation::kNotPlaced);
    EXPECT_EQ(host.station.nextStation, 1);
}

TEST_F(HandshakeTest, AcceptingAsksForAHostAndAShortHostText) {
    NetStation idle(a.gate);
    uint8_t request[4] = "abc";
    EXPECT_EQ(idle.acceptStation(request, "not hosting"), 1);
    hostUp();
    const std::string longest(NetStation::kMaxHostText, 'h');
    const std::string tooLong(NetStation::kMaxHostText + 1, 'h');
    EXPECT_EQ(host.station.acceptStation(request, tooLong.c_str()), 0);
    EXPECT_EQ(host.station.nextStation, 1);
    EXPECT_TRUE(offeredIndexes.empty());
    // The last index is 255; later requests are refused without an offer.
    host.station.nextStation = NetStation::kLastStationIndex;
    host.station.lastSender = 0x4001;
    EXPECT_EQ(host.station.acceptStation(request, longest.c_str()), 1);
    host.station.lastSender = 0x4002;
    EXPECT_EQ(host.station.acceptStation(request, longest.c_str()), 1);
    EXPECT_EQ(offeredIndexes, std::vector<int>{NetStation::kLastStationIndex});
    EXPECT_EQ(host.station.nextStation, NetStation::kLastStationIndex + 1);
}

TEST_F(HandshakeTest, ProbesAreAnsweredAndHostDataArrives) {
    hostUp();
    connect(a);
    ASSERT_TRUE(announce(a, "driver a"));
    ASSERT_EQ(a.station.state, NetStation::kAccepted);

    EventPacket probe;
    probe.addInt(NetStation::kRequestId, 7);
    ASSERT_EQ(a.gate.sendAll(probe.bytes(), probe.size()), 0);
    ByteBuffer m;
    ASSERT_TRUE(nettest::until([&] { host.station.serveJoinRequests("the host"); },
                               [&] { return a.gate.receive(&m) == 0 && m.kind == ByteBuffer::kMessage; }));
    EventPacket answer;
    answer.assign(m.data.data(), m.length);
    int id = 0, value = -1;
    ASSERT_EQ(answer.readInt(&id, &value), EventPacket::kRecord);
    EXPECT_EQ(id, NetStation::kAnswerId);
    EXPECT_EQ(value, 0);

    // Start data behind another record; one longer than the caller's room
    // is skipped with a warning.
    EventPacket start;
    std::vector<uint8_t> big(40, 1);
    start.addData(960, big.data(), static_cast<int>(big.size()));
    start.addData(NetStation::kStartDataId, "start!", 6);
    ASSERT_EQ(host.gate.sendAll(start.bytes(), start.size()), 0);
    char out[32] = {};
    int length = 0;
    ASSERT_TRUE(
        nettest::until([] {}, [&] { return a.station.receiveHostData(out, &length, sizeof out) == 1; }));
    EXPECT_EQ(length, 6);
    EXPECT_STREQ(out, "start!");
    EXPECT_EQ(warnings, std::vector<std::string>{"Host data record too long, skipped"});

    // The host leaves.
    host.station.closeSession();
    ASSERT_TRUE(
        nettest::until([] {}, [&] { return a.station.receiveHostData(out, &length, sizeof out) == 2; }));
}

TEST_F(HandshakeTest, OnlyAnAcceptedGuestWhoseHostWentHasLostItsLink) {
    hostUp();
    connect(a);
    connect(b);
    ASSERT_TRUE(announce(a, "driver a"));
    ASSERT_EQ(a.station.state, NetStation::kAccepted);
    EXPECT_FALSE(a.station.linkLost());
    EXPECT_FALSE(host.station.linkLost());

    host.station.closeSession();
    EXPECT_FALSE(host.station.linkLost());
    ASSERT_TRUE(nettest::until([&] { a.gate.serve(); }, [&] { return a.station.linkLost(); }));
    // b was connected but never accepted: it had no place to lose.
    ASSERT_TRUE(nettest::until([&] { b.gate.serve(); }, [&] { return !b.gate.connected(); }));
    EXPECT_FALSE(b.station.linkLost());
    // A guest that closes its session itself has left; nothing is lost.
    a.station.closeSession();
    EXPECT_FALSE(a.station.linkLost());
}

TEST_F(HandshakeTest, AnswersFromOtherStationsAndOversizedRecordsAreIgnored) {
    hostUp();
    connect(a);
    connect(b);
    // b pretends to be the host and accepts a.
    EventPacket forged;
    const uint8_t accept[] = {9, 1, 'x', 0};
    forged.addData(NetStation::kAnswerId, accept, sizeof accept);
    ASSERT_EQ(b.gate.sendAll(forged.bytes(), forged.size()), 0);
    ByteBuffer relayed;  // once the host has it, it has also passed it on to a
    ASSERT_TRUE(nettest::until(
        [] {}, [&] { return host.gate.receive(&relayed) == 0 && relayed.kind == ByteBuffer::kMessage; }));
    // Then the host sends a record too long for the handshake's buffer.
    EventPacket huge;
    std::vector<uint8_t> bytes(NetStation::kRecordBufferSize + 1, 1);
    huge.addData(NetStation::kAnswerId, bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(host.gate.sendAll(huge.bytes(), huge.size()), 0);
    ASSERT_TRUE(nettest::until([&] { a.station.joinSession("driver a", a.hostText); },
                               [&] { return !warnings.empty(); }));
    EXPECT_EQ(a.station.state, NetStation::kNotPlaced);
    EXPECT_EQ(warnings, std::vector<std::string>{"Handshake record too long, skipped"});

    ASSERT_TRUE(announce(a, "driver a"));
    EXPECT_EQ(a.station.state, NetStation::kAccepted);
    EXPECT_EQ(a.station.localStationIndex, 1);
    EXPECT_STREQ(a.hostText, "the host");
}

TEST_F(HandshakeTest, HostingRetriesEveryFiveSecondsAndClosingWaitsOnlyWhenOn) {
    // A port held by another session: the first attempt cannot open.
    NetGate holder;
    NetStation holding(holder);
    holding.openSession("qvtest", "127.0.0.1");
    holder.setPort(0);
    holding.connectionIndex = nettest::tcpIndex(holder);
    nettest::advanceClock(NetStation::kHostRetryMs + 1);
    ASSERT_EQ(holding.hostSession(), 1);

    host.station.openSession("qvtest", "127.0.0.1");
    host.gate.setPort(holder.hostPort());
    host.station.connectionIndex = nettest::tcpIndex(host.gate);
    nettest::advanceClock(NetStation::kHostRetryMs + 1);
    EXPECT_EQ(host.station.hostSession(), 0);
    const double attempted = gameTime();
    holding.closeSession();
    // Within the 5 s nothing is tried: still in progress.
    nettest::advanceClock(attempted + NetStation::kHostRetryMs - 100 - gameTime());
    EXPECT_EQ(host.station.hostSession(), 1);
    EXPECT_EQ(host.station.connected, 0);
    nettest::advanceClock(200);
    EXPECT_EQ(host.station.hostSession(), 1);
    EXPECT_EQ(host.station.connected, 1);
    EXPECT_EQ(host.station.state, NetStation::kHosting);
    EXPECT_EQ(host.station.hostSession(), 0);  // placed already

    // Nothing is on its way to another station: closing does not wait.
    double before = gameTime();
    host.station.closeSession();
    EXPECT_NEAR(gameTime() - before, 0.0, 1.0);
    EXPECT_FALSE(host.station.networkOn());
    EXPECT_EQ(host.station.state, NetStation::kNotPlaced);
    before = gameTime();
    host.station.closeSession();
    EXPECT_NEAR(gameTime() - before, 0.0, 1.0);
    EXPECT_EQ(host.station.hostSession(), 0);  // the network is off
}

TEST_F(HandshakeTest, ClosingWaitsForWhatIsOnItsWayAtMostASecond) {
    hostUp();
    connect(a);
    ASSERT_TRUE(announce(a, "driver a"));
    // Everything the handshake sent has been acknowledged by now.
    ASSERT_TRUE(nettest::until(
        [&] {
            host.gate.serve();
            a.gate.serve();
        },
        [&] { return host.gate.awaitDelivery(0) && a.gate.awaitDelivery(0); }));

    // The guest's last message, acknowledged by a host that serves: the
    // close ends as soon as it is.
    EventPacket last;
    last.addData(NetStation::kRequestId, "bye", 4);
    ASSERT_EQ(a.gate.sendAll(last.bytes(), last.size()), 0);
    EXPECT_FALSE(a.gate.awaitDelivery(0));
    ASSERT_TRUE(nettest::until([&] { host.gate.serve(); }, [&] { return a.gate.awaitDelivery(1); }));

    // The host's message to a guest that no longer serves: the close waits
    // its whole bound, no longer.
    ASSERT_EQ(host.gate.sendAll(last.bytes(), last.size()), 0);
    const double before = gameTime();
    host.station.closeSession();
    EXPECT_NEAR(gameTime() - before, NetStation::kCloseWaitMs, 2.0);
    EXPECT_FALSE(host.station.networkOn());
}

TEST_F(HandshakeTest, AStationThatGaveUpTriesAgainAtOnceInANewSession) {
    // Nothing listens on the port yet: the first attempt finds no host.
    NetGate probe;
    NetStation probing(probe);
    probing.openSession("qvtest", "127.0.0.1");
    probe.setPort(0);
    probing.connectionIndex = nettest::tcpIndex(probe);
    ASSERT_EQ(probing.hostSession(), 1);
    const uint16_t port = probe.hostPort();
    probing.closeSession();

    a.station.openSession("qvtest", "127.0.0.1");
    a.gate.setPort(port);
    a.gate.setTimeout(200);
    a.station.connectionIndex = nettest::tcpIndex(a.gate);
    a.station.joinSession("guest", a.hostText);
    ASSERT_TRUE(nettest::until([&] { a.station.joinSession("guest", a.hostText); },
                               [&] { return !a.gate.connecting(); }));
    EXPECT_EQ(a.station.connected, 0);
    a.station.closeSession();

    // A second later the host is there and the station opens anew: it
    // connects at once, not ten seconds after its last attempt.
    host.station.openSession("qvtest", "127.0.0.1");
    host.gate.setPort(port);
    host.station.connectionIndex = nettest::tcpIndex(host.gate);
    ASSERT_EQ(host.station.hostSession(), 1);
    ASSERT_EQ(host.station.state, NetStation::kHosting);
    a.station.openSession("qvtest", "127.0.0.1");
    a.gate.setTimeout(2000);
    testkit::Served serving(host.gate);
    a.station.joinSession("guest", a.hostText);
    EXPECT_TRUE(a.gate.connecting());
    ASSERT_TRUE(nettest::until([&] { a.station.joinSession("guest", a.hostText); },
                               [&] { return !a.gate.connecting(); }));
    EXPECT_EQ(a.station.connected, 1);
}

TEST_F(HandshakeTest, KindNamesAreCutToSevenCharacters) {
    const platform::NetGuid untouched = a.gate.application();
    a.station.openSession("qvtestlong", nullptr);
    EXPECT_TRUE(a.station.networkOn());
    EXPECT_EQ(std::memcmp(a.gate.application().data(), "qvtestl", 7), 0);
    EXPECT_TRUE(std::equal(untouched.begin() + 7, untouched.end(), a.gate.application().begin() + 7));
    // Opening again changes nothing while the network is on.
    a.station.localStationIndex = 3;
    a.station.openSession("other", nullptr);
    EXPECT_EQ(a.station.localStationIndex, 3);
}

}  // namespace
