/*
 * Drives the wiper control through a fake link, so key, recording and replay state are plain
 * fields a test can set. SetUp installs lambdas that read the current fixture through a global
 * pointer, and sent records and sounds are collected there for checking. The tests cover the key,
 * then the glass flags worked out from the view and the rain, and last the pending start.
 */
#include "game/session/wiper_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Fake {
    bool down = false, recording = false, replaying = false;
    int replayed = 0;
    std::vector<std::vector<uint8_t>> sent;
    int sounds = 0;
};
// The link's lambdas capture nothing and find the running test's data here, so it must be set
// before any of them is called.
Fake* fake = nullptr;

class WiperControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = &f;
        WiperLink link;
        link.actionDown = [](int action) { return action == kWiperAction && fake->down; };
        link.recording = [] { return fake->recording; };
        link.replaying = [] { return fake->replaying; };
        link.replayedState = [] { return fake->replayed; };
        link.send = [](int message, const std::vector<uint8_t>& record) {
            if (message == kMessageWiper) fake->sent.push_back(record);
        };
        link.playWiperSound = [](double, double) { ++fake->sounds; };
        installWiperLink(link);
    }
    void TearDown() override {
        // The empty link replaces the lambdas before the pointer is cleared, so none of them can
        // run on a null fake.
        installWiperLink(WiperLink{});
        fake = nullptr;
    }
    Fake f;
    WiperControl wipers;
};

TEST_F(WiperControlTest, TheKeyTogglesAndARecordingGetsBothStates) {
    EXPECT_FALSE(wipers.takeKey());
    f.down = true;
    EXPECT_TRUE(wipers.takeKey());
    EXPECT_EQ(wipers.state, 0);
    EXPECT_TRUE(f.sent.empty());  // not recording
    f.recording = true;
    EXPECT_TRUE(wipers.takeKey());
    EXPECT_EQ(wipers.state, 1);
    // Only the second press was recorded. It turned state 0 into 1, and both the old and the new
    // state are sent, in that order.
    EXPECT_EQ(f.sent, (std::vector<std::vector<uint8_t>>{{0}, {1}}));
}

TEST_F(WiperControlTest, AReplayTakesTheRecordedState) {
    f.replaying = true;
    f.down = true;
    f.replayed = 0;
    EXPECT_TRUE(wipers.takeKey());
    EXPECT_EQ(wipers.state, 0);
    // The key is still down, but in a replay only a difference from the replayed state counts, and
    // both are now 0.
    EXPECT_FALSE(wipers.takeKey());
    EXPECT_TRUE(f.sent.empty());
}

TEST_F(WiperControlTest, GlassFlagsFollowTheViewAndTheWeather) {
    struct Case {
        bool inside, ahead;
        double weatherLevel;
        int detail;
        double height;
        uint32_t before, after;
    };
    // In the fourth row 0x10 survives although the view is ahead: looking ahead does not set that
    // flag, but it does not clear it either.
    const Case cases[] = {
        {true, true, 0.9, 60, 0, 0x0, 0x8 | 0x2},           // inside, ahead: wet, no rain node
        {true, false, 0.9, 60, 0, 0x40, 0x8 | 0x10 | 0x2},  // looking aside: rain node, dry cleared
        {false, false, 0.9, 40, 0, 0x18, 0x2},              // outside, low detail
        {true, true, 0.5, 60, 0, 0x1A, 0x18},               // fine weather: no rain
        {true, true, 0.9, 60, 480, 0x2, 0x8},               // above the rain
    };
    for (const Case& c : cases) {
        wipers.glassFlags = c.before;
        WiperView v;
        v.inside = c.inside;
        v.ahead = c.ahead;
        v.weatherLevel = c.weatherLevel;
        v.detail = c.detail;
        v.height = c.height;
        wipers.applyView(v);
        wipers.applyRain(v);
        EXPECT_EQ(wipers.glassFlags, c.after)
            << c.inside << c.ahead << c.weatherLevel << c.detail << c.height;
    }
}

TEST_F(WiperControlTest, APendingStartSetsTheWipingFlagByTheState) {
    wipers.glassFlags = 0x4;
    wipers.startPending = true;
    wipers.applyStart(true);
    EXPECT_EQ(wipers.glassFlags, 0u);
    EXPECT_FALSE(wipers.startPending);
    // State 0 sets 0x4, while the state 1 of a new control cleared it above.
    wipers.state = 0;
    wipers.startPending = true;
    wipers.applyStart(true);
    EXPECT_EQ(wipers.glassFlags, 0x4u);
    // The two starts together play one sound, not one each.
    EXPECT_EQ(f.sounds, 1);
    EXPECT_EQ(wiperViewOf(false, false, true).inside, false);
    EXPECT_EQ(wiperViewOf(true, false, true).inside, true);
}

}  // namespace
