// A petrol pump blown up by the truck: a new single game, the outside view,
// and the truck driven along the road from Town AA's loading point to its
// petrol station, then off the road into the nearest pump. The hit starts
// the station's explosion in the room: the pump's fireball (its blast
// pieces), then the long fires at the pump, and the station's object keeps
// the pump as blown and draws it so. The standing and the burning station
// are saved into the run's gallery; what the run saw is one line the test reads:
//   e2e: pump blast: pump=<number> process=<station explosions>
//        fireballs=<pump fireballs> fires=<fire jets> blast=<blast pieces>
//        state=<the station's pump state word> changed=<pixels changed>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/game_probe.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "effects/effect_pools.h"
#include "effects/room_effects.h"
#include "engine/task_manager.h"
#include "game/session/prop_body.h"
#include "game/session/world_objects.h"
#include "game/world/prop_events.h"
#include "net/system_view.h"
#include "render/group_nodes.h"
#include "testkit/sample_land.h"
#include "testkit/sample_towns.h"

namespace e2e {

namespace {

using Station = testkit::SamplePetrolStation;

constexpr int kSettleFrames = 10;
constexpr int kRouteFrames = 3000;
// The truck stops on the road this far from the fuel node, short of the
// station, and drives into the pump at this speed (a blast needs 5 m/s).
constexpr double kStopShort = 45;
constexpr double kHitSpeed = 9;
constexpr int kHitFrames = 400;
// The fireball of the first pump goes off within 1.5 s of the hit and
// lasts 2 s; its fires burn for a minute.
constexpr int kBlastFrames = 150;
constexpr int kPictureAfterFireball = 8;

int blastPieces() {
    return blastPool ? blastPool->usedCount() : 0;
}

int stationState() {
    const SessionProp* station = loadedProp(Station::kObjectId);
    return station ? station->state() : -1;
}

}  // namespace

int pumpBlastScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    GameState now = startNewSingleGame(driver);
    driver.press('V');
    driver.frames(kSettleFrames);
    const SessionProp* station = loadedProp(Station::kObjectId);
    driver.check(station && station->kind() == kClassPetrol,
                 "Town AA's petrol station is no petrol station object of the world");
    driver.check(stationState() == 0, "the station's pumps were blown before any hit");

    now = driveRoute(driver, roadRoute(now.x, now.y, Station::kFuelNode), 10, kStopShort, kRouteFrames);
    driver.frames(kSettleFrames);
    // The pump nearest to where the truck stands.
    int pump = 0;
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const testkit::Vec3 p = testkit::samplePumpPlace(Station::kFuelNode, k);
        const double d = std::hypot(p.x - now.x, p.y - now.y);
        if (d < best) best = d, pump = k;
    }
    const testkit::Vec3 at = testkit::samplePumpPlace(Station::kFuelNode, pump);
    driver.check(tasksNamed("BlowProcessBenzo") == 0, "the station blew up before the truck hit a pump");
    const Picture standing = gallery.take("pumps-standing", "Town AA's petrol station, its pumps standing");

    // Into the pump, until the station's explosion starts.
    const bool hit = driveUntil(driver, {"the pump", at.x, at.y, 0, kHitSpeed, false}, kHitFrames,
                                [](const GameState&) { return tasksNamed("BlowProcessBenzo") > 0; });
    driver.check(hit, "the truck drove into pump " + std::to_string(pump) + " and nothing blew up");
    noteTime("pump hit at frame " + std::to_string(driver.frameCount()));
    stopTruck(driver, kHitFrames);

    int process = 0, fireballs = 0, fires = 0, blast = 0, changed = 0, pictureAt = -1;
    for (int k = 0; k < kBlastFrames; ++k) {
        driver.frames(1);
        process = std::max(process, tasksNamed("BlowProcessBenzo"));
        const int balls = tasksNamed("mnBlow3");
        if (balls > 0 && fireballs == 0) pictureAt = k + kPictureAfterFireball;
        fireballs = std::max(fireballs, balls);
        fires = std::max(fires, tasksNamed("mnFire"));
        blast = std::max(blast, blastPieces());
        if (k == pictureAt) {
            const Picture burning =
                gallery.take("pump-blast", "The pump the truck hit blows up under the canopy and burns");
            changed = differingPixels(standing, burning, kWorldPart);
        }
    }
    const int state = stationState();
    char line[200];
    std::snprintf(line, sizeof line,
                  "pump blast: pump=%d process=%d fireballs=%d fires=%d blast=%d state=%d changed=%d", pump,
                  process, fireballs, fires, blast, state, changed);
    noteTime(line);
    driver.check(fireballs > 0 && blast > 0, "the hit pump threw no fireball");
    driver.check(fires > 0, "no fire burns at the blown pump");
    // The station keeps the blown pump in its state word (its low bit of
    // the pump's two).
    driver.check(state > 0 && (state & (1 << (2 * pump))) != 0,
                 "the station does not keep pump " + std::to_string(pump) + " as blown");
    // The station's object draws the blown pump as blown, and the scorch
    // over its forecourt: the switches its body sets show their second
    // child, which holds a drawing.
    if (const SessionProp* blown = loadedProp(Station::kObjectId); blown && blown->body()) {
        PropBody& body = *blown->body();
        body.applyState();
        for (size_t k : {size_t{0}, static_cast<size_t>(pump) + 1}) {
            auto* key = k < body.switches().size() ? dynamic_cast<qvCaseNode*>(body.switches()[k]) : nullptr;
            driver.check(key && key->selectedList() == 1 && key->childList(1),
                         std::string("the station's switch ") + (key ? key->getName() : "(none)") +
                             " does not draw its blown state");
        }
    } else {
        driver.fail("the station has no drawn body after the blast");
    }
    driver.check(pictureAt >= 0 && pictureAt < kBlastFrames, "the fireball came too late to be seen");
    driver.check(changed > 0, "the blast changed nothing in the picture");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
