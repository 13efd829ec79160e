// Sessions over the loopback interface: hosting, finding and joining,
// players and groups, relayed sends, departures and hostile stations.
#include "platform/netplay.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "testkit/served.h"

using namespace platform;

namespace netplay_test {

const NetGuid kApp = {'t', 'e', 's', 't', 'a', 'p', 'p', 0, 1, 2, 3, 4, 5, 6, 7, 8};

NetAddress loopback(uint16_t port) {
    NetAddress a;
    a.provider = kNetProviderTcpIp;
    a.inet = "127.0.0.1:" + std::to_string(port);
    return a;
}

struct Station {
    NetSession session;
    uint32_t player = 0;
    std::vector<NetMessage> got;
};

// Serves every station until `done` holds or two seconds pass.
bool serveUntil(std::initializer_list<Station*> stations, const std::function<bool()>& done) {
    return testkit::pollUntil(
        [&] {
            for (Station* s : stations) {
                NetMessage m;
                while (s->session.receive(&m) == NetResult::Ok) s->got.push_back(std::move(m));
            }
        },
        done, std::chrono::seconds(2));
}

size_t count(const Station& s, NetMessage::Kind kind) {
    size_t n = 0;
    for (const NetMessage& m : s.got) n += m.kind == kind;
    return n;
}

const NetMessage* find(const Station& s, NetMessage::Kind kind, uint32_t subject = 0) {
    for (const NetMessage& m : s.got)
        if (m.kind == kind && (subject == 0 || m.subject == subject)) return &m;
    return nullptr;
}

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

class NetplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetSessionInfo info;
        info.application = kApp;
        info.name = "qvgroup";
        info.maxPlayers = 8;
        host.session.setTimeout(2000);
        ASSERT_EQ(host.session.host(loopback(0), info), NetResult::Ok);
        ASSERT_NE(host.session.port(), 0);
        ASSERT_EQ(host.session.createPlayer(&host.player), NetResult::Ok);
    }
    void joinGuest(Station& g) {
        g.session.setTimeout(2000);
        testkit::Served serving(host.session);
        ASSERT_EQ(g.session.join(loopback(host.session.port()), kApp), NetResult::Ok);
        ASSERT_EQ(g.session.createPlayer(&g.player), NetResult::Ok);
    }
    Station host;
};

TEST(NetplayProviders, ListedProvidersAndUnsupportedOnes) {
    std::vector<std::string> names;
    for (const NetProvider& p : netProviders()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"IPX", "TCP/IP", "Modem", "Serial Port"}));
    EXPECT_EQ(netAddressParts(kNetProviderTcpIp), std::vector<NetAddressPart>{NetAddressPart::Inet});
    EXPECT_EQ(netAddressParts(kNetProviderModem).size(), 2u);

    for (const NetGuid& provider : {kNetProviderIpx, kNetProviderModem, kNetProviderSerial}) {
        NetSession s;
        NetAddress a = loopback(0);
        a.provider = provider;
        NetSessionInfo info;
        info.maxPlayers = 8;
        EXPECT_EQ(s.host(a, info), NetResult::Unsupported);
        EXPECT_EQ(s.join(a, kApp), NetResult::Unsupported);
        EXPECT_FALSE(s.isOpen());
    }
}

TEST(NetplayJoin, NothingToFind) {
    NetSession s;
    s.setTimeout(150);
    NetAddress a = loopback(0);
    a.inet = "";  // never a broadcast: no address, no session
    EXPECT_EQ(s.join(a, kApp), NetResult::NoSession);
    a.inet = "127.0.0.1:x1";
    EXPECT_EQ(s.join(a, kApp), NetResult::InvalidParams);

    // A port where nobody hosts: the attempt times out cleanly.
    NetSession holder;
    NetSessionInfo info;
    info.maxPlayers = 1;
    ASSERT_EQ(holder.host(loopback(0), info), NetResult::Ok);
    uint16_t port = holder.port();
    holder.close();
    EXPECT_EQ(s.join(loopback(port), kApp), NetResult::NoSession);
    EXPECT_FALSE(s.isOpen());
    uint32_t id = 1;
    EXPECT_EQ(s.createPlayer(&id), NetResult::NotConnected);
    EXPECT_EQ(id, 0u);
}

