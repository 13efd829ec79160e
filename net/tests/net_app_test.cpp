// The network application: the exact settings switch, the published
// station, and the release step that closes the session.
#include "net/net_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "engine/release_chain.h"
#include "net/event_packet.h"
#include "net/network_gate.h"
#include "net/tests/net_test_support.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "testkit/loopback_session.h"
#include "testkit/served.h"
#include "testkit/temp_dir.h"

namespace {

class NetAppTest : public ::testing::Test {
protected:
    void SetUp() override { platform::profileFlushCache(); }
    void TearDown() override { processGate().shutdown(); }
    nettest::VirtualClock clock;  // closing the session waits a second
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(NetAppTest, TheNetworkIsOnOnlyForExactlyOn) {
    struct Case {
        const char* settings;
        bool on;
    };
    const Case cases[] = {
        {"[ENV]\nnet=on\n", true},           {"[ENV]\nnet=On\n", false}, {"[ENV]\nnet=off\n", false},
        {"[ENV]\nnet=on and more\n", false}, {"[ENV]\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        dir.write("truck.ini", c.settings);
        platform::profileFlushCache();
        qvNetApp app("truck.ini", nullptr);
        EXPECT_EQ(app.networkOn(), c.on);
        EXPECT_EQ(processGate().initialised(), c.on);
        EXPECT_EQ(networkApplication(), static_cast<NetStation*>(&app));
        EXPECT_EQ(app.state, NetStation::kNotPlaced);
        EXPECT_EQ(app.nextStation, 1);
        EXPECT_EQ(app.acceptCallback, nullptr);
        processGate().shutdown();
    }
    EXPECT_EQ(networkApplication(), nullptr);
}

TEST_F(NetAppTest, TheReleaseChainClosesTheSession) {
    dir.write("truck.ini", "[ENV]\nnet=on\n");
    const int before = releaseStepCount();
    {
        qvNetApp app("truck.ini", nullptr);
        ASSERT_TRUE(app.networkOn());
        app.connected = 1;
        ReleaseStep newest = releaseStep();
        ASSERT_NE(newest, nullptr);
        newest();
        EXPECT_FALSE(app.networkOn());
        EXPECT_EQ(app.connected, 0);
        EXPECT_FALSE(processGate().initialised());
    }
    EXPECT_EQ(releaseStepCount(), before);
}

// A paused station runs no view, so nothing else serves its gate: a paused
// host must still answer its guest, or the guest's network takes it for
// gone within seconds. What the guest sends meanwhile is acknowledged at
// once and waits, whole, for the exchange after the pause.
TEST_F(NetAppTest, APausedStationKeepsAnsweringItsPeers) {
    dir.write("truck.ini", "[ENV]\nnet=on\n");
    qvNetApp app("truck.ini", nullptr);
    ASSERT_TRUE(app.networkOn());
    NetGate& hostGate = app.gate();
    hostGate.setAddress("127.0.0.1");
    hostGate.setPort(0);
    ASSERT_EQ(hostGate.connect(testkit::tcpIndex(hostGate), 1, NetStation::kSessionPlayers, "paused"), 0);

    NetGate guest;
    ASSERT_EQ(guest.init(qvNetApp::kStartKind), 0);
    guest.setAddress("127.0.0.1");
    guest.setPort(hostGate.hostPort());
    guest.setTimeout(2000);
    {
        testkit::Served<NetGate> serving(hostGate);
        ASSERT_EQ(guest.connect(testkit::tcpIndex(guest), 0, NetStation::kSessionPlayers, "paused"), 0);
    }
    // The host takes in the guest's arrival before it pauses.
    ByteBuffer message;
    testkit::pollUntil([&] { hostGate.receive(&message); }, [&] { return guest.awaitDelivery(0); },
                       std::chrono::seconds(3));

    // No display here: the frame asks for no new mode.
    app.requestedWidth = app.width;
    app.requestedHeight = app.height;
    app.pauseFlag = 1;
    const char text[] = "sent while the host is paused";
    ASSERT_EQ(guest.sendAll(text, sizeof text), 0);
    EXPECT_TRUE(testkit::pollUntil(
        [&] {
            app.step();
            guest.serve(0);
        },
        [&] { return guest.awaitDelivery(0); }, std::chrono::seconds(3)))
        << "the paused host left the guest's message unanswered";

    app.pauseFlag = 0;
    bool arrived = false;
    while (hostGate.receive(&message) == 0)
        if (message.kind == ByteBuffer::kMessage && message.length == static_cast<int>(sizeof text) &&
            std::memcmp(message.data.data(), text, sizeof text) == 0)
            arrived = true;
    EXPECT_TRUE(arrived);
    guest.shutdown();
}

}  // namespace
