// What a person sees of the land: a new single game from the menu, the
// outside view behind the truck at Town AA's loading point (a building and
// the dock's orange "LOADING" sign in view), then along the road towards
// Town BB (trees beside the road, and a skyline of hills and mountains that
// is not one straight line). Each moment is saved as a PNG into the run's
// folder ("land-<moment>.png").
#include <algorithm>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "platform/window_messages.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sim_world.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
constexpr int kDriveFrames = 3000;
// The picture's world part: below the top panels, above the lower ones.
const PictureRegion kWorldRegion{0.0, 0.08, 1.0, 0.85};
// At least this share of the world part shows a thing for it to count as
// in view (of an 800 x 600 picture, some 500 pixels).
constexpr double kInView = 0.0015;

bool near(int value, int wanted, int slack) {
    return value >= wanted - slack && value <= wanted + slack;
}

// The dock sign's orange, lit anywhere from dim to full.
bool dockSign(uint8_t r, uint8_t g, uint8_t b) {
    return r > 90 && b < r / 5 && g * 10 > r * 3 && g * 10 < r * 7;
}
// The houses' and warehouses' walls: the light render and the brick, both
// with their windows' frames.
bool wall(uint8_t r, uint8_t g, uint8_t b) {
    const bool render = r > 60 && near(g * 100 / r, 93, 5) && near(b * 100 / r, 79, 6);
    const bool brick = r > 60 && near(g * 100 / r, 53, 6) && near(b * 100 / r, 41, 6);
    return render || brick;
}
// The trees' crowns, both sides.
bool crown(uint8_t r, uint8_t g, uint8_t b) {
    const bool light = g > 30 && near(r * 100 / g, 100 * testkit::kCrownRed / testkit::kCrownGreen, 6) &&
                       near(b * 100 / g, 100 * testkit::kCrownBlue / testkit::kCrownGreen, 6);
    const bool dark = g > 30 &&
                      near(r * 100 / g, 100 * testkit::kCrownDarkRed / testkit::kCrownDarkGreen, 6) &&
                      near(b * 100 / g, 100 * testkit::kCrownDarkBlue / testkit::kCrownDarkGreen, 6);
    return light || dark;
}
// The sky: the clear colour of the world's colour table.
bool sky(uint8_t r, uint8_t g, uint8_t b) {
    return r == 0x87 && g == 0xAF && b == 0xD7;
}

int inViewPixels(const ScreenPicture& p) {
    return static_cast<int>(kInView * p.width * p.height * (kWorldRegion.bottom - kWorldRegion.top));
}

ScreenPicture moment(GameDriver& driver, const std::string& name) {
    ScreenPicture picture = grabScreen();
    driver.check(picture.width > 0, "no picture of the device at " + name);
    driver.check(savePng(picture, "land-" + name + ".png"), "cannot save the picture of " + name);
    return picture;
}

testkit::SimNode node(const std::string& name) {
    for (const testkit::SimNode& n : testkit::simWorldNodes())
        if (n.name == name) return n;
    return {};
}

}  // namespace

int landPicturesScenario(GameDriver& driver, const ScenarioArgs& args) {
    startNewSingleGame(driver);
    // The outside view, behind the truck.
    driver.press('V');
    driver.frames(kSettleFrames);

    const ScreenPicture loading = moment(driver, "loading-point");
    const int signs = countPixels(loading, dockSign, kWorldRegion);
    const int walls = countPixels(loading, wall, kWorldRegion);
    noteTime("loading point: " + std::to_string(signs) + " sign and " + std::to_string(walls) +
             " wall pixels at frame " + std::to_string(driver.frameCount()) + " after");
    driver.check(signs >= inViewPixels(loading), "the dock sign is not in view at Town AA's loading point");
    driver.check(walls >= inViewPixels(loading), "no building in view at Town AA's loading point");

    // East along the main road, past the police post, towards the junction.
    const testkit::SimNode post = node("ambush_police_1");
    driveTo(driver,
            {"the road to Town BB", post.x + 150, post.y, 10, static_cast<double>(args.number("cruise", 14)),
             false},
            kDriveFrames);
    const ScreenPicture road = moment(driver, "road-to-bb");
    const int trees = countPixels(road, crown, kWorldRegion);
    const std::vector<int> rows = skyline(road, sky, kWorldRegion);
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
    noteTime("road to Town BB: " + std::to_string(trees) + " tree pixels, skyline rows " +
             std::to_string(*low) + " to " + std::to_string(*high) + " at frame " +
             std::to_string(driver.frameCount()) + " after");
    driver.check(trees >= inViewPixels(road), "no trees in view on the road to Town BB");
    // A horizon of hills and mountains rises and falls across the picture
    // by more than a flat ground's edge would (a few rows of tilt).
    driver.check(*high - *low >= road.height / 40, "the horizon is one straight line");
    driver.check(*high < road.height * kWorldRegion.bottom, "no ground meets the sky on the road to Town BB");

    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
