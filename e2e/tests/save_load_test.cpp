// Saving and loading on the sample world through the game's own menus and
// keys: a new game driven a little is saved from the Esc menu under "e2e",
// driven on, quick saved by its key, driven on, and loaded again from the
// Esc menu: the truck stands where it was saved, cash, loads and hour as
// saved; the quick load key then brings back the quick save the same way.
// A cut copy of the profile put in its place is refused by the load screen
// and the quick load key, the quick save key does not write over it, and
// the game goes on. A second start of the program loads "e2e" from the
// single game page and finds the same state.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 150;
constexpr const char* kRefusal = "Unable open file for player.";

struct SavedState {
    double x = 0, y = 0, cash = 0;
    int loads = 0;
};

// The "e2e: saved ..." line the saving run wrote.
bool savedStateOf(const std::string& errors, SavedState& saved) {
    const size_t at = errors.find("e2e: saved x=");
    if (at == std::string::npos) return false;
    return std::sscanf(errors.c_str() + at, "e2e: saved x=%lf y=%lf cash=%lf loads=%d", &saved.x, &saved.y,
                       &saved.cash, &saved.loads) == 4;
}

TEST(E2eSaveLoad, SavedFromTheEscMenuLoadsInGameAndAfterARestart) {
    e2e::E2eRun run;
    const int code = run.run("save-load", {"name=e2e"}, kWallSeconds);
    // The cut profile's refusals: by the load screen and the quick load key
    // (with its path), by the quick save key (with the driver's name).
    std::vector<std::string> allowed = e2e::kSessionWarnings;
    allowed.push_back(kRefusal);
    e2e::expectCleanRun(run, code, allowed);
    EXPECT_NE(run.errors().find("e2e: cut profile refused at frame"), std::string::npos) << run.errors();
    const std::string warnings = run.read("warn.log");
    size_t refusals = 0;
    for (size_t at = warnings.find(kRefusal); at != std::string::npos; at = warnings.find(kRefusal, at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 3u) << warnings;
    SavedState saved;
    ASSERT_TRUE(savedStateOf(run.errors(), saved)) << run.errors();

    const int again = run.run("load-game",
                              {"x=" + std::to_string(saved.x), "y=" + std::to_string(saved.y),
                               "cash=" + std::to_string(saved.cash), "loads=" + std::to_string(saved.loads)},
                              kWallSeconds);
    e2e::expectCleanRun(run, again, allowed);  // the same warn.log, read on
    EXPECT_NE(run.errors().find("e2e: loaded at frame"), std::string::npos) << run.errors();
}

}  // namespace
