// A semitrailer hitched as a person does it: the host of a network game
// (hosted alone) chooses the tractor make and drives it; the engine started on its key and the
// outside view chosen, it drives east from Town AA along the main road to
// the lay-by where the loaded semitrailer waits for a tractor, and hitches
// it with the coupling key, tows it off, lets it go with the key again and
// drives on alone (hitching.h). The pictures of the pair and of the
// semitrailer left behind go to the gallery; what the run saw is one line
// the test reads:
//   e2e: hitch: check=<the coupling's check where the tractor stopped>
//        coupled=<the key hitched it> settled=<kingpin drawn onto the fifth
//        wheel> gap=<metres between them, driving> towed=<metres the
//        semitrailer moved with the tractor> released=<the key let it go>
//        left=<metres it moved after> away=<metres the tractor drove alone>
//        loads=<the player's loads once coupled>
#include <cstdio>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/hitching.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
// The lay-by south of the main road, at whose end the semitrailer waits.
constexpr const char* kLayBy = "layby_1";
constexpr const char* kWaitingSemitrailer = "pos_road_1";
constexpr double kCruise = 20;
constexpr double kLayByStop = 6;
constexpr int kLayByFrames = 3000;

}  // namespace

int hitchScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    // The multiplayer page's last make, one click left of the first, is
    // the network game's tractor.
    hostAlone(driver, 1);
    driver.press(platform::kVkSpace);
    driver.frames(kSettleFrames);
    driver.press(platform::kVkA + ('V' - 'A'));
    driver.frames(kSettleFrames);
    const GameState now = driver.state();
    driveRoute(driver, roadRoute(now.x, now.y, kLayBy), kCruise, kLayByStop, kLayByFrames);
    const HitchReport hitch = hitchWaitingSemitrailer(driver, gallery, kWaitingSemitrailer);
    std::fprintf(stderr,
                 "e2e: hitch: check=%d coupled=%d settled=%d gap=%.2f towed=%.1f released=%d left=%.2f "
                 "away=%.1f loads=%d\n",
                 hitch.check, hitch.coupled ? 1 : 0, hitch.settled ? 1 : 0, hitch.gap, hitch.towed,
                 hitch.released ? 1 : 0, hitch.leftBehind, hitch.awayFrom, hitch.loads);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