TEST_F(NetplayTest, FindSessionAndRefuseOtherApplications) {
    NetSession probe;
    probe.setTimeout(2000);
    NetSessionInfo info;
    {
        testkit::Served serving(host.session);
        ASSERT_EQ(probe.findSession(loopback(host.session.port()), kApp, &info), NetResult::Ok);
        NetGuid other = kApp;
        other[0] ^= 1;
        EXPECT_EQ(probe.join(loopback(host.session.port()), other), NetResult::NoSession);
    }
    EXPECT_EQ(info.name, "qvgroup");
    EXPECT_EQ(info.maxPlayers, 8);
    EXPECT_EQ(info.players, 1);
    EXPECT_FALSE(probe.isOpen());
}

TEST_F(NetplayTest, ThreeStationsPlayersGroupsAndRelay) {
    Station a, b;
    joinGuest(a);
    joinGuest(b);
    EXPECT_NE(a.player, b.player);
    EXPECT_NE(a.player, host.player);
    // Everyone learns of the players created after it joined.
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] {
        return find(host, NetMessage::Kind::PlayerCreated, a.player) &&
               find(host, NetMessage::Kind::PlayerCreated, b.player) &&
               find(a, NetMessage::Kind::PlayerCreated, b.player);
    }));
    EXPECT_EQ(host.session.players(true), (std::vector<uint32_t>{a.player, b.player}));
    EXPECT_EQ(b.session.players(true), (std::vector<uint32_t>{host.player, a.player}));

    // A guest's message to one guest goes through the host.
    std::vector<uint8_t> hello = bytesOf("hello b");
    ASSERT_EQ(a.session.send(a.player, b.player, hello.data(), hello.size(), true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] { return find(b, NetMessage::Kind::Data); }));
    const NetMessage* m = find(b, NetMessage::Kind::Data);
    EXPECT_EQ(m->from, a.player);
    EXPECT_EQ(m->to, b.player);
    EXPECT_EQ(m->data, hello);
    EXPECT_EQ(count(host, NetMessage::Kind::Data), 0u);

    // To all: every player but the sender.
    for (Station* s : {&host, &a, &b}) s->got.clear();
    std::vector<uint8_t> all = bytesOf("to all");
    ASSERT_EQ(b.session.send(b.player, kNetAllPlayers, all.data(), all.size(), true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] {
        return count(host, NetMessage::Kind::Data) == 1 && count(a, NetMessage::Kind::Data) == 1;
    }));
    EXPECT_EQ(count(b, NetMessage::Kind::Data), 0u);

    // A group made by a guest, with members added by two stations.
    uint32_t group = 0;
    {
        testkit::Served serving(host.session);
        ASSERT_EQ(a.session.createGroup("qvgroup", &group), NetResult::Ok);
    }
    EXPECT_EQ(a.session.findGroup("qvgroup"), group);
    ASSERT_EQ(a.session.addPlayerToGroup(group, a.player), NetResult::Ok);
    // A message behind the request on the same link: once it is in, so is a.
    ASSERT_EQ(a.session.send(a.player, host.player, "+", 1, true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] { return count(host, NetMessage::Kind::Data) == 2; }));
    ASSERT_EQ(host.session.addPlayerToGroup(group, host.player), NetResult::Ok);
    for (Station* s : {&host, &a, &b}) s->got.clear();
    std::vector<uint8_t> toGroup = bytesOf("group");
    ASSERT_EQ(b.session.send(b.player, group, toGroup.data(), toGroup.size(), true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] {
        return count(host, NetMessage::Kind::Data) == 1 && count(a, NetMessage::Kind::Data) == 1;
    }));
    EXPECT_EQ(count(b, NetMessage::Kind::Data), 0u);

    // Guaranteed messages keep their order through the relay.
    a.got.clear();
    for (uint8_t i = 0; i < 50; ++i)
        ASSERT_EQ(b.session.send(b.player, a.player, &i, 1, true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] { return count(a, NetMessage::Kind::Data) == 50; }));
    for (uint8_t i = 0; i < 50; ++i) EXPECT_EQ(a.got[i].data, std::vector<uint8_t>{i});

    // Nobody sends as another player or to one that does not exist.
    EXPECT_EQ(a.session.send(b.player, host.player, "x", 1, true), NetResult::InvalidPlayer);
    EXPECT_EQ(a.session.send(a.player, 0x7777777, "x", 1, true), NetResult::InvalidPlayer);

    // A guest leaves: the others see its player go.
    for (Station* s : {&host, &a, &b}) s->got.clear();
    b.session.close();
    ASSERT_TRUE(serveUntil({&host, &a}, [&] {
        return find(host, NetMessage::Kind::PlayerDestroyed, b.player) &&
               find(a, NetMessage::Kind::PlayerDestroyed, b.player);
    }));
    EXPECT_EQ(a.session.send(a.player, b.player, "x", 1, true), NetResult::InvalidPlayer);

    // The host leaves: the guest loses every other player and the session.
    host.session.close();
    ASSERT_TRUE(serveUntil({&a}, [&] { return !a.session.isOpen(); }));
    EXPECT_TRUE(find(a, NetMessage::Kind::PlayerDestroyed, host.player));
    EXPECT_EQ(a.session.send(a.player, kNetAllPlayers, "x", 1, true), NetResult::NotConnected);
}

