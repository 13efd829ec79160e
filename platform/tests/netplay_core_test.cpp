// The session's logic without a network: a host core driven by hand over
// recording links, with the clock given by the test. Budgets, backlogs,
// deadlines and the share of players each station may hold.
#include "platform/netplay_core.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace platform;

namespace {

const NetGuid kApp = {'c', 'o', 'r', 'e', 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

struct RecordingLinks : NetLinks {
    struct Sent {
        uint32_t link;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    std::vector<uint32_t> dropped;  // ended at once
    std::vector<uint32_t> ended;    // ended after their last message
    std::set<uint32_t> full;
    void send(uint32_t link, std::span<const uint8_t> bytes, bool) override {
        sent.push_back({link, {bytes.begin(), bytes.end()}});
    }
    void disconnect(uint32_t link, bool immediately) override {
        (immediately ? dropped : ended).push_back(link);
    }
    bool busy(uint32_t link) const override { return full.count(link) > 0; }
    size_t sentTo(uint32_t link, uint8_t kind) const {
        size_t n = 0;
        for (const Sent& s : sent) n += s.link == link && !s.bytes.empty() && s.bytes[0] == kind;
        return n;
    }
};

std::vector<uint8_t> hello(bool query = false) {
    ByteWriter w;
    w.u8(kNetHello);
    w.bytes(kApp.data(), kApp.size());
    w.u8(query ? 1 : 0);
    return w.data();
}

std::vector<uint8_t> createPlayer(uint32_t token) {
    ByteWriter w;
    w.u8(kNetCreateReq);
    w.u32(token);
    w.u8(0);
    w.u8(0);
    return w.data();
}

std::vector<uint8_t> data(uint32_t from, uint32_t to, uint8_t value) {
    ByteWriter w;
    w.u8(kNetData);
    w.u32(from);
    w.u32(to);
    w.u8(value);
    return w.data();
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetSessionInfo info;
        info.application = kApp;
        info.maxPlayers = 4;
        core.startHosting(info);
        hostPlayer = core.addEntry(0, false, "", 0);
    }
    // A station that connects, joins and makes its player at `now`.
    uint32_t joinStation(uint32_t link, uint32_t now = 0) {
        core.linkConnected(link, now);
        core.linkReceived(link, hello(), true, now);
        core.linkReceived(link, createPlayer(7), true, now);
        for (auto& [id, e] : core.roster)
            if (e.station == link && !e.group) return id;
        return 0;
    }
    size_t inboxCount(NetMessage::Kind kind) const {
        size_t n = 0;
        for (const NetMessage& m : core.inbox) n += m.kind == kind;
        return n;
    }
    const NetMessage* refusal(int reason) const {
        for (const NetMessage& m : core.inbox)
            if (m.kind == NetMessage::Kind::Refused && m.reason == reason) return &m;
        return nullptr;
    }

    RecordingLinks links;
    NetSessionCore core{links};
    uint32_t hostPlayer = 0;
};

TEST_F(CoreTest, AStationHoldsOnlyItsShareOfThePlayers) {
    uint32_t a = joinStation(1);
    ASSERT_NE(a, 0u);
    // A second player of the same station is refused with id 0.
    core.linkReceived(1, createPlayer(8), true, 0);
    EXPECT_EQ(core.playersOf(1), 1);
    EXPECT_EQ(core.playerCount(), 2);
    EXPECT_EQ(links.sentTo(1, kNetCreated), 2u);  // its own player, then the refusal

    // Stations without players take places too: with the host and two
    // stations joined, one place is left.
    core.linkConnected(2, 0);
    core.linkReceived(2, hello(), true, 0);
    core.linkConnected(3, 0);
    core.linkReceived(3, hello(), true, 0);
    core.linkConnected(4, 0);
    core.linkReceived(4, hello(), true, 0);
    EXPECT_EQ(core.stations, (std::set<uint32_t>{1, 2, 3}));
    EXPECT_EQ(links.ended, std::vector<uint32_t>{4});

    EXPECT_EQ(links.sentTo(4, kNetWelcome), 1u);
    EXPECT_EQ(links.sent.back().bytes[1], kNetWelcomeFull);
}

TEST_F(CoreTest, IdleConnectionsAreDroppedAtTheirDeadline) {
    NetLimits limits;
    limits.helloDeadlineMs = 500;
    core.setLimits(limits);
    uint32_t a = joinStation(1, 0);
    core.linkConnected(2, 100);  // never says hello
    core.linkConnected(3, 100);  // joins, never makes a player
    core.linkReceived(3, hello(), true, 100);
    core.tick(599);
    EXPECT_TRUE(links.dropped.empty());
    core.tick(600);
    EXPECT_EQ(links.dropped, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(core.stations, std::set<uint32_t>{1});
    // The honest station stays, and whatever a dropped link still sends is
    // ignored.
    core.tick(5000);
    EXPECT_EQ(links.dropped.size(), 2u);
    core.linkReceived(2, hello(), true, 5000);
    EXPECT_EQ(links.sentTo(2, kNetWelcome), 0u);
    EXPECT_TRUE(core.roster.count(a));
}

TEST_F(CoreTest, AFloodIsHeldToTheBudgetInOrderAndTheRestDropped) {
    NetLimits limits;
    limits.messagesPerSecond = 100;
    limits.burstMessages = 10;
    limits.backlogMessages = 50;
    core.setLimits(limits);
    uint32_t a = joinStation(1);
    uint32_t b = joinStation(2);
    core.inbox.clear();
    size_t relayed = links.sentTo(2, kNetData);

    // 200 guaranteed messages at once: the burst that is left passes, 50
    // wait, the rest are dropped.
    for (int i = 0; i < 200; ++i)
        core.linkReceived(1, data(a, kNetAllPlayers, static_cast<uint8_t>(i)), true, 0);
    size_t first = inboxCount(NetMessage::Kind::Data);
    EXPECT_EQ(first, 8u);  // two of the burst went to the hello and the player
    EXPECT_EQ(links.sentTo(2, kNetData) - relayed, first);
    core.tick(0);
    const NetMessage* flood = refusal(kNetRefusedFlood);
    ASSERT_NE(flood, nullptr);
    EXPECT_EQ(flood->count, 200 - 8 - 50);
    EXPECT_EQ(flood->station, 1u);

    // Another station is not held back by the flood.
    core.linkReceived(2, data(b, hostPlayer, 99), true, 0);
    EXPECT_EQ(core.inbox.back().kind, NetMessage::Kind::Data);
    EXPECT_EQ(core.inbox.back().data, std::vector<uint8_t>{99});

    // The backlog drains as the budget refills, in the order it came.
    core.inbox.clear();
    core.tick(100);  // ten more
    core.tick(1000);
    std::vector<uint8_t> order;
    for (const NetMessage& m : core.inbox)
        if (m.kind == NetMessage::Kind::Data) order.push_back(m.data[0]);
    ASSERT_EQ(order.size(), 20u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], 8 + i);
    for (int t = 2000; t <= 6000; t += 1000) core.tick(static_cast<uint32_t>(t));
    EXPECT_EQ(links.sentTo(2, kNetData) - relayed, 8u + 50u);
}

TEST_F(CoreTest, MessagesThatMayBeLostAreDroppedBeyondTheBudget) {
    NetLimits limits;
    limits.burstMessages = 4;
    core.setLimits(limits);
    uint32_t a = joinStation(1);
    core.inbox.clear();
    for (int i = 0; i < 10; ++i) core.linkReceived(1, data(a, hostPlayer, 1), false, 0);
    EXPECT_EQ(inboxCount(NetMessage::Kind::Data), 2u);
    core.tick(0);
    ASSERT_NE(refusal(kNetRefusedFlood), nullptr);
    EXPECT_EQ(refusal(kNetRefusedFlood)->count, 8);
}

TEST_F(CoreTest, ABusyStationIsSentNoRelays) {
    uint32_t a = joinStation(1);
    uint32_t b = joinStation(2);
    joinStation(3);
    links.full.insert(2);
    size_t to2 = links.sentTo(2, kNetData), to3 = links.sentTo(3, kNetData);
    core.linkReceived(1, data(a, kNetAllPlayers, 5), true, 0);
    EXPECT_EQ(links.sentTo(2, kNetData), to2);
    EXPECT_EQ(links.sentTo(3, kNetData), to3 + 1);
    // The host's own sends are busy only when every receiver is.
    EXPECT_TRUE(core.receiversBusy(hostPlayer, b));
    EXPECT_FALSE(core.receiversBusy(hostPlayer, kNetAllPlayers));
    links.full.insert({1, 3});
    EXPECT_TRUE(core.receiversBusy(hostPlayer, kNetAllPlayers));
    EXPECT_FALSE(core.receiversBusy(a, kNetAllPlayers + 0x7777));
}

TEST_F(CoreTest, AStationLeavingTakesItsPlayersAlong) {
    uint32_t a = joinStation(1);
    core.linkLost(1);
    EXPECT_FALSE(core.roster.count(a));
    EXPECT_TRUE(core.stations.empty());
    // A station's messages after it left change nothing.
    core.linkReceived(1, createPlayer(1), true, 0);
    EXPECT_EQ(core.playerCount(), 1);
}

}  // namespace
