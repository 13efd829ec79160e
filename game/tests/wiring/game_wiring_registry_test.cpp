// The game's own wiring registry: every table and link it names is named
// once and whole, and the game as the program installs it answers every
// question of the program's start, and of a single game's session once
// the game has started on the sample world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/tests/sample_session_fixture.h"
#include "game/wiring/program_parts.h"
#include "game/wiring/wiring_check.h"

namespace game_wiring_registry_test {

using Strings = std::vector<std::string>;

TEST(GameWiringRegistry, NamesEveryEntryOfEveryTableOnce) {
    EXPECT_EQ(gameWiring().faults(), Strings{});
    // The tables the session's start fills and the links of both moments
    // are all there, among them those the counting check never saw.
    const Strings names = gameWiring().names();
    for (const char* name : {"GameHooks.startPlayerSession", "WorldEventScreens.showResult", "VehicleGameLink",
                             "ViewerLink", "EffectsLink", "HudLink", "TalkLink", "CopterGameLink", "GameLink"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

class GameWiringSession : public sample_session::SampleSessionTest {};

TEST_F(GameWiringSession, TheProgramsPartsAnswerItsStartAndASingleGameItsSession) {
    // The parts are installed as the program installs them, after the
    // fixture has cleared the game's state and before the application.
    ASSERT_NO_FATAL_FAILURE(startApplication(installProgramParts));
    EXPECT_EQ(gameWiring().gaps(WiringScope::kProgram), Strings{});
    // The session's own answers come with its world.
    EXPECT_FALSE(gameWiring().gaps(WiringScope::kSession).empty());
    frontEndHooks().startGame(nullptr, 1);
    ASSERT_EQ(session().world, app->world());
    EXPECT_EQ(gameWiring().gaps(WiringScope::kSession), Strings{});
}

}  // namespace game_wiring_registry_test
