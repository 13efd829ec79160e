// The front-end walk on the sample world (see front_end_walk_scenario.cpp):
// the main menu's pages, a single game's panels and its Esc menu's pages
// reached by clicks and keys, each stop checked and its picture kept in the
// build's end-to-end gallery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eFrontEndWalk, EachPageShowsWholeAndDoesItsTask) {
    e2e::E2eRun run;
    const int code =
        run.run("front-end-walk", {std::string("gallery=") + ROVAN_E2E_GALLERY "/front-end-walk"}, 420);
    // The next-adapter arrow probes an adapter the machine does not have:
    // the device's refusal of each size is written to the warning log.
    std::vector<std::string> allowed = e2e::kSessionWarnings;
    allowed.push_back("can not find device");
    e2e::expectCleanRun(run, code, allowed);
}

}  // namespace
