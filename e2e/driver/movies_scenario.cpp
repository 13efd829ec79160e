// The front end's movies as a person meets them: the intro plays at the
// start and gives way to the main menu by itself; the DEMO button plays
// the demo, which Enter does not stop and which returns to the menu at its
// end; a second demo ends at once on Esc. The movies' pictures go to the
// run's gallery; what the run saw is one line "e2e: movies: ...".
#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "game/front_end/main_menu_screen.h"
#include "platform/window_messages.h"
#include "testkit/sample_movies.h"

namespace e2e {

namespace {

// The movies play on the wall clock; each is given twice its length and a
// second more before the wait fails.
double allowedSeconds(int movieFrames) {
    return 2.0 * movieFrames / testkit::kSampleMovieFramesPerSecond + 1.0;
}

// Each movie's own colour fills most of its picture.
constexpr double kMovieShare = 0.3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void checkMenuBack(GameDriver& driver, const GameState& menu, const std::string& after) {
    driver.check(menu.displayWidth == 800 && menu.displayHeight == 600,
                 "after the " + after + " the main menu shows in 800 x 600, not " +
                     std::to_string(menu.displayWidth) + " x " + std::to_string(menu.displayHeight));
}

// Runs frames while the movie's screen shows until `shown` holds for the
// picture of a frame (a movie shows a picture once its time has come, and
// a slow frame may pass several), which is kept; fails when the movie ends
// first.
template <typename Shown>
Picture moviePicture(GameDriver& driver, const std::string& screen, int movieFrames, const std::string& what,
                     Shown shown) {
    Picture picture;
    driver.waitForWithin(
        what,
        [&](const GameState& s) {
            if (s.screen != screen) driver.fail("the " + screen + " ended before " + what);
            picture = readPicture();
            return shown(picture);
        },
        allowedSeconds(movieFrames));
    return picture;
}

double movieColourShare(const Picture& picture, uint32_t colour) {
    return shareOf(picture, ColourClass{"movie", {colour}});
}

}  // namespace

int moviesScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    const auto started = std::chrono::steady_clock::now();
    driver.waitFor(
        "the intro", [](const GameState& s) { return s.screen == "intro"; }, kMenuFrames);
    const Picture intro = moviePicture(
        driver, "intro", testkit::kSampleIntroFrames, "its ground showed",
        [](const Picture& p) { return movieColourShare(p, testkit::kSampleIntroGround) >= kMovieShare; });
    gallery.save(intro, "intro", "The intro at the start: the game's name over its ground");
    const double introShare = movieColourShare(intro, testkit::kSampleIntroGround);
    const GameState menu = driver.waitForWithin(
        "the main menu after the intro", [](const GameState& s) { return s.screen == "main menu"; },
        allowedSeconds(testkit::kSampleIntroFrames));
    const double introSeconds = secondsSince(started);
    checkMenuBack(driver, menu, "intro");
    gallery.take("menu-after-intro", "The main menu once the intro has ended by itself");

    driver.clickControl(mainMenu(), kMenuDemo);
    driver.waitFor(
        "the demo", [](const GameState& s) { return s.screen == "demo"; }, kScreenFrames);
    const auto demoStarted = std::chrono::steady_clock::now();
    const Picture first = moviePicture(
        driver, "demo", testkit::kSampleDemoFrames, "its sky showed",
        [](const Picture& p) { return movieColourShare(p, testkit::kSampleDemoSky) >= kMovieShare; });
    gallery.save(first, "demo-start", "The demo from the menu's DEMO button");
    const double demoShare = movieColourShare(first, testkit::kSampleDemoSky);
    // Enter does not stop the demo.
    driver.press(platform::kVkReturn);
    driver.frames(2);
    driver.check(driver.state().screen == "demo", "Enter stopped the demo");
    // The lorry drives on: a later picture differs.
    const Picture later = moviePicture(driver, "demo", testkit::kSampleDemoFrames, "its lorry moved",
                                       [&](const Picture& p) { return differingPixels(first, p) > 0; });
    gallery.save(later, "demo-later", "The demo later on: the lorry on its way to Town BB");
    const int moved = differingPixels(first, later);
    const GameState afterDemo = driver.waitForWithin(
        "the main menu after the demo", [](const GameState& s) { return s.screen == "main menu"; },
        allowedSeconds(testkit::kSampleDemoFrames));
    const double demoSeconds = secondsSince(demoStarted);
    checkMenuBack(driver, afterDemo, "demo");

    // A key other than Enter ends the demo at the next drawing.
    driver.clickControl(mainMenu(), kMenuDemo);
    driver.waitFor(
        "the second demo", [](const GameState& s) { return s.screen == "demo"; }, kScreenFrames);
    driver.press(platform::kVkEscape);
    const GameState skipped = driver.waitFor(
        "the main menu after Esc", [](const GameState& s) { return s.screen == "main menu"; }, kScreenFrames);
    checkMenuBack(driver, skipped, "demo ended by Esc");

    std::fprintf(stderr,
                 "e2e: movies: intro_share=%.3f intro_seconds=%.2f demo_share=%.3f demo_seconds=%.2f "
                 "demo_changed_pixels=%d\n",
                 introShare, introSeconds, demoShare, demoSeconds, moved);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
