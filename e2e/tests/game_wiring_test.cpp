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

TEST(GameWiring, ASingleGameLeavesNoHookEmpty) {
    expectNoGaps("single", e2e::kSessionWarnings);
}

// The hosted game also shows the green start light's answer: the day,
// held since the start, runs.
TEST(GameWiring, ANetworkGameHostedAloneLeavesNoHookEmpty) {
    const std::string errors = expectNoGaps("host", e2e::kSessionWarnings);
    EXPECT_NE(errors.find("e2e: the green light let the day run"), std::string::npos) << errors;
}

}  // namespace
