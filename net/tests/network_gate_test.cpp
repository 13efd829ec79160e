// Gates side by side in one process on the loopback interface: connections,
// hosting and joining, players coming and going, sends to all and to one,
// payloads either side of the packing threshold, and peers that send junk.
#include "net/network_gate.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "net/net_hooks.h"
#include "testkit/served.h"
#include "testkit/temp_dir.h"

namespace network_gate_test {

struct Warning {
    std::string text;
    long number;
};
std::vector<Warning> warnings;
void recordWarning(const char* text, long number) {
    warnings.push_back({text, number});
}

struct Report {
    int code;
    int severity;
    std::string message;
};
std::vector<Report> reports;
void recordReport(int code, int severity, const char*, const char*, int, const char* message, const char*,
                  const char*) {
    reports.push_back({code, severity, message});
}

int tcpIndex(NetGate& gate) {
    const char* const* names = gate.connectionNames();
    for (int i = 0; names[i]; ++i)
        if (std::string(names[i]) == "TCP/IP") return i;
    return -1;
}

struct Station {
    NetGate gate;
    int player = 0;
    std::vector<ByteBuffer> got;
};

bool serveUntil(std::initializer_list<Station*> stations, const std::function<bool()>& done) {
    return testkit::pollUntil(
        [&] {
            for (Station* s : stations) {
                ByteBuffer b;
                while (s->gate.receive(&b) == 0) s->got.push_back(b);
            }
        },
        done, std::chrono::seconds(3));
}

const ByteBuffer* find(const Station& s, int kind, int player) {
    for (const ByteBuffer& b : s.got)
        if (b.kind == kind && b.player == player) return &b;
    return nullptr;
}

class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        warnings.clear();
        reports.clear();
        net::setWarningHook(recordWarning);
        net::setReportHook(recordReport);
    }
    void TearDown() override {
        net::setWarningHook(nullptr);
        net::setReportHook(nullptr);
    }
    void hostOn(Station& host) {
        host.gate.init("gatetest");
        host.gate.setAddress("127.0.0.1");
        host.gate.setPort(0);
        ASSERT_EQ(host.gate.connect(tcpIndex(host.gate), 1, 8, "qvgroup"), 0);
        ASSERT_NE(host.gate.hostPort(), 0);
        host.gate.localPlayerId(&host.player);
        ASSERT_NE(host.player, 0);
    }
    int joinTo(Station& host, Station& guest, const char* kind = "gatetest") {
        guest.gate.init(kind);
        guest.gate.setTimeout(2000);
        guest.gate.setAddress("127.0.0.1");
        guest.gate.setPort(host.gate.hostPort());
        testkit::Served serving(host.gate);
        int r = guest.gate.connect(tcpIndex(guest.gate), 0, 8, "qvgroup");
        guest.gate.localPlayerId(&guest.player);
        return r;
    }
    // A station that speaks to the gate through the session layer itself,
    // as a hostile one can; `player` is the player it makes.
    void joinSession(Station& host, platform::NetSession& station, uint32_t* player) {
        station.setTimeout(2000);
        testkit::Served serving(host.gate);
        platform::NetAddress at{platform::kNetProviderTcpIp,
                                "127.0.0.1:" + std::to_string(host.gate.hostPort()), "", ""};
        ASSERT_EQ(station.join(at, host.gate.application()), platform::NetResult::Ok);
        ASSERT_EQ(station.createPlayer(player), platform::NetResult::Ok);
    }
};

