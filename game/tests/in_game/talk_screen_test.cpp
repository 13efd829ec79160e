// The talk screens' dialogue with a scripted simulation: the greeting, the
// questions the simulation allows, prices, refusals and offers with the
// voices before each, the answers, the vehicle picker and leaving.
#include "game/in_game/talk_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/control_container.h"
#include "game/tests/screen_fixture.h"
#include "game/tests/talk_fake_link.h"
#include "platform/window_messages.h"

namespace {

using screens::pictures;
using talk::kPartner;
using Journal = std::vector<std::string>;

// The virtual-key code of F5, which the leaving test sends as a raw key message beside Escape.
constexpr int kF5 = 116;

// The screen runs on the fake link's clock and voices, so nothing happens until a test moves time
// or ends a voice. The link lives as long as the test: its clock, journal and settings carry over
// when make() builds another screen.
class TalkScreenTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        installTalkLink(&link);
        for (const char* mask : {"BackF5pol.msk", "BackF5maf.msk", "BackF5opp.msk", "BackF5nei.msk"})
            pictures()[std::string("m_16\\") + mask] = {300, 400};
        // Its size differs from the four above, so the dialogue's origin tells which mask was
        // loaded last.
        pictures()["m_16\\BackF5tru.msk"] = {280, 420};
    }
    // The screen goes first, while the link and the app's view it was built on still exist.
    void TearDown() override {
        screen.reset();
        installTalkLink(nullptr);
        ScreenFixture::TearDown();
    }
    // The new screen is built before the old one is destroyed by the assignment. References taken
    // from an earlier make() dangle afterwards.
    TalkScreen& make(int kind) {
        screen = std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kind);
        return *screen;
    }
    void frame(double ms = 20) {
        // The clock moves before the screen runs, so the frame already sees the new time and a
        // test can land exactly on a time limit.
        link.clock += ms;
        screen->execute();
    }
    // Opened, greeted and ready for questions; the journal emptied.
    void greeted(int kind) {
        make(kind).openWith(kPartner);
        frame(kTalkShowMs);
        // A failed ASSERT leaves only this helper; the calling test goes on, with its journal not
        // emptied.
        ASSERT_EQ(screen->state(), kTalkAsking);
        link.take();
    }
    // The voice now playing ends and a frame passes.
    void voiceEnds() {
        // Ending a voice changes nothing by itself. The frame after it lets the screen notice and
        // move on one step.
        link.endVoices();
        frame();
    }
    // Asked and through both voices.
    void askedThrough(int id) {
        screen->onScreenCommand(id);
        // The first end moves the screen from the player's line to the partner's, the second from
        // the partner's line to the price, refusal or offer itself.
        voiceEnds();
        voiceEnds();
    }
    // A missing control counts as not enabled, so EXPECT_FALSE(enabled(...)) also passes on null.
    // Tests that care about absence compare with nullptr.
    bool enabled(const Control* c) const { return c && !c->disabled; }

    talk::FakeTalkLink link;
    std::unique_ptr<TalkScreen> screen;
};

TEST_F(TalkScreenTest, TheGreetingLastsThreeSecondsThenTheQuestionsShow) {
    make(kTalkPolice).openWith(kPartner);
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(link.take(), Journal{"play police1_mSound"});
    EXPECT_EQ(screen->state(), kTalkGreeting);
    EXPECT_FALSE(enabled(screen->questions()));
    // One millisecond short of the limit the greeting still holds; the next frame brings the
    // elapsed time to exactly kTalkShowMs, and that is enough to end it.
    frame(kTalkShowMs - 1);
    EXPECT_EQ(screen->state(), kTalkGreeting);
    frame(1);
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_TRUE(enabled(screen->questions()));
    EXPECT_FALSE(enabled(screen->answers()));
    EXPECT_EQ(screen->picker(), nullptr);
}

TEST_F(TalkScreenTest, TheDialogueIsCentredByTheLastMaskLoaded) {
    make(kTalkPolice);
    // The rectangle's corners are inclusive, so 0 to 799 is 800 wide: the origin is (250, 100) for
    // a 300 by 400 mask.
    EXPECT_EQ(screen->originX(), (800 - 300) / 2);
    EXPECT_EQ(screen->originY(), (600 - 400) / 2);
    // The kinds that sell load the picker's mask last.
    make(kTalkNeighbour);
    // With the 280 by 420 mask the origin becomes (260, 90).
    EXPECT_EQ(screen->originX(), (800 - 280) / 2);
    EXPECT_EQ(screen->originY(), (600 - 420) / 2);
    EXPECT_NE(screen->picker(), nullptr);
}

