// The running game answers every question its libraries ask: the game is
// started on the sample world, a single game and a network game hosted
// alone on loopback are entered, and every hook table entry still empty
// then is a failure that names it, unless it is one of the gaps still
// open, which are listed until they are answered.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tests/e2e_run.h"

namespace {

// The entries a game leaves empty on purpose, as "<game> Table.entry"
// (each with the reason); every other empty entry is a gap. None so far.
const std::set<std::string> kEmptyByDesign = {};

// The gaps still open, in a single game and a hosted one alike: each is
// named here until the game answers it, and the test fails as soon as one
// is answered, so that the list only ever shrinks. Nothing may be added.
const std::set<std::string> kStillOpen = {};

// The gaps the run reported for `game`.
std::vector<std::string> gapsOf(const e2e::E2eRun& run, const std::string& game) {
    std::vector<std::string> gaps;
    std::istringstream lines(run.errors());
    const std::string mark = "e2e: wiring gap " + game + " ";
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, mark.size(), mark) == 0) gaps.push_back(line.substr(mark.size()));
    return gaps;
}

// The run's standard error.
std::string expectNoGaps(const std::string& game, const std::vector<std::string>& allowed) {
    e2e::E2eRun run;
    const int code = run.run("wiring", {"game=" + game}, 240);
    e2e::expectCleanRun(run, code, allowed);
    if (run.errors().find("e2e: wiring checked " + game) == std::string::npos) {
        ADD_FAILURE() << "the wiring was not checked: " << run.errors();
        return run.errors();
    }
    const std::vector<std::string> gaps = gapsOf(run, game);
    for (const std::string& gap : gaps)
        if (!kEmptyByDesign.count(game + " " + gap) && !kStillOpen.count(gap))
            ADD_FAILURE() << "empty in a " << game << " game: " << gap;
    const std::set<std::string> found(gaps.begin(), gaps.end());
    for (const std::string& open : kStillOpen)
        if (!found.count(open)) ADD_FAILURE() << "answered now, take it off the open list: " << open;
    return run.errors();
}

// The game's interpreter ran the world's start-up file when the game read
// its data: the file's own expander is installed and it read the seven
// data files of the program's folder, none with a faulty entry. The
// roadside kinds' clusters each have bytes; the radar and the petrol
// station have bodies of their own.
TEST(GameWiring, ASingleGameLeavesNoHookEmpty) {
    const std::string errors = expectNoGaps("single", e2e::kSessionWarnings);
    const auto startUp = e2e::reportValues(errors, "start-up file");
    ASSERT_FALSE(startUp.empty()) << errors;
    EXPECT_EQ(startUp.at("expander"), 1) << errors;
    EXPECT_EQ(startUp.at("data_files"), 7) << errors;
    EXPECT_EQ(startUp.at("faults"), 0) << errors;
    // Every roadside kind's cluster has bytes: a present of the kind counts
    // against the object budget.
    const auto roadside = e2e::reportValues(errors, "roadside clusters");
    ASSERT_FALSE(roadside.empty()) << errors;
    EXPECT_GT(roadside.at("kinds"), 0) << errors;
    EXPECT_EQ(roadside.at("sized"), roadside.at("kinds")) << errors;
    // The speed camera's post and the petrol station's price sign are
    // their props' own bodies.
    const auto bodies = e2e::reportValues(errors, "prop bodies");
    ASSERT_FALSE(bodies.empty()) << errors;
    EXPECT_EQ(bodies.at("radar"), 1) << errors;
    EXPECT_EQ(bodies.at("petrol"), 1) << errors;
}

// The hosted game also shows the green start light's answer: the day,
// held since the start, runs.
TEST(GameWiring, ANetworkGameHostedAloneLeavesNoHookEmpty) {
    const std::string errors = expectNoGaps("host", e2e::kSessionWarnings);
    EXPECT_NE(errors.find("e2e: the green light let the day run"), std::string::npos) << errors;
}

}  // namespace