TEST_F(GateTest, ConnectionsAddressesAndNames) {
    NetGate gate;
    platform::NetGuid before = gate.application();
    ASSERT_EQ(gate.init("nettest"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gate.application().data()), 7), "nettest");
    EXPECT_TRUE(std::equal(before.begin() + 7, before.end(), gate.application().begin() + 7));
    platform::NetGuid first = gate.application();
    EXPECT_EQ(gate.init("another"), 0);
    EXPECT_EQ(gate.application(), first);

    std::vector<std::string> names;
    for (const char* const* n = gate.connectionNames(); *n; ++n) names.push_back(*n);
    EXPECT_EQ(names, (std::vector<std::string>{"IPX", "TCP/IP", "Modem"}));
    GateConnection c;
    std::vector<std::string> providers;
    for (int r = gate.firstConnection(&c); r == 0; r = gate.nextConnection(&c)) {
        providers.push_back(providerName(c));
        EXPECT_EQ(c.size, static_cast<int>(c.data.size()));
    }
    EXPECT_EQ(providers, names);
    EXPECT_EQ(gate.nextConnection(&c), -1);
    EXPECT_EQ(gate.connect(gate.connectionCount(), 1, 8, "qvgroup"), -1);

    // Hosting over a provider that asks for a phone number and has none.
    platform::NetAddress address;
    gate.buildAddress(platform::kNetProviderModem, &address, true);
    EXPECT_EQ(address.phone, "1234567");
    gate.buildAddress(platform::kNetProviderModem, &address, false);
    EXPECT_EQ(address.phone, "");
    gate.setAddress(std::string(300, '9').c_str());
    gate.buildAddress(platform::kNetProviderModem, &address, true);
    EXPECT_EQ(address.phone.size(), 200u);
    gate.setAddress("10.1.2.3:4000");
    gate.buildAddress(platform::kNetProviderTcpIp, &address, false);
    EXPECT_EQ(address.inet, "10.1.2.3:4000");
    gate.setAddress("10.1.2.3");
    gate.setPort(1234);
    gate.buildAddress(platform::kNetProviderTcpIp, &address, false);
    EXPECT_EQ(address.inet, "10.1.2.3:1234");

    // Providers other than TCP/IP are listed but open nothing.
    EXPECT_EQ(gate.connect(0, 1, 8, "qvgroup"), 3);
    EXPECT_EQ(gate.connect(2, 0, 8, "qvgroup"), 3);
    EXPECT_EQ(gate.openSession(platform::kNetProviderSerial, 1, 8, "qvgroup"), 3);
    EXPECT_FALSE(gate.connected());
}

TEST_F(GateTest, ErrorNames) {
    EXPECT_STREQ(dpErrorName(0), "DP_OK");
    EXPECT_STREQ(dpErrorName(static_cast<int>(platform::NetResult::Busy)), "DPERR_BUSY");
    EXPECT_STREQ(dpErrorName(0x12ab00ef), "[0x12AB00EF]");
    EXPECT_STREQ(dpErrorName(-1), "[0xFFFFFFFF]");
}

TEST_F(GateTest, JoiningWhereNobodyHostsLeavesNothingOpen) {
    Station guest;
    guest.gate.init("gatetest");
    guest.gate.setTimeout(100);
    guest.gate.setAddress("127.0.0.1");
    platform::NetSession probe;  // a port that was free a moment ago
    platform::NetAddress a{platform::kNetProviderTcpIp, "127.0.0.1:0", "", ""};
    ASSERT_EQ(probe.host(a, platform::NetSessionInfo{{}, "", 1, 0}), platform::NetResult::Ok);
    guest.gate.setPort(probe.port());
    probe.close();
    EXPECT_EQ(guest.gate.connect(tcpIndex(guest.gate), 0, 8, "qvgroup"), 1);
    EXPECT_FALSE(guest.gate.connected());
    ByteBuffer b;
    EXPECT_EQ(guest.gate.receive(&b), -1);
    EXPECT_EQ(guest.gate.sendAll("x", 1), -1);
}

// Another program holds the port: the gate cannot host there and keeps
// the system's reason, which the game shows; a free port forgets it.
TEST_F(GateTest, HostingOnAPortAnotherProgramHoldsKeepsTheSystemsReason) {
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &n), 0);
    const uint16_t held = ntohs(a.sin_port);

    Station host;
    host.gate.init("gatetest");
    host.gate.setPort(held);
    EXPECT_EQ(host.gate.connect(tcpIndex(host.gate), 1, 8, "qvgroup"), 3);
    EXPECT_FALSE(host.gate.connected());
    EXPECT_EQ(host.gate.port(), held);
    EXPECT_EQ(host.gate.openFailure(), std::strerror(EADDRINUSE));
    ::close(holder);

    host.gate.setPort(0);
    EXPECT_EQ(host.gate.connect(tcpIndex(host.gate), 1, 8, "qvgroup"), 0);
    EXPECT_EQ(host.gate.openFailure(), "");
}

