// Fire and explosions a person sees: in a new single game the truck and
// the tanker semitrailer that stands on the road toward town BB are set on
// fire, as the police helicopter's gun does. The vehicles' fires hand them
// to the game: the burning truck blows (a small explosion of fire jets at
// its flame point) and throws flames and smoke, and the game starts the
// tanker's explosion in the room, whose blasts go off along the tank one
// after another, each a fireball. The run counts the room's fire and
// explosion tasks and the pieces in the effect pools, and saves the view
// behind the truck before and while it burns into the gallery; what it saw
// is one line the test reads:
//   e2e: fire: blows=<small explosions> process=<tanker explosions>
//        fireballs=<tanker fireballs> fires=<fire jets> flames=<flame
//        pieces> blast=<blast pieces> smoke=<smoke pieces>
//        changed=<pixels of the view changed by the fire>
//        fire_pictured=<fire materials drawn with a picture, of>
//        fire_materials=<n> smoke_pictured=… smoke_materials=…
//        parts_pictured=… parts_materials=…
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/driver/game_probe.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/room_effects.h"
#include "engine/task_manager.h"
#include "net/system_view.h"
#include "physics/car_tech.h"
#include "platform/window_messages.h"
#include "render/material.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
// The tanker's blasts go off 1.5 s apart; a few of them within this.
// The tanker's first blasts go off within three seconds; the truck's
// flames stand high after one.
constexpr int kBlastFrames = 80;
constexpr int kPictureFrame = 30;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');

template <class T>
int used(EffectPool<T>* pool) {
    return pool ? pool->usedCount() : 0;
}

// The tanker semitrailer nearest to the truck, and how far it is.
_Vehicle* nearestTanker(const GameState& truck, double& distance) {
    _Vehicle* best = nullptr;
    distance = 1e30;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        if (v->kind() != 2 || v->tech().trailerType != 3) continue;
        const double d = std::hypot(v->M.row[3].x - truck.x, v->M.row[3].y - truck.y);
        if (d < distance) best = v, distance = d;
    }
    return best;
}

// The materials of an effect family that draw with a picture.
int pictured(const MaterialFamily& family) {
    int n = 0;
    for (int k = 0; k < family.count; ++k) n += family.materials[k] && family.materials[k]->textured();
    return n;
}

}  // namespace

int fireScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    const GameState now = startNewSingleGame(driver);
    driver.press(kVkV);
    driver.frames(kSettleFrames);
    const Picture before = gallery.take("before", "Behind the truck at town AA's loading point");

    // As the police helicopter's gun sets a vehicle alight: the truck, and
    // the tanker that stands on the road toward town BB.
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    double distance = 0;
    _Vehicle* tanker = nearestTanker(now, distance);
    driver.check(truck != nullptr, "no truck to set on fire");
    driver.check(tanker != nullptr, "no tanker semitrailer in the world");
    truck->fire.ignite();
    tanker->fire.ignite();

    int blows = 0, process = 0, fireballs = 0, fires = 0, flames = 0, blast = 0, smoke = 0, changed = 0;
    for (int k = 0; k < kBlastFrames; ++k) {
        driver.frames(1);
        blows = std::max(blows, tasksNamed("_Blow"));
        process = std::max(process, tasksNamed("BlowProcessTank"));
        fireballs = std::max(fireballs, tasksNamed("mnBlow2"));
        fires = std::max(fires, tasksNamed("mnFire"));
        flames = std::max(flames, used(flamePool));
        blast = std::max(blast, used(blastPool));
        smoke = std::max(smoke, used(smokePool));
        if (k == kPictureFrame) {
            const Picture burning =
                gallery.take("truck-burning", "The truck set on fire: flames and smoke rise from it");
            changed = differingPixels(before, burning, kWorldPart);
        }
    }
    char line[400];
    std::snprintf(line, sizeof line,
                  "fire: blows=%d process=%d fireballs=%d fires=%d flames=%d blast=%d smoke=%d changed=%d "
                  "fire_pictured=%d fire_materials=%d smoke_pictured=%d smoke_materials=%d parts_pictured=%d "
                  "parts_materials=%d tanker at %.0f m",
                  blows, process, fireballs, fires, flames, blast, smoke, changed,
                  pictured(effectMaterials.fire), effectMaterials.fire.count, pictured(effectMaterials.smoke),
                  effectMaterials.smoke.count, pictured(effectMaterials.carParts),
                  effectMaterials.carParts.count, distance);
    noteTime(line);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
