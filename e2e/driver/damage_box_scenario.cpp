// A damage box hit by the truck: a new single game, the outside view, and
// the truck driven from Town AA's loading point west along the road, then
// back east into the front of the roadside box that stands before the
// tree. The hit damages the box through
// its damage table, throws car parts and knocks the box off its place. The
// standing and the hit box are saved into the run's gallery; what the run
// saw is one line the test reads:
//   e2e: damage box: damaged=<entries damaged> worst=<highest index>
//        parts=<car part pieces> moved=<metres> changed=<pixels changed>
// Then the driver of the dented truck calls the tow service from the Esc
// menu ("911"): the truck is put back on the road and repaired, the bill
// is paid from the cash and shown on the pager; the picture after the tow
// goes to the gallery too, and a second line tells:
//   e2e: tow: damage=<truck's damage before> after=<and after>
//        paid=<cash before less after> bill=<the bill's figure on the pager>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "effects/effect_pools.h"
#include "engine/anm_registry.h"
#include "game/in_game/esc_menu.h"
#include "game/world/game_world.h"
#include "moving/damage_entry.h"
#include "moving/moving_item_list.h"
#include "moving/trash_box.h"
#include "platform/window_messages.h"
#include "testkit/sample_land.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

using Box = testkit::SampleDamageBox;

constexpr int kSettleFrames = 10;
// The new game's truck starts a few metres from the box. It first drives
// this far west of the box along the road, so that it turns back and has
// the run-up to meet the box's front (its west face) head on at speed
// rather than glancing off a corner at a walking pace.
constexpr double kRunUp = 120;
// The truck is this far from the box when the standing box is pictured.
constexpr double kLookDistance = 20;
// The speed the truck drives at the box with. A lorry meeting the kiosk at
// 36 km/h gives it about 9 m/s in one blow, which raises its front's
// damage to a fifth, short of the third at which its first broken look
// shows: a driver who wants it broken comes faster. Over the run-up the truck reaches about 45 km/h by
// the box, and that blow (about 14 m/s) breaks its front.
constexpr double kHitSpeed = 15;
constexpr int kApproachFrames = 2500;
constexpr int kHitFrames = 600;
constexpr int kAfterFrames = 60;
// The box has been knocked off its place beyond this (metres).
constexpr double kMoved = 0.3;
constexpr int kBillFrames = 400;

// The world's damage box standing beside the road (its id's subtype).
_DamageBox* damageBox() {
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem))
        if (auto* box = dynamic_cast<_DamageBox*>(i); box && box->subtype == Box::kObjectId % 1000)
            return box;
    return nullptr;
}

int damagedEntries(const _DamageBox& box, int* worst) {
    int n = 0;
    *worst = 0;
    for (int i = 0; i < box.nDamageEntries; ++i) {
        if (box.damageTable[i].index != 0) ++n;
        *worst = std::max(*worst, std::abs(box.damageTable[i].index));
    }
    return n;
}

float truckDamage() {
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    return truck ? truck->damageLevel() : -1;
}

// The bill's figure on the pager ("... for <n>"), -1 without one.
double billOnPager(const std::string& line) {
    const size_t at = line.rfind(' ');
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 1);
}

// Esc, then the menu's "911" button, as a person calls the tow truck.
void callTheTowTruck(GameDriver& driver, Gallery& gallery) {
    const float damage = truckDamage();
    const double cashBefore = driver.state().cash;
    driver.press(platform::kVkEscape);
    driver.waitFor(
        "the Esc menu", [](const GameState& s) { return s.screen == "esc menu"; }, kScreenFrames);
    driver.clickControl(escMenu(), kEscTow);
    driver.waitFor(
        "the world after the tow", [cashBefore](const GameState& s) { return s.inWorld && s.cash != cashBefore; },
        kScreenFrames);
    // The pager shows the bill once the lines before it have gone by.
    const GameState back = driver.waitFor(
        "the tow's bill on the pager", [](const GameState& s) { return billOnPager(s.pagerLine) > 0; },
        kBillFrames);
    driver.frames(kSettleFrames);
    gallery.take("towed", "Back on the road after the tow truck's call, the bill on the pager");
    char line[300];
    std::snprintf(line, sizeof line, "tow: damage=%.4f after=%.4f paid=%.2f bill=%.0f pager \"%s\"", damage,
                  truckDamage(), cashBefore - back.cash, billOnPager(back.pagerLine), back.pagerLine.c_str());
    noteTime(line);
}

}  // namespace

int damageBoxScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    driver.press('V');
    driver.frames(kSettleFrames);

    _DamageBox* box = damageBox();
    if (!box) {
        AnmRegistry* registry = gameWorldRegistry();
        const AnmObject* object = registry ? registry->getObject(Box::kObjectId) : nullptr;
        std::string items;
        for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem))
            if (auto* t = dynamic_cast<_TrashBox*>(i))
                items += " roadside kind " + std::to_string(t->kind) + "/" + std::to_string(t->subtype);
        driver.fail(
            std::string("no damage box ") + Box::kNode + " beside the road from Town AA (" +
            (object ? (object->loaded ? "registered, loaded" : "registered, not loaded") : "not registered") +
            ";" + items + ")");
    }
    driver.check(box->damageTable && box->nDamageEntries > 0, "the damage box has no damage table");
    int worst = 0;
    driver.check(damagedEntries(*box, &worst) == 0, "the damage box is damaged before any hit");
    const qvVector place = box->getM().row[3];
    driveTo(driver, {"the road west of the damage box", Box::x - kRunUp, 0, 5, 8}, kApproachFrames);
    driver.frames(kSettleFrames);
    {
        const qvVector at = box->getM().row[3];
        driver.check(std::hypot(at.x - place.x, at.y - place.y) <= kMoved,
                     "the damage box was knocked off its place before the truck turned back to it (it stands at " +
                         std::to_string(at.x) + " " + std::to_string(at.y) + ")");
    }

    // The standing box is seen from the truck on its way back to it: the
    // frames of this drive are drawn, for the pictures on the way and at
    // its end.
    int parts = 0;
    Picture standing;
    bool seen = false;
    std::optional<GameDriver::SeenFrames> drawn(std::in_place, driver);
    const bool hit = driveUntil(
        driver, {"the damage box", Box::x, Box::y, 0, kHitSpeed, false}, kHitFrames, [&](const GameState& s) {
            if (!seen && std::hypot(s.x - Box::x, s.y - Box::y) < kLookDistance) {
                standing = gallery.take("box-standing", "The damage box beside the road from Town AA");
                seen = true;
            }
            parts = std::max(parts, carPartPool ? carPartPool->usedCount() : 0);
            return damagedEntries(*box, &worst) > 0;
        });
    driver.check(hit, "the truck drove into the damage box and did not damage it");
    noteTime("damage box hit at frame " + std::to_string(driver.frameCount()));
    gallery.take("box-struck", "The truck's front meets the damage box");
    drawn.reset();
    stopTruck(driver, kHitFrames, [&](const GameState&, const GameState&) {
        parts = std::max(parts, carPartPool ? carPartPool->usedCount() : 0);
    });
    Picture hitPicture;
    for (int k = 0; k < kAfterFrames; ++k) {
        driver.frames(1);
        parts = std::max(parts, carPartPool ? carPartPool->usedCount() : 0);
    }
    if (damageBox() != box) driver.fail("the damage box went");
    hitPicture = gallery.take("box-hit", "The damage box knocked off its place by the truck");
    const int damaged = damagedEntries(*box, &worst);
    const qvVector now = box->getM().row[3];
    const double moved = std::hypot(now.x - place.x, now.y - place.y);
    char line[200];
    std::snprintf(line, sizeof line, "damage box: damaged=%d worst=%d parts=%d moved=%.2f changed=%d",
                  damaged, worst, parts, moved, differingPixels(standing, hitPicture, kWorldPart));
    noteTime(line);
    driver.check(parts > 0, "the hit threw no car parts off the damage box");
    driver.check(moved > kMoved, "the hit did not move the damage box");
    callTheTowTruck(driver, gallery);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