TEST_F(GateTest, ThreeGatesPlayersAndSends) {
    Station host, a, b;
    hostOn(host);
    ASSERT_EQ(joinTo(host, a), 0);
    ASSERT_EQ(joinTo(host, b), 0);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] {
        return find(host, ByteBuffer::kPlayerCreated, a.player) &&
               find(host, ByteBuffer::kPlayerCreated, b.player) &&
               find(a, ByteBuffer::kPlayerCreated, b.player);
    }));
    EXPECT_TRUE(find(host, ByteBuffer::kPlayerCreated, a.player)->data.empty());

    std::vector<int> listed;
    int id = 0;
    for (int r = host.gate.enumPlayers(&id); r == 0; r = host.gate.nextPlayer(&id)) listed.push_back(id);
    EXPECT_EQ(listed, (std::vector<int>{a.player, b.player}));
    EXPECT_EQ(host.gate.nextPlayer(&id), -1);
    EXPECT_EQ(id, 0);

    // Below and above the packing threshold, to all stations.
    std::string small = "small event packet";
    std::string large;
    for (int i = 0; i < 400; ++i) large += "record " + std::to_string(i % 7) + ";";
    for (Station* s : {&host, &a, &b}) s->got.clear();
    ASSERT_EQ(host.gate.sendAll(small.data(), static_cast<int>(small.size())), 0);
    ASSERT_EQ(host.gate.sendAll(large.data(), static_cast<int>(large.size())), 0);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] { return a.got.size() == 2 && b.got.size() == 2; }));
    for (Station* s : {&a, &b}) {
        EXPECT_EQ(s->got[0].kind, ByteBuffer::kMessage);
        EXPECT_EQ(s->got[0].player, host.player);
        EXPECT_EQ(std::string(s->got[0].data.begin(), s->got[0].data.end()), small);
        EXPECT_EQ(s->got[1].length, static_cast<int>(large.size()));
        EXPECT_EQ(std::string(s->got[1].data.begin(), s->got[1].data.end()), large);
    }

    // One guest to the other, through the host; the host sees nothing.
    for (Station* s : {&host, &a, &b}) s->got.clear();
    ASSERT_EQ(a.gate.sendTo(b.player, large.data(), static_cast<int>(large.size())), 0);
    ASSERT_TRUE(serveUntil({&host, &a, &b}, [&] { return b.got.size() == 1; }));
    EXPECT_EQ(b.got[0].player, a.player);
    EXPECT_EQ(std::string(b.got[0].data.begin(), b.got[0].data.end()), large);
    EXPECT_TRUE(host.got.empty());

    // A guest closes: the others learn its player is gone, and a send to it
    // fails without ending anyone's game.
    b.gate.close();
    ASSERT_TRUE(serveUntil({&host, &a}, [&] {
        return find(host, ByteBuffer::kPlayerDestroyed, b.player) &&
               find(a, ByteBuffer::kPlayerDestroyed, b.player);
    }));
    warnings.clear();
    EXPECT_EQ(a.gate.sendTo(b.player, "x", 1), -1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "Cannot send message");

    // The host closes: the guest hears that the host's player has gone. It
    // plays on alone: a message to all stations goes to nobody without a
    // warning; one to the host's player still fails and says so.
    host.gate.close();
    ASSERT_TRUE(serveUntil({&a}, [&] { return find(a, ByteBuffer::kPlayerDestroyed, host.player); }));
    warnings.clear();
    EXPECT_EQ(a.gate.sendAll("x", 1), 0);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(a.gate.sendTo(host.player, "x", 1), -1);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(GateTest, OtherKindsOfSessionAreNotJoined) {
    Station host, guest;
    hostOn(host);
    guest.gate.setTimeout(300);
    EXPECT_EQ(joinTo(host, guest, "othergame"), 1);
    EXPECT_FALSE(guest.gate.connected());
}

// A station that sends damaged packed payloads has them dropped with a
// warning; the next good message still arrives.
TEST_F(GateTest, BadPayloadsFromAPeerAreDropped) {
    Station host;
    hostOn(host);
    platform::NetSession peer;
    uint32_t me = 0;
    ASSERT_NO_FATAL_FAILURE(joinSession(host, peer, &me));
    std::vector<uint8_t> junk = {'C', 'P', 'S', 'D', 0x1f, 0x8b, 8, 0, 1, 2, 3};
    // A member that would inflate to 4 MB, past what the gate accepts.
    std::vector<uint8_t> bomb;
    {
        std::vector<uint8_t> zeros(4u << 20, 0);
        PayloadCodec codec;
        codec.pack(&bomb, zeros.data(), static_cast<int>(zeros.size()));
    }
    std::string good = "good";
    for (auto& block : {junk, bomb})
        ASSERT_EQ(peer.send(me, platform::kNetAllPlayers, block.data(), block.size(), true),
                  platform::NetResult::Ok);
    ASSERT_EQ(peer.send(me, platform::kNetAllPlayers, good.data(), good.size(), true),
              platform::NetResult::Ok);
    ASSERT_TRUE(serveUntil({&host}, [&] {
        peer.serve(0);
        return find(host, ByteBuffer::kMessage, static_cast<int>(me)) != nullptr;
    }));
    const ByteBuffer* m = find(host, ByteBuffer::kMessage, static_cast<int>(me));
    EXPECT_EQ(std::string(m->data.begin(), m->data.end()), good);
    int dropped = 0;
    for (const Warning& w : warnings) dropped += w.text == "Bad packed message refused";
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(reports.empty());
}