TEST_F(NetplayTest, EveryStationKnowsWhichPlayersAreTheHosts) {
    Station a, b;
    joinGuest(a);
    joinGuest(b);
    // One host player known from the welcome, one created after the guests joined.
    uint32_t later = 0;
    ASSERT_EQ(host.session.createPlayer(&later), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] {
        return find(a, NetMessage::Kind::PlayerCreated, later) &&
               find(a, NetMessage::Kind::PlayerCreated, b.player);
    }));
    for (Station* s : {&host, &a, &b}) {
        EXPECT_TRUE(s->session.isHostPlayer(host.player));
        EXPECT_TRUE(s->session.isHostPlayer(later));
        EXPECT_FALSE(s->session.isHostPlayer(a.player));
        EXPECT_FALSE(s->session.isHostPlayer(b.player));
        EXPECT_FALSE(s->session.isHostPlayer(0x7777777));
    }
}

TEST_F(NetplayTest, DestroyedPlayerIdsAreNotReused) {
    Station a;
    joinGuest(a);
    uint32_t first = a.player;
    ASSERT_EQ(a.session.destroyPlayer(first), NetResult::Ok);
    ASSERT_TRUE(
        serveUntil({&host, &a}, [&] { return find(host, NetMessage::Kind::PlayerDestroyed, first); }));
    {
        testkit::Served serving(host.session);
        ASSERT_EQ(a.session.createPlayer(&a.player), NetResult::Ok);
    }
    EXPECT_NE(a.player, first);
    EXPECT_EQ(a.session.destroyPlayer(host.player), NetResult::InvalidPlayer);
}

TEST(NetplayFull, PlayersBeyondTheLimitAreRefused) {
    Station host, a, late;
    NetSessionInfo info;
    info.application = kApp;
    info.maxPlayers = 2;
    ASSERT_EQ(host.session.host(loopback(0), info), NetResult::Ok);
    ASSERT_EQ(host.session.createPlayer(&host.player), NetResult::Ok);
    a.session.setTimeout(2000);
    late.session.setTimeout(2000);
    testkit::Served serving(host.session);
    ASSERT_EQ(a.session.join(loopback(host.session.port()), kApp), NetResult::Ok);
    ASSERT_EQ(a.session.createPlayer(&a.player), NetResult::Ok);
    uint32_t extra = 0;
    EXPECT_EQ(a.session.createPlayer(&extra), NetResult::SessionFull);
    EXPECT_EQ(late.session.join(loopback(host.session.port()), kApp), NetResult::NoSession);
}

// A station that speaks the session's bytes directly, as a hostile one
// would: it connects, sends what it likes and keeps what the host answers.
struct RawStation {
    ENetHost* raw = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool disconnected = false;
    std::vector<std::vector<uint8_t>> got;