TEST_F(TalkScreenTest, TheSimulationDecidesWhichQuestionsCanBeAsked) {
    // Deals are keyed by the bribe's flag. The first number is the simulation's answer (0 a price,
    // 1 no such deal, 2 a refusal), the second the price.
    link.deals[1] = {1, 0};  // does not apply
    link.deals[2] = {2, 0};  // refused
    link.deals[4] = {0, 300};
    greeted(kTalkPolice);
    EXPECT_FALSE(enabled(screen->questionButton(190)));
    EXPECT_TRUE(enabled(screen->questionButton(191)));
    // A refusal does not shut the question: the player may still ask it, and refuses() remembers
    // what will come of it.
    EXPECT_TRUE(screen->refuses(191));
    EXPECT_TRUE(enabled(screen->questionButton(192)));
    EXPECT_FALSE(screen->refuses(192));
    EXPECT_TRUE(enabled(screen->questionButton(193)));  // goodbye
    // A question the simulation ruled out cannot be asked.
    screen->onScreenCommand(190);
    EXPECT_EQ(screen->state(), kTalkAsking);
    // The journal is empty too, so the command was dropped before the player's line could play.
    EXPECT_TRUE(link.take().empty());

    // A seller who sells nothing now: no buying question; the goodbye stays.
    link.sells = 3;
    greeted(kTalkMafia);
    EXPECT_FALSE(enabled(screen->questionButton(196)));
    EXPECT_TRUE(enabled(screen->questionButton(197)));
    link.sells = 0;
    greeted(kTalkNeighbour);
    EXPECT_TRUE(enabled(screen->questionButton(203)));
    // Kinds of three questions have no fourth button.
    EXPECT_EQ(screen->questionButton(205), nullptr);
}

TEST_F(TalkScreenTest, APriceWaitsForBothVoicesThenTheAnswerPays) {
    link.deals[4] = {0, 1234.9};
    greeted(kTalkPolice);
    // The state carries its destination: kTalkWaitStep + kTalkPrice during the player's line,
    // kTalkVoiceStep + kTalkPrice during the partner's, then plain kTalkPrice.
    screen->onScreenCommand(192);
    EXPECT_EQ(link.take(), Journal{"play 03fSound"});
    EXPECT_EQ(screen->state(), kTalkWaitStep + kTalkPrice);
    // The price is known as soon as the question is asked, before either voice ends, and keeps its
    // fraction.
    EXPECT_DOUBLE_EQ(screen->price(), 1234.9);
    EXPECT_FALSE(enabled(screen->questions()));
    frame();  // the player's line still plays
    EXPECT_EQ(screen->state(), kTalkWaitStep + kTalkPrice);
    voiceEnds();
    EXPECT_EQ(link.take(), Journal{"play police2_mSound"});
    EXPECT_EQ(screen->state(), kTalkVoiceStep + kTalkPrice);
    // A frame without a voice ending must not advance the state or open the answers early.
    frame();
    EXPECT_FALSE(enabled(screen->answers()));
    voiceEnds();
    EXPECT_EQ(screen->state(), kTalkPrice);
    EXPECT_TRUE(enabled(screen->answers()));

    screen->onScreenCommand(kTalkOk);
    // The player's line comes before the payment, and the bribe is filed under the question's
    // flag, 4, not under the question's id.
    EXPECT_EQ(link.take(), (Journal{"play 05fSound", "bribe 4"}));
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_TRUE(enabled(screen->questions()));
    EXPECT_FALSE(enabled(screen->answers()));
    EXPECT_TRUE(screen->isOpen());
}