// A station floods the session with guaranteed messages to everyone and
// with payloads that do not unpack. The host's turns end, its warning log
// grows by a few lines a second rather than a line a message, the flood is
// held to the station's budget, and an honest guest that joins meanwhile
// gets every one of its messages through.
TEST_F(GateTest, AFloodingStationNeitherStallsNorDrownsTheSession) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    net::setWarningHook(nullptr);  // the warnings go to warn.log
    Station host;
    platform::NetLimits limits;
    limits.messagesPerSecond = 1;
    limits.burstMessages = 1000;
    limits.backlogMessages = 100;
    host.gate.setLimits(limits);
    hostOn(host);

    platform::NetSession attacker;
    uint32_t me = 0;
    ASSERT_NO_FATAL_FAILURE(joinSession(host, attacker, &me));
    const std::vector<uint8_t> junk = {'C', 'P', 'S', 'D', 0x1f, 0x8b, 8, 0, 1, 2, 3};
    const std::string flood = "flood";
    for (int i = 0; i < 3000; ++i) {
        if (i % 4 == 0)
            attacker.send(me, platform::kNetAllPlayers, junk.data(), junk.size(), true);
        else
            attacker.send(me, platform::kNetAllPlayers, flood.data(), flood.size(), true);
        if (i % 100 == 0) attacker.serve(0);
    }

    Station honest;
    ASSERT_EQ(joinTo(host, honest), 0);
    for (int i = 0; i < 50; ++i) {
        char payload[8];
        std::snprintf(payload, sizeof payload, "m%02d", i);
        ASSERT_EQ(honest.gate.sendTo(host.player, payload, 4), 0);
    }
    auto fromHonest = [&] {
        std::vector<std::string> texts;
        for (const ByteBuffer& b : host.got)
            if (b.kind == ByteBuffer::kMessage && b.player == honest.player)
                texts.emplace_back(b.data.begin(), b.data.end());
        return texts;
    };
    ASSERT_TRUE(serveUntil({&host, &honest}, [&] {
        attacker.serve(0);
        return fromHonest().size() == 50;
    }));
    std::vector<std::string> texts = fromHonest();
    for (int i = 0; i < 50; ++i) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "m%02d", i);
        EXPECT_EQ(texts[static_cast<size_t>(i)], std::string(expected, 4));
    }
    size_t fromAttacker = 0;
    for (const ByteBuffer& b : host.got)
        fromAttacker += b.kind == ByteBuffer::kMessage && b.player == static_cast<int>(me);
    EXPECT_LE(fromAttacker, limits.burstMessages + limits.backlogMessages + 10u);

    // A few lines a second: the refusals beyond them are only counted.
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("refused"), std::string::npos);
    EXPECT_LT(log.size(), 4096u);
}

TEST_F(GateTest, MisuseIsReported) {
    Station host;
    hostOn(host);
    EXPECT_EQ(host.gate.send(0, nullptr, 5), -1);
    EXPECT_EQ(host.gate.send(0, "x", 0), -1);
    NetGate closed;
    int first = 7;
    EXPECT_EQ(closed.enumPlayers(&first), -1);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].code, 2341);
    EXPECT_EQ(reports[0].message, "Invalid buffer");
    EXPECT_EQ(reports[1].code, 2351);
    EXPECT_EQ(reports[2].code, 8);
    EXPECT_EQ(reports[2].message, "Not connected");
    EXPECT_EQ(reports[0].severity, 100);
}

TEST(GateDeathTest, ReportsEndTheProgramWithoutAHook) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    net::setReportHook(nullptr);
    EXPECT_EXIT(
        {
            NetGate gate;
            gate.send(0, nullptr, 1);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    std::ifstream log("warn.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Invalid buffer"), std::string::npos);
}

// A link that stays busy through every attempt drops the send and says so.
TEST_F(GateTest, SendDroppedWhenTheLinkStaysBusy) {
    Station host, a;
    hostOn(host);
    ASSERT_EQ(joinTo(host, a), 0);
    // The guest stops serving, so nothing it is sent is acknowledged.
    int failed = 0;
    char payload[16] = "busy";
    for (int i = 0; i < 40000 && failed == 0; ++i)
        failed = host.gate.sendTo(a.player, payload, sizeof payload) != 0;
    EXPECT_EQ(failed, 1);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().text, "Cannot send message");
    EXPECT_EQ(warnings.back().number, static_cast<long>(platform::NetResult::Busy));
}

}  // namespace network_gate_test