    explicit RawStation(uint16_t port) {
        raw = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress where{};
        enet_address_set_host(&where, "127.0.0.1");
        where.port = port;
        if (raw) peer = enet_host_connect(raw, &where, 2, 0);
    }
    ~RawStation() {
        if (peer && !disconnected) enet_peer_disconnect_now(peer, 0);
        if (raw) enet_host_destroy(raw);
    }
    void serve(uint32_t waitMs = 0) {
        ENetEvent ev;
        for (int got = enet_host_service(raw, &ev, waitMs); got > 0; got = enet_host_service(raw, &ev, 0)) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                this->got.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
            }
            connected = connected || ev.type == ENET_EVENT_TYPE_CONNECT;
            disconnected = disconnected || ev.type == ENET_EVENT_TYPE_DISCONNECT;
        }
    }
    bool connect(NetSession& host) {
        for (int i = 0; i < 200 && !connected; ++i) {
            host.serve(1);
            serve(5);
        }
        return connected;
    }
    void send(const ByteWriter& w, bool reliable = true) {
        const uint32_t flags = reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        enet_peer_send(peer, reliable ? 0 : 1, enet_packet_create(w.data().data(), w.size(), flags));
        enet_host_flush(raw);
    }
    void sendHello() {
        ByteWriter hello;
        hello.u8(1);
        hello.bytes(kApp.data(), kApp.size());
        hello.u8(0);
        send(hello);
    }
    void askForPlayer(uint32_t token) {
        ByteWriter create;
        create.u8(3);
        create.u32(token);
        create.u8(0);
        create.u8(0);
        send(create);
    }
    // The player id the host gave for `token` (0: none yet, or refused).
    uint32_t playerFor(uint32_t token) const {
        for (const auto& m : got) {
            ByteReader r(m);
            if (r.u8() != 3 + 1) continue;
            uint32_t id = r.u32();
            r.u8();
            if (r.u32() == token && r.ok()) return id;
        }
        return 0;
    }
    bool answered(uint32_t token) const {
        for (const auto& m : got) {
            ByteReader r(m);
            if (r.u8() != 4) continue;
            r.u32();
            r.u8();
            if (r.u32() == token && r.ok()) return true;
        }
        return false;
    }
};

class NetplayRawTest : public NetplayTest {
protected:
    void SetUp() override {
        ASSERT_EQ(enet_initialize(), 0);
        NetplayTest::SetUp();
    }
    void TearDown() override { enet_deinitialize(); }
};

// A station that speaks the session's framing badly, or claims players it
// does not own, has its messages dropped; the session goes on.
TEST_F(NetplayRawTest, HostileStationIsRefusedAndOthersPlayOn) {
    Station a;
    joinGuest(a);

    RawStation attacker(host.session.port());
    ASSERT_TRUE(attacker.connect(host.session));
    auto rawSend = [&](const ByteWriter& w) { attacker.send(w); };
    auto serveRaw = [&](uint32_t waitMs) { attacker.serve(waitMs); };
    ByteWriter early;  // data before joining
    early.u8(8);
    early.u32(a.player);
    early.u32(host.player);
    rawSend(early);
    ByteWriter hello;
    hello.u8(1);
    hello.bytes(kApp.data(), kApp.size());
    hello.u8(0);
    rawSend(hello);
    ByteWriter shortData;  // kind byte and half a field
    shortData.u8(8);
    shortData.u16(1);
    rawSend(shortData);
    ByteWriter spoof;  // a data message in another station's name
    spoof.u8(8);
    spoof.u32(a.player);
    spoof.u32(host.player);
    spoof.text("forged");
    rawSend(spoof);
    ByteWriter unknown;
    unknown.u8(200);
    rawSend(unknown);
    ByteWriter badCreate;  // a name longer than the bytes sent
    badCreate.u8(3);
    badCreate.u32(1);
    badCreate.u8(0);
    badCreate.u8(40);
    rawSend(badCreate);

    uint32_t hostGroup = 0;
    ASSERT_EQ(host.session.createGroup("qvgroup", &hostGroup), NetResult::Ok);
    ByteWriter foreignJoin;  // another station's player put into a group
    foreignJoin.u8(7);
    foreignJoin.u32(hostGroup);
    foreignJoin.u32(a.player);
    rawSend(foreignJoin);
    // More groups than one station may have: the last ones are refused.
    for (int i = 0; i <= kNetMaxGroupsPerStation; ++i) {
        ByteWriter createGroup;
        createGroup.u8(3);
        createGroup.u32(100 + i);
        createGroup.u8(1);
        std::string name = "g" + std::to_string(i);
        createGroup.u8(static_cast<uint8_t>(name.size()));
        createGroup.text(name);
        rawSend(createGroup);
    }

    ASSERT_TRUE(serveUntil({&host, &a}, [&] {
        serveRaw(0);
        return count(host, NetMessage::Kind::Refused) == 6 &&
               host.session.findGroup("g" + std::to_string(kNetMaxGroupsPerStation - 1)) != 0;
    }));
    EXPECT_EQ(host.session.findGroup("g" + std::to_string(kNetMaxGroupsPerStation)), 0u);
    EXPECT_EQ(count(host, NetMessage::Kind::Data), 0u);
    size_t playersCreated = 0;
    for (const NetMessage& m : a.got) playersCreated += m.kind == NetMessage::Kind::PlayerCreated && !m.group;
    EXPECT_EQ(playersCreated, 0u);

    // The honest guest still reaches the host.
    ASSERT_EQ(a.session.send(a.player, host.player, "ok", 2, true), NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host, &a}, [&] { return count(host, NetMessage::Kind::Data) == 1; }));
    EXPECT_EQ(find(host, NetMessage::Kind::Data)->from, a.player);
}

