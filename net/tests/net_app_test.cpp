// The network application: the exact settings switch, the published
// station, and the release step that closes the session.
#include "net/net_app.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/release_chain.h"
#include "net/network_gate.h"
#include "net/tests/net_test_support.h"
#include "platform/clock.h"
#include "platform/profile.h"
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

}  // namespace
