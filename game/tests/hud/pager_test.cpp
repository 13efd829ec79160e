/*
 * Runs the pager frame by frame on a fake clock and checks how printed lines queue, type out, stay
 * and are recalled, and how a lost semitrailer and police events are reported. A line goes from
 * print into the queue; step takes it onto the display after the line before it and types it, and
 * draw puts the typed part on the recording surface. The free functions act on the current pager,
 * here the fixture's. Sounds and clips are read back from the link.
 */
#include "game/hud/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tests/hud_fixture.h"

namespace {

class PagerTest : public hud::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        pager.setResources({matrix.get(), icon.get()}, nullptr, nullptr, nullptr);
    }
    // Frames of `frameMs` until `untilMs`, each stepped and drawn; the
    // lines taken onto the display, in order, with the time they were taken.
    void runUntil(double untilMs, double frameMs = 16.0) {
        // Stops before a frame that would pass untilMs, so the clock can end short of it by part
        // of a frame. Later waits are therefore best counted from link.nowMs.
        while (link.nowMs + frameMs <= untilMs) {
            link.nowMs += frameMs;
            // Read before the step, since the taking of a line shows as a change within it, from
            // ready to 2. The count is one more than the characters typed, so 2 means the first
            // character is out.
            const int before = pager.revealCount();
            pager.step(link.nowMs);
            if (before == kRevealReady && pager.revealCount() == 2)
                taken.push_back({pager.displayLine(), link.nowMs});
            pager.draw(surface, 800);
        }
    }
    struct Taken {
        std::string line;
        double at;
    };
    Pager pager;
    std::vector<Taken> taken;
};

TEST_F(PagerTest, FiveLinesInOneFrameQueueFourAndShowThemInTurn) {
    EXPECT_EQ(pagerPrint("one"), 1);
    EXPECT_EQ(pagerPrint("two"), 1);
    EXPECT_EQ(pagerPrint("three"), 1);
    EXPECT_EQ(pagerPrint("four"), 1);
    // The queue holds four lines. With no step run in between, the fifth is refused with 0 and
    // lost; it does not push out an older line.
    EXPECT_EQ(pagerPrint("five"), 0);
    runUntil(40000);
    ASSERT_EQ(taken.size(), 4u);
    const char* expected[] = {"one", "two", "three", "four"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(taken[i].line, expected[i]);
    // Each line: typed at 20 characters a second, then shown 5 s.
    for (size_t i = 1; i < 4; ++i) {
        const double gap = taken[i].at - taken[i - 1].at;
        const double typing = static_cast<double>(taken[i - 1].line.size()) * 50.0;
        EXPECT_NEAR(gap, typing + 5000.0, 200.0) << i;
    }
    EXPECT_EQ(link.sounds, std::vector<std::string>(4, "pagerSound 0.2 0.2"));
}

TEST_F(PagerTest, TypesTwentyCharactersPerSecond) {
    const std::string line(60, 'x');
    pager.print(line.c_str());
    runUntil(100, 10.0);
    ASSERT_EQ(taken.size(), 1u);
    const double start = taken[0].at;
    // The longest wait types 2000 / 50 = 40 characters, one below the length at which the text
    // starts to shift, so the drawn text is still the whole typed part.
    for (double after : {500.0, 1000.0, 2000.0}) {
        runUntil(start + after, 10.0);
        const int typed = pager.revealCount() - 1;
        EXPECT_NEAR(typed, after / 50.0, 1.5) << after;
        // The drawn text is that many characters (no tail shift below 41).
        const auto texts = callsWith("text ");
        ASSERT_FALSE(texts.empty());
        const std::string& last = texts.back();
        const size_t quote = last.find('\'');
        EXPECT_EQ(static_cast<int>(last.size() - quote - 2), typed) << last;
    }
}

TEST_F(PagerTest, LongLinesKeepTheirTailVisible) {
    // 53 characters of 6 pixels need 318 pixels and the window has 247, so at most 41 fit and the
    // start of the line must give way.
    const std::string line = std::string(50, 'a') + "END";
    pager.print(line.c_str());
    runUntil(20000);
    // While the whole line shows its last characters are in the window.
    bool sawTail = false;
    for (const auto& c : callsWith("text "))
        if (c.find("END'") != std::string::npos) {
            sawTail = true;
            const size_t quote = c.find('\'');
            EXPECT_LE(static_cast<int>(c.size() - quote - 2) * 6, 247) << c;
        }
    EXPECT_TRUE(sawTail);
}

TEST_F(PagerTest, TooLongLinesAreDropped) {
    const std::string longest(127, 'y');
    EXPECT_EQ(pagerPrint(std::string(128, 'z').c_str()), 0);
    EXPECT_EQ(pagerPrint(longest.c_str()), 1);
    EXPECT_EQ(pagerPrint(nullptr), 0);
    runUntil(200);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].line, longest);
}

