// The speed camera a person meets first: a new single game, the engine
// started on its key and the lorry driven east from Town AA's loading
// point on the accelerator, steered by the arrow keys, as the README's
// "How to play" says. The camera's sign stands in view before it; past the
// camera the speeding banner shows the limit and the lorry's speed, and the
// fine is taken from the cash.
#include <cstdio>
#include <optional>
#include <string>

#include "ai/rules/fines.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "game/hud/hud_link.h"
#include "game/hud/message_banner.h"
#include "platform/window_messages.h"
#include "testkit/sample_speed_cameras.h"
#include "testkit/sim_world.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 3;
constexpr int kDriveFrames = 3000;
constexpr int kStopFrames = 600;
// Faster than the lorry goes on the accelerator alone by the camera: the
// accelerator stays down all the way.
constexpr double kFullSpeed = 40.0;
// The eastbound lane's middle, south of the road's centre line.
constexpr double kLaneY = -2.0;
// The sign is taken in view from this far before it.
constexpr double kSignSeenFrom = 45.0;
// The frames are drawn from this far (metres) short of where the sign is
// pictured, more than the lorry covers in a frame: the frame the picture
// is taken after is then drawn whole.
constexpr double kDrawnBeforeTheSign = 10.0;
// The banner shows the limit less this grace.
constexpr int kSpeedGraceKmh = 5;
// The sign's red border (sample_land_textures.cpp), and where it shows: in
// the world above the cab's dashboard, whose needles are red too.
constexpr Area kAboveTheDashboard{0, 0.2, 1, 0.55};
// Pixels of the border a 640-pixel-wide picture shows of the sign 45 m
// ahead: the board is 4 m wide, some 40 pixels there.
constexpr int kLeastBorderPixels = 20;

ColourClass signBorderColours() {
    return {"the camera sign's red border", {0xD21E1E}};
}

struct CameraSeen {
    bool signTaken = false;
    int borderPixels = 0;
    bool banner = false;
    std::string bannerText;
    int limit = 0, speed = 0;
    double cashBefore = 0, cashAfter = 0;
};

}  // namespace

int speedCameraScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    const GameState start = startNewSingleGame(driver);
    driver.press(platform::kVkSpace);  // the engine starts on its key
    driver.frames(kSettleFrames);
    const double signX = testkit::kSimMainCameraX - testkit::kSpeedCameraSignAhead;
    const double pastCamera = testkit::kSimMainCameraX + testkit::kSimZoneRadius + 5;
    CameraSeen seen;
    // The drive from the start to some way short of the sign runs unseen
    // (autopilot.h); from there on every frame is drawn, for the sign's
    // picture and for the banner's on the frame it first shows.
    std::optional<GameDriver::SeenFrames> drawn;
    const auto watch = [&](const GameState& before, const GameState& after) {
        if (!drawn && after.x > signX - kSignSeenFrom - kDrawnBeforeTheSign) drawn.emplace(driver);
        if (!seen.signTaken && after.x > signX - kSignSeenFrom) {
            seen.signTaken = true;
            const Picture sign =
                gallery.take("speed-camera-sign", "The speed camera's sign on the main road east of Town AA");
            seen.borderPixels = countIn(sign, signBorderColours(), kAboveTheDashboard);
        }
        const MessageBanner* banner = currentBanner();
        if (!seen.banner && after.bannerType == kBannerEvent && banner &&
            banner->value1() == kBannerSpeedingOnTheSpot) {
            seen.banner = true;
            seen.bannerText = after.bannerText;
            seen.cashBefore = before.cash;
            seen.cashAfter = after.cash;
            hudLink().speedCameraFigures(seen.limit, seen.speed);
            gallery.take("speed-camera-main-road",
                         "The speed camera's banner on the main road east of Town AA");
        }
    };
    {
        const DriveTarget east{"the junction", 1000.0, kLaneY, 30.0, kFullSpeed, false};
        const bool passed = driveUntil(
            driver, east, kDriveFrames, [&](const GameState& s) { return s.x > pastCamera; }, watch);
        driver.check(passed, "the lorry did not pass the speed camera");
        drawn.reset();
    }
    const GameState stopped = stopTruck(driver, kStopFrames);
    driver.check(start.x < signX, "the game did not start before the camera's sign");
    driver.check(seen.signTaken, "the camera's sign was never in view");
    driver.check(
        seen.borderPixels >= kLeastBorderPixels,
        "the camera's sign shows " + std::to_string(seen.borderPixels) + " pixels of its red border");
    driver.check(seen.banner, "the speed camera showed no speeding banner");
    const int limit = static_cast<int>(testkit::kSimMainCameraLimitKmh) - kSpeedGraceKmh;
    driver.check(seen.limit == limit,
                 "the banner's limit is " + std::to_string(seen.limit) + ", not " + std::to_string(limit));
    driver.check(seen.speed > testkit::kSimMainCameraLimitKmh,
                 "the banner's speed " + std::to_string(seen.speed) + " km/h is not over the limit");
    driver.check(seen.cashAfter < seen.cashBefore, "the speeding was not fined");
    std::fprintf(stderr, "e2e: the main road's speed camera fined %.0f at %d km/h (banner \"%s\")\n",
                 seen.cashBefore - seen.cashAfter, seen.speed, seen.bannerText.c_str());
    std::fprintf(stderr, "e2e: the lorry stopped at (%.1f %.1f)\n", stopped.x, stopped.y);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
