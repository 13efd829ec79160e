// The front end's movies on the sample world: the intro plays at the start
// and ends in the main menu by itself, the DEMO button plays the demo back
// to the menu, and a key ends it early. Their pictures go to the gallery.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"
#include "testkit/sample_movies.h"

namespace {

TEST(E2eMovies, TheIntroPlaysAtTheStartAndTheDemoButtonPlaysTheDemo) {
    e2e::E2eRun run;
    const int code = run.run("movies");
    e2e::expectCleanRun(run, code, e2e::kStartupWarnings);
    const auto seen = e2e::reportValues(run.errors(), "movies");
    ASSERT_FALSE(seen.empty()) << run.errors();
    // Each played on the wall clock at least the length it was written with.
    EXPECT_GE(seen.at("intro_seconds"),
              0.9 * testkit::kSampleIntroFrames / testkit::kSampleMovieFramesPerSecond)
        << run.errors();
    EXPECT_GE(seen.at("demo_seconds"),
              0.9 * testkit::kSampleDemoFrames / testkit::kSampleMovieFramesPerSecond)
        << run.errors();
}

}  // namespace