TEST_F(PagerTest, RecallShowsTheShownLinesInOrder) {
    // With no line shown yet, a recall still turns the recall display on, with an empty line, and
    // uses up a history slot.
    pagerNext();
    EXPECT_TRUE(pager.recallShown());
    EXPECT_STREQ(pager.displayLine(), "");
    Pager& p = pager;
    p.print("alpha");
    p.print("beta");
    p.print("gamma");
    runUntil(30000);
    ASSERT_EQ(taken.size(), 3u);
    // The first recall above used history slot 0; the next ones go on.
    std::vector<std::string> recalled;
    for (int i = 0; i < 4; ++i) {
        pagerNext();
        recalled.push_back(pager.displayLine());
    }
    // The history is a ring of four slots with alpha, beta and gamma in 0 to 2. Recall goes on at
    // slot 1, finds slot 3 empty and wraps round to alpha in slot 0.
    EXPECT_EQ(recalled, (std::vector<std::string>{"beta", "gamma", "", "alpha"}));
    // A recalled line is drawn while the pager waits and stops after 10 s.
    surface.calls.clear();
    runUntil(link.nowMs + 100);
    EXPECT_FALSE(callsWith("'alpha'").empty());
    // With frames of 16 ms the two runs add up to 96 + 10000 ms, just past the 10 s limit.
    runUntil(link.nowMs + 10000);
    EXPECT_FALSE(pager.recallShown());
}

TEST_F(PagerTest, RecallAfterStartRecallsInShownOrder) {
    pager.print("alpha");
    pager.print("beta");
    pager.print("gamma");
    runUntil(30000);
    std::vector<std::string> recalled;
    for (int i = 0; i < 3; ++i) {
        pagerNext();
        recalled.push_back(pager.displayLine());
    }
    EXPECT_EQ(recalled, (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

TEST_F(PagerTest, LostSemitrailerIsReportedOnceAndBlinksTenSeconds) {
    link.theTruck.present = true;
    link.theTruck.kind = kVehicleKindTractor;
    link.theTruck.trailerCoupled = true;
    link.frames = 0;
    runUntil(1000);
    // State 1 is a coupled semitrailer, 2 a lost one while the report blinks, 0 neither. An
    // uncoupled tractor in state 0 counts as no new loss, so the coupled frames have to come
    // first.
    EXPECT_EQ(pager.trailerState(), 1);
    link.theTruck.trailerCoupled = false;
    const double lostAt = link.nowMs;
    surface.calls.clear();
    link.sounds.clear();
    // A frame a second, so every frame refreshes and toggles the blink.
    auto frameEachSecond = [&](double until) {
        while (link.nowMs + 1000 <= until) {
            link.nowMs += 1000;
            link.frames = static_cast<int>(link.nowMs / 1000);
            pager.step(link.nowMs);
            pager.draw(surface, 800);
        }
    };
    frameEachSecond(lostAt + 5000);
    EXPECT_EQ(link.trailerLosses, 1);
    EXPECT_EQ(pager.trailerState(), 2);
    const auto kl = callsWith("'KL'");
    const auto mn = callsWith("'MN'");
    EXPECT_FALSE(kl.empty());
    EXPECT_FALSE(mn.empty());
    EXPECT_FALSE(link.sounds.empty());
    EXPECT_EQ(link.sounds.back(), "emptytankSound 0.6 0.6 looped");
    frameEachSecond(lostAt + 12000);
    EXPECT_EQ(pager.trailerState(), 0);
    EXPECT_EQ(link.trailerLosses, 1);
    // Another vehicle clears the state at once.
    link.theTruck.trailerCoupled = true;
    pager.step(link.nowMs + 1);
    EXPECT_EQ(pager.trailerState(), 1);
    link.theTruck.kind = 0;
    pager.step(link.nowMs + 2);
    // The semitrailer is still marked as coupled here: the change of kind alone clears the state,
    // without passing through 2.
    EXPECT_EQ(pager.trailerState(), 0);
}

TEST_F(PagerTest, PoliceEvents) {
    policeEvent(0);
    policeEvent(1);
    policeEvent(4);
    policeEvent(9);
    policeEvent(-1);
    runUntil(30000);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].line, "Police!");
    EXPECT_EQ(taken[1].line, "Stop!");
    EXPECT_EQ(taken[2].line, "Helicopter");
    // The police sounds are recorded as the events arrive, before the pager has made a step, so
    // they come first in the list.
    EXPECT_EQ(link.sounds[0], "police_01Sound 1.0 1.0");
    EXPECT_EQ(link.sounds[1], "police_02Sound 1.0 1.0");
    // A stop without a player in the simulation still lets the controls go
    // and plays its clip over the game.
    policeEvent(2);
    EXPECT_EQ(link.movies, (std::vector<std::string>{"clear input", "\\trp.bne 5"}));
    link.movies.clear();
    policeEvent(3);
    EXPECT_EQ(link.movies, (std::vector<std::string>{"clear input", "\\trmm.bne 5"}));
}

// Uses no fixture, because the fixture's own pager would be the current one. A Pager makes itself
// current when constructed and withdraws when destroyed; without one, pagerPrint returns 0 and
// pagerFont null.
TEST(PagerEntryPoints, WithoutAPagerNothingHappens) {
    ASSERT_EQ(currentPager(), nullptr);
    EXPECT_EQ(pagerPrint("money"), 0);
    pagerNext();
    pagerResetBoard();
    EXPECT_EQ(pagerFont(), nullptr);
    {
        Pager pager;
        EXPECT_EQ(currentPager(), &pager);
        EXPECT_EQ(pagerPrint("money"), 1);
    }
    EXPECT_EQ(currentPager(), nullptr);
}

}  // namespace
