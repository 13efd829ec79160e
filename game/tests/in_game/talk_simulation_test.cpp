// A talk with the police of the running simulation: the deal's price,
// payment and refusal come from the simulation's bribe rules, the voices
// from the officers' identities.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/rules/tests/law_fixture.h"
#include "engine/button.h"
#include "game/in_game/talk_screen.h"
#include "game/tests/screen_fixture.h"
#include "game/tests/simulation_talk_link.h"

namespace {

using talk::SimulationTalkLink;

class TalkSimulationTest : public LawTest {
protected:
    void SetUp() override {
        LawTest::SetUp();
        setPictureLookup(screens::lookUp);
        screens::pictures().clear();
        app = std::make_unique<screens::App>();
        installTalkLink(&link);
        AI_Player& me = liveAt("t0");
        me.money = 10000.0;
        me.violations.speeding = 1000.0;
        link.player = me.selfId;
    }
    void TearDown() override {
        screen.reset();
        installTalkLink(nullptr);
        app.reset();
        setPictureLookup(nullptr);
        LawTest::TearDown();
    }
    PlayerId officer(int32_t identity) {
        AI_Player& p = car("officer", kKindPolice, "t1");
        p.imageIndex = identity;
        return p.selfId;
    }
    void talkTo(PlayerId partner) {
        screen = std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kTalkPolice);
        screen->openWith(partner);
        link.clock += kTalkShowMs;
        screen->execute();
    }
    AI_Player& me() { return *findPlayerRecord(link.player); }

    SimulationTalkLink link;
    std::unique_ptr<screens::App> app;
    std::unique_ptr<TalkScreen> screen;
};

TEST_F(TalkSimulationTest, ACorruptOfficerTakesTheSimulationsPriceAndForgetsTheRecord) {
    talkTo(officer(kCorruptOfficer));
    EXPECT_EQ(link.played, std::vector<std::string>{"police1_mSound"});
    // Nothing for the racketeers and no rival: only the record can be
    // bought off.
    EXPECT_FALSE(screen->questionButton(191)->disabled);
    EXPECT_TRUE(screen->questionButton(192)->disabled);
    screen->onScreenCommand(190);
    EXPECT_DOUBLE_EQ(screen->price(), 800.0);
    screen->execute();
    screen->execute();
    ASSERT_EQ(screen->state(), kTalkPrice);
    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(me().money, 10000.0 - 800.0);
    EXPECT_EQ(me().violations.speeding, 0.0);
    EXPECT_EQ(screen->state(), kTalkAsking);
}

TEST_F(TalkSimulationTest, AnHonestOfficerIsOfferedTheBribeAndChargesTheAttempt) {
    talkTo(officer(kHonestOfficer));
    EXPECT_TRUE(screen->refuses(190));
    screen->onScreenCommand(190);
    EXPECT_FALSE(screen->isOpen());
    // Nothing paid now; the attempt is on the record, charged later.
    EXPECT_EQ(me().money, 10000.0);
    EXPECT_GT(me().violations.bribery, 0.0);
}

TEST_F(TalkSimulationTest, AWomanOfficerSpeaksWithHerOwnVoice) {
    talkTo(officer(kWoman));
    EXPECT_EQ(link.played, std::vector<std::string>{"police1_fSound"});
}

}  // namespace