TEST_F(TalkScreenTest, ThePartnersLineFollowsTheKindAndTheStep) {
    // One row per path: the question asked, the deal flag that answers it, and the partner's line
    // and final state that must follow.
    struct Case {
        int kind, question;
        uint32_t flag;
        int answer;  // of the simulation at opening
        const char* line;
        int shown;
    };
    // The opponent's 198 appears twice under flag 32: answer 0 leads to oponent3 and a price,
    // answer 2 to oponent2 and a refusal. The neighbour's 202 pairs the same way.
    const Case cases[] = {
        {kTalkPolice, 190, 1, 0, "police2_mSound", kTalkPrice},
        {kTalkMafia, 194, 8, 0, "mafia2_mSound", kTalkPrice},
        {kTalkOpponent, 198, 32, 0, "oponent3_mSound", kTalkPrice},
        {kTalkNeighbour, 202, 64, 0, "driver3_mSound", kTalkPrice},
        {kTalkOpponent, 198, 32, 2, "oponent2_mSound", kTalkRefusal},
        {kTalkNeighbour, 202, 64, 2, "driver2_mSound", kTalkRefusal},
        {kTalkMafia, 196, 4, 0, "mafia3_mSound", kTalkOffer},
        {kTalkNeighbour, 203, 64, 0, "driver5_mSound", kTalkOffer},
    };
    for (const Case& c : cases) {
        // Cleared for each row, or a refusal set by an earlier row would still answer for its
        // flag.
        link.deals.clear();
        link.deals[c.flag] = {c.answer, 100};
        greeted(c.kind);
        screen->onScreenCommand(c.question);
        // Drops the player's own line, so that the next take() holds the partner's line alone.
        link.take();
        voiceEnds();
        EXPECT_EQ(link.take(), (Journal{std::string("play ") + c.line})) << c.kind << " " << c.question;
        EXPECT_EQ(screen->state(), kTalkVoiceStep + c.shown) << c.question;
        voiceEnds();
        EXPECT_EQ(screen->state(), c.shown) << c.question;
    }
}

TEST_F(TalkScreenTest, DecliningThePoliceEndsTheTalkDecliningOthersReturnsToTheQuestions) {
    greeted(kTalkPolice);
    askedThrough(192);
    link.take();
    screen->onScreenCommand(kTalkCancel);
    // No bribe line follows the voice: declining pays nothing, and the talk closes within the same
    // command.
    EXPECT_EQ(link.take(), Journal{"play 06fSound"});
    EXPECT_FALSE(screen->isOpen());

    greeted(kTalkOpponent);
    askedThrough(198);
    link.take();
    screen->onScreenCommand(kTalkCancel);
    EXPECT_EQ(link.take(), Journal{"play 17fSound"});
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_TRUE(enabled(screen->questions()));
}

