// Reports, player messages and the game-link services.
#include "ai/world/ai_report.h"

#include <gtest/gtest.h>

#include "ai/world/ai_cycle.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_messages.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

TEST(AiReport, TextLayout) {
    // The call takes the number first and the severity second, but the text opens with the
    // severity: 7 and 200 become "[200 7]". The number comes again after the source line, as in
    // ":42/7/".
    const std::string text =
        formatAiReport(7, 200, "ai/world/x.cpp", "$Id: x$", 42, "Duplicate node found", "", "");
    EXPECT_EQ(text.rfind("[200 7] ", 0), 0u);
    EXPECT_NE(text.find(" $Id: x$\nai/world/x.cpp:42/7/"), std::string::npos);
    // Empty further texts leave two spaces after the message.
    EXPECT_EQ(text.substr(text.size() - 22), "Duplicate node found  ");
    // Texts from data are never formats.
    const std::string data = formatAiReport(0, 256, "f", "v", 1, "%s%n%x", "%d", nullptr);
    // A null further text counts as an empty one, hence the trailing space. Used as a format, %s
    // and %n would read and write through arguments that were never passed.
    EXPECT_NE(data.find("%s%n%x %d "), std::string::npos);
}

TEST(AiReport, WarningSeverityLogsAndGoesOn) {
    // The logs are opened by bare name, so the temporary folder is made the current one to catch
    // them.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    aiReport(3, 200, "f.cpp", "v", 9, "No identity found", "a", "b");
    aiReport(4, 256, "f.cpp", "v", 9, "second", "", "");
    EXPECT_NE(dir.read("warn.log").find("[200 3]"), std::string::npos);
    const std::string log = dir.read("aimsg.log");
    // The first report is still in the log after the second, so reports are appended and do not
    // replace each other.
    EXPECT_NE(log.find("No identity found a b\n"), std::string::npos);
    EXPECT_NE(log.find("[256 4]"), std::string::npos);
}

TEST(AiReportDeathTest, LowerSeveritiesEndTheProgram) {
    // Severity 199 is the highest that ends the program; 200, used in the test above, returns to
    // the caller.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // The engine's fatal path writes "warn.log"; both logs name the fault.
    EXPECT_EXIT(aiReport(0, 199, "f.cpp", "v", 1, "Internal error 9903", "", ""),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("Internal error 9903"), std::string::npos);
    EXPECT_EXIT(reportInvalidId("NodeId", "(5)"), ::testing::ExitedWithCode(1), "");
    // An invalid id is always reported with severity 100 and number 33; the caller gives only the
    // type's name and the value as text.
    EXPECT_NE(dir.read("aimsg.log").find("[100 33]"), std::string::npos);
    EXPECT_NE(dir.read("warn.log").find("Invalid id NodeId (5)"), std::string::npos);
    EXPECT_EXIT(reportInternalError("04721", kAiSeverityFatalError), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("[1 0]"), std::string::npos);
    EXPECT_NE(dir.read("warn.log").find("Internal error 04721"), std::string::npos);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { installGameLink(&link); }
    void TearDown() override {
        // The link is a member of the fixture and dies with it, so the global pointer must be
        // cleared first. The competition setting is global too and would otherwise silence
        // messages in later tests.
        installGameLink(nullptr);
        setCompetitionSetup(false);
    }
    testkit::RecordingGameLink link;
};

TEST_F(LinkTest, PlayerMessagesNeedKindOneFirst) {
    PlayerMessageState state;
    const PlayerId p{3, 1};
    // The answer is passed back to the caller, so 5 shows that a message reached the game and 0
    // that it was dropped on the way.
    link.answer = 5;
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageMoved, nullptr), 0);  // before kind 1: dropped
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageAppeared, nullptr), 5);
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageMoved, nullptr), 5);
    setCompetitionSetup(true);
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageRoomChanged, nullptr), 0);
    setCompetitionSetup(false);
    // Muting holds back a result but not the removal, so the game still learns that a muted player
    // is gone.
    state.flags |= kPlayerMuted;
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageResult, nullptr), 0);
    EXPECT_EQ(deliverPlayerMessage(p, state, kMessageRemoved, nullptr), 5);
    // Dropped messages leave no trace at the link. The last figure is the message kind: 1
    // appeared, 4 moved, 7 removed.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"player 3 1", "player 3 4", "player 3 7"}));
}

TEST_F(LinkTest, SecondAppearanceIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    PlayerMessageState state;
    // This first appearance is noted in the state, which the child process below inherits; with a
    // fresh state the second call would be accepted.
    deliverPlayerMessage({1, 1}, state, kMessageAppeared, nullptr);
    EXPECT_EXIT(deliverPlayerMessage({1, 1}, state, kMessageAppeared, nullptr), ::testing::ExitedWithCode(1),
                "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 04721"), std::string::npos);
}

TEST_F(LinkTest, SwitchesMessagesAndBanners) {
    // A switch needs both its names: the first two calls each lack one and are missing from the
    // list of calls below, while the third goes through although its value is 0.
    updateSwitch("dr", "", 1);
    updateSwitch(nullptr, "StartKey", 1);
    updateSwitch("dr", "StartKey", 0);
    displayScreenMessage("MONEY_PAID");
    EXPECT_EQ(screenMessageText(), "MONEY_PAID");
    // Penalties add up until a banner takes them: banner 9 carries 100 + 50.5 = 150.5, and the
    // banners after it carry 0.
    addToPenaltyTotal(100.0);
    addToPenaltyTotal(50.5);
    eventBanner(9, nullptr);
    eventBanner(6, nullptr);
    char text[] = "fine";
    eventBanner(14, text);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"switch dr StartKey 0", "message 9 MONEY_PAID 00",
                                                    "banner 9 150.500000 null", "banner 6 0.000000 null",
                                                    "banner 14 0.000000 fine"}));
    deliverPresentEvent({2, 1}, kPresentCreated);
    EXPECT_EQ(link.calls.back(), "present 2 1");
}

TEST_F(LinkTest, ConditionalSwitches) {
    // Without full textures even an unconditional switch stays off, whatever its value.
    link.fullTextures = false;
    EXPECT_FALSE(conditionalSwitchOn(kUnconditional, 1.0));
    link.fullTextures = true;
    EXPECT_TRUE(conditionalSwitchOn(kUnconditional, 1.0));
    EXPECT_FALSE(conditionalSwitchOn(kUnconditional, 0.0));
    // The settings of the link carry over from step to step, so each check changes just the one
    // that decides it.
    link.hour = 22.0;
    EXPECT_FALSE(conditionalSwitchOn(kDayOnly, 1.0));
    link.hour = 12.0;
    EXPECT_TRUE(conditionalSwitchOn(kDayOnly, 1.0));
    // The scale runs against its name: 0.5 counts as bad weather and 0.1 as good. The hour is
    // still 12, so only the light decides here.
    link.light = 0.5;
    EXPECT_FALSE(conditionalSwitchOn(kGoodWeather, 1.0));
    EXPECT_FALSE(conditionalSwitchOn(kDayGoodWeather, 1.0));
    link.light = 0.1;
    EXPECT_TRUE(conditionalSwitchOn(kDayGoodWeather, 1.0));
    link.hour = -1.0;  // no weather-and-time object: never day
    EXPECT_FALSE(conditionalSwitchOn(kDayGoodWeather, 1.0));
}

}  // namespace
