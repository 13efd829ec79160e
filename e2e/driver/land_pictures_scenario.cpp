// What a person sees of the land: a new single game from the menu and the
// outside view behind the truck at Town AA's loading point, where a
// building and the dock's orange "LOADING" sign are in view. The moment is
// saved into the run's gallery.
#include <cstdint>
#include <string>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "platform/window_messages.h"
#include "testkit/sample_land_textures.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
// The picture's world part: below the top panels, above the lower ones.
const Area kWorldRegion{0.0, 0.08, 1.0, 0.85};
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

// The pixels of the area whose colour passes the test.
int countPixels(const Picture& picture, bool (*test)(uint8_t, uint8_t, uint8_t), const Area& area) {
    const int x0 = static_cast<int>(area.left * picture.width),
              x1 = static_cast<int>(area.right * picture.width);
    const int y0 = static_cast<int>(area.top * picture.height),
              y1 = static_cast<int>(area.bottom * picture.height);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = picture.at(x, y);
            n += test(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
        }
    return n;
}

int inViewPixels(const Picture& p) {
    return static_cast<int>(kInView * p.width * p.height * (kWorldRegion.bottom - kWorldRegion.top));
}

Picture moment(GameDriver& driver, Gallery& gallery, const std::string& name, const std::string& caption) {
    Picture picture = gallery.take(name, caption);
    driver.check(!picture.empty(), "no picture of the device at " + name);
    return picture;
}

}  // namespace

int landPicturesScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    // The outside view, behind the truck.
    driver.press('V');
    driver.frames(kSettleFrames);

    const Picture loading =
        moment(driver, gallery, "loading-point", "Town AA's loading point from behind the truck");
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