// Stations that connect and never say hello, or join and never make a
// player, are dropped at the deadline; a station gets one player however
// often it asks; a flood of guaranteed messages and junk is held to the
// station's budget and backlog while an honest guest joins and every one
// of its messages arrives.
TEST_F(NetplayRawTest, IdleStationsAndFloodsDoNotShutHonestOnesOut) {
    host.session.close();
    NetLimits limits;
    limits.helloDeadlineMs = 300;
    limits.messagesPerSecond = 1;
    limits.burstMessages = 100;
    limits.backlogMessages = 100;
    host.session.setLimits(limits);
    NetSessionInfo info;
    info.application = kApp;
    info.maxPlayers = 4;
    ASSERT_EQ(host.session.host(loopback(0), info), NetResult::Ok);
    ASSERT_EQ(host.session.createPlayer(&host.player), NetResult::Ok);

    RawStation silent(host.session.port()), quiet(host.session.port()), flooder(host.session.port());
    for (RawStation* r : {&silent, &quiet, &flooder}) ASSERT_TRUE(r->connect(host.session));
    quiet.sendHello();
    flooder.sendHello();
    for (uint32_t token : {1u, 2u, 3u}) flooder.askForPlayer(token);
    ASSERT_TRUE(serveUntil({&host}, [&] {
        flooder.serve();
        return flooder.answered(3);
    }));
    uint32_t attacker = flooder.playerFor(1);
    ASSERT_NE(attacker, 0u);
    EXPECT_EQ(flooder.playerFor(2), 0u);
    EXPECT_EQ(flooder.playerFor(3), 0u);

    // The flood: guaranteed data to everyone, junk, and data that may be lost.
    constexpr int kFlood = 3000;
    for (int i = 0; i < kFlood; ++i) {
        ByteWriter w;
        w.u8(8);
        w.u32(attacker);
        w.u32(kNetAllPlayers);
        w.u32(static_cast<uint32_t>(i));
        flooder.send(w, i % 3 != 2);
        if (i % 10 == 0) {
            ByteWriter junk;
            junk.u8(200);
            flooder.send(junk);
        }
        if (i % 500 == 0) flooder.serve();
    }

    Station honest;
    joinGuest(honest);
    for (uint8_t i = 0; i < 50; ++i)
        ASSERT_EQ(honest.session.send(honest.player, host.player, &i, 1, true), NetResult::Ok);
    auto fromHonest = [&] {
        size_t n = 0;
        for (const NetMessage& m : host.got) n += m.kind == NetMessage::Kind::Data && m.from == honest.player;
        return n;
    };
    auto refused = [&](int reason) {
        int n = 0;
        for (const NetMessage& m : host.got)
            if (m.kind == NetMessage::Kind::Refused && m.reason == reason) n += m.count;
        return n;
    };
    ASSERT_TRUE(serveUntil({&host, &honest}, [&] {
        for (RawStation* r : {&silent, &quiet, &flooder}) r->serve();
        return fromHonest() == 50 && silent.disconnected && quiet.disconnected &&
               refused(kNetRefusedFlood) > 0;
    }));
    EXPECT_FALSE(flooder.disconnected);

    size_t fromAttacker = 0;
    for (const NetMessage& m : host.got)
        fromAttacker += m.kind == NetMessage::Kind::Data && m.from == attacker;
    // What passed is the burst, the backlog and a message a second at most.
    EXPECT_LE(fromAttacker + refused(kNetRefusedMalformed),
              limits.burstMessages + limits.backlogMessages + 10u);
    // The honest guest's messages came in the order it sent them.
    uint8_t next = 0;
    for (const NetMessage& m : host.got) {
        if (m.kind == NetMessage::Kind::Data && m.from == honest.player) {
            EXPECT_EQ(m.data[0], next++);
        }
    }
}

}  // namespace netplay_test
