// What a person sees of the land: a new single game from the menu and the
// outside view behind the truck at Town AA's loading point, where a
// building and the dock's orange "LOADING" sign are in view. The moment is
// saved as a PNG into the run's folder ("land-<moment>.png").
#include <string>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "platform/window_messages.h"
#include "testkit/sample_land_textures.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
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

int inViewPixels(const ScreenPicture& p) {
    return static_cast<int>(kInView * p.width * p.height * (kWorldRegion.bottom - kWorldRegion.top));
}

ScreenPicture moment(GameDriver& driver, const std::string& name) {
    ScreenPicture picture = grabScreen();
    driver.check(picture.width > 0, "no picture of the device at " + name);
    driver.check(savePng(picture, "land-" + name + ".png"), "cannot save the picture of " + name);
    return picture;
}

}  // namespace

int landPicturesScenario(GameDriver& driver, const ScenarioArgs&) {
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

    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
