// The codes typed while paused.
#include "game/app/cheat_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/game_state.h"

namespace {

// At namespace scope, because the sink lambda captures nothing and can still reach it here. SetUp
// empties it, so one test's commands do not count in the next.
std::vector<int> commands;

class CheatCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        commands.clear();
        setCheatCommandSink([](int code) { commands.push_back(code); });
    }
    // The cast keeps characters above 127 from reaching the checker as negative keys.
    void type(const std::string& keys) {
        for (char c : keys) checkCheatCode(static_cast<unsigned char>(c));
    }
};

TEST_F(CheatCodesTest, EachCodeSetsItsSwitch) {
    const struct {
        const char* code;
        int CheatSwitches::*field;
    } cases[] = {{"QXMENDUP", &CheatSwitches::repairCheat},
                 {"QXBOOSTER", &CheatSwitches::turbineCheat},
                 {"QXRESTORE", &CheatSwitches::recoverCheat},
                 {"QXTANKUP", &CheatSwitches::fillUpCheat},
                 {"QXATL", &CheatSwitches::mapCheat}};
    for (const auto& c : cases) {
        resetGameState();
        // The sink is set again after the reset, so the final check for no commands does not
        // depend on whether a reset keeps it.
        setCheatCommandSink([](int code) { commands.push_back(code); });
        type(c.code);
        EXPECT_EQ(cheatSwitches().*c.field, 1) << c.code;
        EXPECT_EQ(cheatSwitches().minesOff, 0) << c.code;
    }
    EXPECT_TRUE(commands.empty());
}

TEST_F(CheatCodesTest, AWrongLetterClearsAndStartsNothing) {
    type("QXAQL");  // the wrong 'Q' is a first letter, but does not begin again
    EXPECT_EQ(cheatSwitches().mapCheat, 0);
    // If wrong letters were merely skipped, the QXA typed before and this TL would complete QXATL.
    // The switch staying 0 shows that the typed part was thrown away.
    type("TL");
    EXPECT_EQ(cheatSwitches().mapCheat, 0);
    type("QXATL");
    EXPECT_EQ(cheatSwitches().mapCheat, 1);
}

TEST_F(CheatCodesTest, SimulationCodesAndEverything) {
    type("QXPATHS");
    type("QXJACKPOT");
    EXPECT_EQ(commands, (std::vector<int>{2, 3}));
    commands.clear();
    type("QXEVERYPERK");
    // Command 1 comes on top of the 2 and 3 that the two codes above sent.
    EXPECT_EQ(commands, (std::vector<int>{1, 2, 3}));
    const CheatSwitches& s = cheatSwitches();
    // With switches of 0 or 1, a sum of 5 means that all five are set.
    EXPECT_EQ(s.repairCheat + s.turbineCheat + s.recoverCheat + s.fillUpCheat + s.mapCheat, 5);
    EXPECT_EQ(s.minesOff, 1);
}

TEST_F(CheatCodesTest, CodesWithoutEffectAndOddKeys) {
    type("QXCABS");
    type("BOOMLESS");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(cheatSwitches().mapCheat, 0);
    // A key beyond one byte would read as 'Q' when cut; it clears instead.
    type("QXAT");
    // 0x14C cut to one byte is 0x4C, the letter L, which would complete the QXAT typed just
    // before.
    checkCheatCode(0x100 + 'L');
    EXPECT_EQ(cheatSwitches().mapCheat, 0);
    checkCheatCode(0);
    type("QXATL");
    EXPECT_EQ(cheatSwitches().mapCheat, 1);
}

}  // namespace
