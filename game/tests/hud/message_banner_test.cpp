/*
 * Drives message banners with a fake clock and a recording surface to pin down which banner wins,
 * how long it stays and what it draws. Showing a banner stamps it from link.nowMs in milliseconds,
 * while step takes seconds and a run count, so a test has to keep the two clocks in line. Type 0
 * means no banner. Tests act on a banner object directly or through free functions such as
 * showScreenMessage, which reach the fixture's banner as the current one.
 */
#include "game/hud/message_banner.h"

#include <gtest/gtest.h>

#include "game/tests/hud_fixture.h"
#include "game/wiring/hud_wiring.h"

namespace {

class MessageBannerTest : public hud::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        banner.setResources(nullptr, matrix.get(), icon.get());
    }
    // Runs the banner task's step as a frame at the clock (ms); the first
    // two runs are behind it.
    void frame(double ms) {
        link.nowMs = ms;
        banner.step(ms / 1000.0, 5);
    }
    MessageBanner banner;
};

// A shown banner gives way to a lower type, so 2 replaces 3 but a second 3 does not. From 7 up it
// also gives way to types 8 to 10, even to its own, as 8 over 8. Type 5 gives way to none of the
// types offered here.
TEST_F(MessageBannerTest, PriorityRule) {
    struct Case {
        int shown, offered;
        bool taken;
    };
    const Case cases[] = {
        {0, 3, true},   {3, 2, true},   {3, 3, false}, {3, 7, false}, {2, 1, true}, {1, 7, false},
        {7, 8, true},   {7, 9, true},   {7, 10, true}, {8, 8, true},  {9, 8, true}, {10, 3, true},
        {10, 10, true}, {5, 10, false}, {5, 8, false}, {5, 1, false}, {0, 5, true}, {4, 5, false},
    };
    for (const Case& c : cases) {
        MessageBanner b;
        if (c.shown) {
            ASSERT_EQ(b.show(c.shown, "first"), 1);
        }
        EXPECT_EQ(b.show(c.offered, "second"), c.taken ? 1 : 0) << c.shown << " <- " << c.offered;
        EXPECT_EQ(b.type(), c.taken ? c.offered : c.shown);
        EXPECT_EQ(b.text(), c.taken ? "second" : (c.shown ? "first" : ""));
    }
}

TEST_F(MessageBannerTest, ClearTimes) {
    struct Case {
        int type;
        double clearsAfter;  // ms; 0: stays
    };
    const Case cases[] = {{1, 0},    {2, 0},    {3, 4000}, {4, 4000}, {5, 3000},
                          {6, 4000}, {7, 4000}, {8, 4000}, {9, 4000}, {10, 3000}};
    for (const Case& c : cases) {
        MessageBanner b;
        link.nowMs = 1000;
        b.show(c.type, "t");
        // Shown at 1 s, the banner is probed at ages 2.9, 3.1 and 4.1 s, so a 3 s type is gone at
        // the second probe and a 4 s type at the third.
        b.step(1.0 + 2.9, 5);
        EXPECT_EQ(b.type(), c.type) << c.type;
        b.step(1.0 + 3.1, 5);
        EXPECT_EQ(b.type(), c.clearsAfter == 3000 ? 0 : c.type) << c.type;
        b.step(1.0 + 4.1, 5);
        EXPECT_EQ(b.type(), c.clearsAfter ? 0 : c.type) << c.type;
    }
}

TEST_F(MessageBannerTest, FirstTwoRunsRestampTheShowingTime) {
    link.nowMs = 0;
    banner.show(9, "early");
    banner.step(10.0, 0);
    // Run 1 stamps the banner at 10.5 s, so its 4 s end at 14.5 s, between the two probes below.
    // Counted from run 0 they would end at 14.0 s and the first probe would fail.
    banner.step(10.5, 1);
    banner.step(14.4, 2);
    EXPECT_EQ(banner.type(), 9);
    banner.step(14.6, 3);
    EXPECT_EQ(banner.type(), 0);
}

TEST_F(MessageBannerTest, ZoneBannerGoesOneFrameAfterTheLastShow) {
    for (int i = 0; i < 3; ++i) {
        showScreenMessage(kBannerZone, "in the zone", 0, 0);
        frame(100.0 * i);
        surface.calls.clear();
        banner.draw(surface);
        EXPECT_EQ(callsWith("'in the zone'").size(), 1u) << i;
    }
    // No show came before this frame. A show outlasts the step right after it; the next step
    // without a new show clears the banner.
    frame(400);
    surface.calls.clear();
    banner.draw(surface);
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_EQ(bannerType(), 0);
}

TEST_F(MessageBannerTest, ResultCannotBeReplacedUntilItClears) {
    link.nowMs = 1000;
    showScreenMessage(kBannerResult, nullptr, 1, 4321);
    showEventBanner(12, 99.9, "fine");
    EXPECT_EQ(bannerType(), kBannerResult);
    EXPECT_EQ(banner.value2(), 4321);
    frame(3900);
    // A refused offer does not restart the time: the result is still gone at 4100 ms, 3.1 s after
    // it was shown.
    showEventBanner(12, 99.9, "fine");
    EXPECT_EQ(bannerType(), kBannerResult);
    frame(4100);
    EXPECT_EQ(bannerType(), 0);
    showEventBanner(12, 99.9, "fine");
    EXPECT_EQ(bannerType(), kBannerEvent);
    EXPECT_EQ(banner.value1(), 12);
    // The fraction is cut off, not rounded: 99.9 becomes 99.
    EXPECT_EQ(banner.value2(), 99);
}

TEST_F(MessageBannerTest, TextLinesAreFormattedAndCentred) {
    banner.show(3, nullptr);
    banner.setValues(2, 5);
    banner.draw(surface);
    // "Lap 2 of 5": 10 characters of 6 pixels centred on 800.
    EXPECT_EQ(callsWith("'Lap 2 of 5'"), std::vector<std::string>{"text 370 620 w4096 c0 'Lap 2 of 5'"});
    MessageBanner two;
    two.setResources(nullptr, matrix.get(), icon.get());
    two.show(6, nullptr);
    surface.calls.clear();
    two.draw(surface);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"text 373 620 w4096 c0 'Race over'",
                                                       "text 379 630 w4096 c0 'Go home'"}));
    MessageBanner station;
    station.setResources(nullptr, matrix.get(), icon.get());
    station.show(2, nullptr);
    station.draw(surface);
    station.draw(surface);
    EXPECT_EQ(link.announcements, 2);
}

// A guest's session shows its joined banner through the session's step: the
// banner then tells the other stations about it every frame it is drawn, so
// the host's connection screen can list the guest as joined.
TEST_F(MessageBannerTest, TheGuestsJoinedBannerAnnouncesTheStationEveryFrame) {
    ASSERT_EQ(currentBanner(), &banner);
    showJoinedBanner();
    EXPECT_EQ(bannerType(), 2);
    for (int i = 0; i < 3; ++i) banner.draw(surface);
    EXPECT_EQ(link.announcements, 3);
}

TEST_F(MessageBannerTest, TextWithConversionsIsNeverAFormat) {
    // As a printf format, %s would read an argument as a pointer and %n would write through one,
    // so table text has to be drawn as it stands even when values are set.
    loadTable({{3, "Lap %s of %n"}, {6, "Place %d %d"}});
    banner.show(3, nullptr);
    banner.setValues(1, 2);
    banner.draw(surface);
    EXPECT_EQ(callsWith("Lap").size(), 1u);
    EXPECT_NE(callsWith("'Lap %s of %n'").size(), 0u);
}

}  // namespace