TEST_F(TalkScreenTest, APolicemanWhoRefusesIsOfferedTheBribeAndTheTalkEnds) {
    link.deals[2] = {2, 0};
    greeted(kTalkPolice);
    screen->onScreenCommand(191);
    // Voice and bribe both come from the one command. There is no partner's line and no refusal
    // state in between, unlike the opponent's refusal.
    EXPECT_EQ(link.take(), (Journal{"play 02fSound", "bribe 2"}));
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(TalkScreenTest, ARefusalShowsForThreeSecondsFromTheQuestion) {
    link.deals[32] = {2, 0};
    greeted(kTalkOpponent);
    // Kept because the refusal's time runs from the question, not from the moment the refusal
    // appears.
    const double asked = link.clock;
    screen->onScreenCommand(198);
    EXPECT_EQ(screen->state(), kTalkWaitStep + kTalkRefusal);
    voiceEnds();
    voiceEnds();
    EXPECT_EQ(screen->state(), kTalkRefusal);
    EXPECT_FALSE(enabled(screen->questions()));
    // The two voices have already used 40 ms of the limit, so the clock is set outright from the
    // asking time. execute() is called directly because frame() would add to it.
    link.clock = asked + kTalkShowMs - 1;
    screen->execute();
    EXPECT_EQ(screen->state(), kTalkRefusal);
    frame(1);
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_TRUE(enabled(screen->questions()));
    EXPECT_EQ(link.take(), (Journal{"play 13fSound", "play oponent2_mSound"}));
}

TEST_F(TalkScreenTest, AcceptingTheCompetitorsSecondOfferPaysAndEndsTheTalk) {
    link.deals[16] = {0, 500};
    greeted(kTalkOpponent);
    askedThrough(199);
    link.take();
    screen->onScreenCommand(kTalkOk);
    // The same Ok on the policeman's 192 returns to the questions; here it closes the talk once
    // the bribe is filed.
    EXPECT_EQ(link.take(), (Journal{"play 16fSound", "bribe 16"}));
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(TalkScreenTest, TheNeighboursTowIsPricedFromTheTalksBaseAndOrderedOnOk) {
    greeted(kTalkNeighbour);
    askedThrough(202);
    // This price is built from the link's tow figure plus 500 instead of a deal, and Ok files a
    // tow order where the other prices file a bribe.
    EXPECT_DOUBLE_EQ(screen->price(), link.tow + 500);
    link.take();
    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(link.take(), (Journal{"play 21fSound", "tow 8000 10"}));
    EXPECT_EQ(screen->state(), kTalkAsking);
}

TEST_F(TalkScreenTest, GoodbyeLeaves) {
    greeted(kTalkMafia);
    screen->onScreenCommand(197);
    // No voice has to end and no frame has to pass: the talk closes in the command that starts the
    // farewell.
    EXPECT_EQ(link.take(), Journal{"play 10fSound"});
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(TalkScreenTest, EachQuestionOncePerOpening) {
    greeted(kTalkOpponent);
    askedThrough(198);
    screen->onScreenCommand(kTalkOk);
    link.take();
    // The questions as a group are open again, but the button already used stays shut, and its
    // command is dropped without a voice.
    EXPECT_FALSE(enabled(screen->questionButton(198)));
    screen->onScreenCommand(198);
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(screen->state(), kTalkAsking);
    // Opening again offers every question anew.
    screen->openWith(kPartner);
    // The button is restored by the opening itself, although the questions as a whole stay closed
    // until the greeting ends.
    EXPECT_TRUE(enabled(screen->questionButton(198)));
}

TEST_F(TalkScreenTest, OnlyTheOpponentsAndNeighboursPhotoIsCopied) {
    make(kTalkPolice).openWith(kPartner);
    EXPECT_EQ(link.take(), Journal{"play police1_mSound"});
    // Turns the line's suffix from _m to _f, as driver1_fSound shows.
    link.partnerVoice = 2;
    make(kTalkNeighbour).openWith(kPartner);
    EXPECT_EQ(link.take(), (Journal{"play driver1_fSound", "photo 3"}));
}

TEST_F(TalkScreenTest, ThePartnersPortraitWhileItSpeaksElseThePlayers) {
    link.deals[32] = {2, 0};  // the competitor refuses
    struct Case {
        // 0 stays in the greeting, -1 passes the greeting but ends no voice, and a positive number
        // ends that many voices after the question.
        int kind, question, voicesEnded;
        const char* portrait;  // "" for none
    };
    const Case cases[] = {
        {kTalkPolice, 0, 0, "partner 0 3"},       // greeting
        {kTalkPolice, 0, -1, "player 7"},         // asking
        {kTalkMafia, 194, 1, "partner 1 3"},      // the price spoken
        {kTalkMafia, 194, 2, "player 7"},         // the price shown
        {kTalkMafia, 196, 2, "player 7"},         // the picker
        {kTalkNeighbour, 203, 1, "partner 3 3"},  // the offer spoken
        {kTalkNeighbour, 203, 2, ""},             // the picker
        {kTalkOpponent, 198, 1, "partner 2 3"},   // the refusal spoken
    };
    for (const Case& c : cases) {
        make(c.kind).openWith(kPartner);
        if (c.voicesEnded != 0) frame(kTalkShowMs);
        if (c.question) screen->onScreenCommand(c.question);
        for (int i = 0; i < c.voicesEnded; ++i) voiceEnds();
        // Clears what earlier frames asked for, so that just the portrait of the state reached is
        // compared.
        link.photosAsked.clear();
        frame();
        const Journal expected = *c.portrait ? Journal{c.portrait} : Journal{};
        EXPECT_EQ(link.photosAsked, expected) << c.kind << " " << c.question << " " << c.voicesEnded;
    }
    // A neighbour without a photo shows no one's in the slot.
    link.partnerImage = 60;
    make(kTalkNeighbour).openWith(kPartner);
    link.photosAsked.clear();
    frame();
    EXPECT_TRUE(link.photosAsked.empty());
}

// ---- the picker

class TalkPickerTest : public TalkScreenTest {
protected:
    void picking() {
        greeted(kTalkNeighbour);
        askedThrough(203);
        ASSERT_EQ(screen->state(), kTalkOffer);
        ASSERT_TRUE(enabled(screen->picker()));
        // A frame with the picker open looks for a model the seller will part with. When models 0
        // and 1 are refused, this is what brings the picker to 2.
        frame();
        link.take();
    }
};

TEST_F(TalkPickerTest, StepsWrapAndColoursCycle) {
    picking();
    EXPECT_TRUE(screen->offerShown());
    EXPECT_EQ(screen->model(), 0);
    // One step back from 0 wraps to the last model, 26, and one step on returns to 0. The four
    // colours wrap the same way after 3.
    screen->onScreenCommand(kTalkPreviousModel);
    frame();
    EXPECT_EQ(screen->model(), 26);
    screen->onScreenCommand(kTalkNextModel);
    EXPECT_EQ(screen->model(), 0);
    for (int expected : {1, 2, 3, 0}) {
        screen->onScreenCommand(kTalkNextColour);
        EXPECT_EQ(screen->colour(), expected);
    }
}

TEST_F(TalkPickerTest, RefusedModelsAreSkippedInTheLastDirection) {
    // These are the first-colour names of models 0, 1 and 26, so the refused run lies across the
    // wrap.
    link.refusedModels = {"DAF_TRACTOR1", "CAYMAN1", "FREIGHTLINER_TRACTOR1"};
    picking();
    // With no step taken yet the search goes forward: 0 and 1 are refused, 2 is sold.
    EXPECT_EQ(screen->model(), 2);
    // The search keeps the direction of the last step. Going forward from 1 would only come back
    // to 2 and the player could never get past the refused models.
    screen->onScreenCommand(kTalkPreviousModel);  // 1, 0, 26 refused
    frame();
    EXPECT_EQ(screen->model(), 25);
    EXPECT_TRUE(screen->offerShown());
}

TEST_F(TalkPickerTest, OkOrdersTheModelInItsColour) {
    picking();
    // Two colour steps reach colour 2 and one model step reaches model 1. Names number the colours
    // from 1, hence the 3 in FREIGHTLINER_TRACTOR3.
    screen->onScreenCommand(kTalkNextColour);
    screen->onScreenCommand(kTalkNextColour);
    screen->onScreenCommand(kTalkNextModel);
    frame();
    link.take();
    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(link.take(), (Journal{"play 23fSound", "order FREIGHTLINER_TRACTOR3"}));
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_FALSE(enabled(screen->picker()));
    EXPECT_TRUE(enabled(screen->questions()));
}

TEST_F(TalkPickerTest, ASellerRefusingEveryModelShowsNoneAndOkDoesNothing) {
    // Only the names in colour 0 are refused, which leaves the other colours for sale later in the
    // test.
    for (int m = 0; m < kPickerModels; ++m) link.refusedModels.insert(pickerModelName(m, 0));
    picking();
    link.offersAsked = 0;
    frame();
    // The search asks about each model once and gives up after a full round, so a seller with
    // nothing to sell cannot hang the frame.
    EXPECT_EQ(link.offersAsked, kPickerModels);
    EXPECT_FALSE(screen->offerShown());
    screen->onScreenCommand(kTalkOk);
    // Without an offer on show, Ok neither speaks nor orders, and the picker stays open.
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(screen->state(), kTalkOffer);
    // Another colour may sell.
    screen->onScreenCommand(kTalkNextColour);
    frame();
    EXPECT_TRUE(screen->offerShown());
    screen->onScreenCommand(kTalkCancel);
    EXPECT_EQ(link.take(), Journal{"play 24fSound"});
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_TRUE(screen->isOpen());
}

// ---- leaving

TEST_F(TalkScreenTest, F5OrEscLeaveInAnyState) {
    link.deals[8] = {0, 100};
    for (int key : {kF5, static_cast<int>(platform::kVkEscape)}) {
        // The steps stop the talk in the greeting, at the questions, during the player's line and
        // during the partner's line.
        for (int steps = 0; steps < 4; ++steps) {
            make(kTalkMafia).openWith(kPartner);
            if (steps >= 1) frame(kTalkShowMs);
            if (steps >= 2) screen->onScreenCommand(194);
            if (steps >= 3) voiceEnds();
            // A key released does not leave.
            screen->filterEvent(screens::key(platform::kWmKeyUp, key));
            EXPECT_TRUE(screen->isOpen());
            screen->filterEvent(screens::key(platform::kWmKeyDown, key));
            EXPECT_FALSE(screen->isOpen()) << key << " " << steps;
        }
    }
}

TEST_F(TalkScreenTest, APartnerWhoHasGoneEndsTheTalkBeforeAnyDeal) {
    link.deals[4] = {0, 300};
    greeted(kTalkPolice);
    link.partnerPresent = false;
    screen->onScreenCommand(192);
    EXPECT_FALSE(screen->isOpen());
    // The player's line is already playing when the partner is found gone, so the voice is in the
    // journal but no bribe is.
    EXPECT_EQ(link.take(), Journal{"play 03fSound"});

    // partnerPresent is still false, so this opening closes at once, without a greeting.
    make(kTalkNeighbour).openWith(kPartner);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_TRUE(link.take().empty());
}

TEST_F(TalkScreenTest, ARacketeerWhoRefusesIsAConsistencyFailure) {
    link.deals[8] = {2, 0};
    greeted(kTalkMafia);
    // The command runs in the death test's child process, so the report has to reach this one
    // through the log.
    EXPECT_EXIT(screen->onScreenCommand(194), ::testing::ExitedWithCode(kFatalExitCode), "");
    const std::string warnings = log();
    EXPECT_NE(warnings.find(kMafiaRefusesText), std::string::npos) << warnings;
}

}  // namespace
