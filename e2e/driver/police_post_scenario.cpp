// The police post on the loop road as a person meets it: a new single game,
// the load at Town AA taken on the buy key, the engine started, and the
// lorry driven along the roads north to Town CC, where it waits until the
// police man the post east of the town: their spike strip then lies across
// the road west of the post. The lorry drives east over it, and its tyres
// are torn. The strip before the lorry, seen from behind it, is saved into
// the run's gallery.
#include <algorithm>
#include <cstdio>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "game/wiring/player_session_wiring.h"
#include "physics/car_v.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "testkit/sample_ambushes.h"
#include "vehicles/vehicle/vehicle.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 3;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');
constexpr double kCruise = 20;
constexpr int kDriveFrames = 9000;
// The police man their posts on their rounds (every five minutes of the
// game, and as a load is taken); the lorry waits at Town CC through two.
constexpr int kMannedFrames = 16000;
// The strip is taken in view from this far before it.
constexpr double kLookFrom = 20;
// The lorry drives east in its lane, south of the loop road's middle, to
// this far past the strip.
constexpr double kEastLaneY = 1498;
constexpr double kPastStrip = 15;
// A rim is torn through once its damage is whole, and still whole below a
// hundredth: the drive to Town CC may scuff one by some millionths.
constexpr float kTorn = 1.0f;
constexpr float kWhole = 0.01f;

// The worst rim of the player's truck (0 whole, 1 torn through).
float worstRim() {
    _Vehicle* truck = playerVehicle();
    const _Car_V* model = truck ? truck->physicalModel() : nullptr;
    if (!model) return 0;
    float worst = 0;
    for (int i = 0; i < model->wheelsInUse(); ++i) worst = std::max(worst, model->damage[DC_RIM + i].value);
    return worst;
}

// The strip lies across the road while the post's switch shows it.
bool stripLaid() {
    return getSwitchIndex(findNodeIn(nullptr, testkit::SampleSpikeStrip::kSwitch)) == 1;
}

}  // namespace

int policePostScenario(GameDriver& driver, const ScenarioArgs& args) {
    using Strip = testkit::SampleSpikeStrip;
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    for (int k = 0; k < 20 && driver.state().loads == 0; ++k) driver.press(platform::kVkAdd);
    driver.check(driver.state().loads > 0, "the load at Town AA was not taken");
    driver.press(platform::kVkSpace);
    driver.press(kVkV);  // the outside view, behind the lorry
    driver.frames(kSettleFrames);

    const GameState start = driver.state();
    const std::vector<RoutePoint> toTown = roadRoute(start.x, start.y, "cc_entry");
    driver.check(!toTown.empty(), "no road leads to Town CC");
    const GameState atTown = driveRoute(driver, toTown, kCruise, 12, kDriveFrames);
    noteTime("police post: the lorry stands at Town CC after frame " + std::to_string(driver.frameCount()));
    {
        const GameDriver::UnseenFrames unseen(driver);
        driver.waitFor(
            "the police to man the post on the loop road", [](const GameState&) { return stripLaid(); },
            kMannedFrames);
    }
    noteTime("police post: manned at frame " + std::to_string(driver.frameCount()));

    // East over the strip towards the post; the strip is taken in view as the lorry
    // comes up to it.
    bool seen = false, laidAtStrip = false;
    float rimsBefore = 0;
    const auto watch = [&](const GameState&, const GameState& after) {
        if (seen || after.x < Strip::x - kLookFrom) return;
        seen = true;
        laidAtStrip = stripLaid();
        rimsBefore = worstRim();
        gallery.take("police-post-spike-strip",
                     "The police's spike strip across the loop road east of Town CC, laid while their post "
                     "beside the road is manned");
    };
    {
        const GameDriver::SeenFrames drawn(driver);
        const DriveTarget east{"the police post", Strip::x + kPastStrip * 2, kEastLaneY, 0, kCruise, false};
        const bool crossed = driveUntil(
            driver, east, kDriveFrames, [](const GameState& s) { return s.x > Strip::x + kPastStrip; },
            watch);
        driver.check(crossed, "the lorry did not cross the strip");
    }
    const GameState there = stopTruck(driver, kDriveFrames);
    driver.check(seen, "the strip was never in view");
    driver.check(laidAtStrip, "the strip was taken up before the lorry came to it");
    driver.check(rimsBefore < kWhole, "the lorry's tyres were torn before the strip (worst rim " +
                                          std::to_string(rimsBefore) + ")");
    const float rims = worstRim();
    driver.check(rims >= kTorn, "the strip left the lorry's worst tyre at " + std::to_string(rims) +
                                    " of its damage, not torn through");
    std::fprintf(stderr,
                 "e2e: the spike strip tore the lorry's tyres (worst rim %.2f), standing at (%.0f %.0f)\n",
                 rims, there.x, there.y);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
