// A tree felled by the truck: a new single game, the outside view, and the
// truck driven from Town AA's loading point into the tree that stands
// beside the road toward the junction. The hit fells it: the standing tree
// and its collision node leave the scene, a falling tree (a roadside body
// of the tree kind carrying a copy of the tree) takes its place and moves.
// The standing and the felled tree are saved into the run's gallery.
#include <cmath>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "moving/moving_box.h"
#include "moving/moving_item_list.h"
#include "render/node.h"
#include "terrain/trees.h"
#include "testkit/sample_land.h"

namespace e2e {

namespace {

using Tree = testkit::SampleRoadsideTree;

constexpr int kSettleFrames = 10;
// The truck stops this far short of the tree to look at it, then drives on
// into it at a walking pace and some more.
constexpr double kLookDistance = 25;
constexpr double kHitSpeed = 6;
constexpr int kApproachFrames = 2500;
constexpr int kHitFrames = 300;
constexpr int kFallFrames = 100;
// A falling tree has moved when it is this far off its place (metres) or
// leans this much (radians).
constexpr double kMoved = 0.25, kTilted = 0.2;

// The falling trees among the moving bodies.
_MovingBox* fallingTree() {
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        auto* box = dynamic_cast<_MovingBox*>(i);
        if (box && box->boxKind == _MovingBox::kTree) return box;
    }
    return nullptr;
}

}  // namespace

int treeFellingScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    driver.press('V');
    driver.frames(kSettleFrames);

    qvNode* standing = findNodeIn(nullptr, Tree::kName);
    driver.check(standing != nullptr, std::string("no tree named ") + Tree::kName + " in the sample world");
    // Short of the tree, on the road, facing it.
    driveTo(driver, {"the road short of the tree", Tree::x - kLookDistance, 0, 5, 8}, kApproachFrames);
    driver.frames(kSettleFrames);
    const TreeWork* work = treeWork(standing);
    driver.check(work && work->collision, "the tree beside the road was drawn without its collision node");
    driver.check(!standing->hidden() && standing->parent, "the tree does not stand before the truck hits it");
    driver.check(!fallingTree(), "a falling tree before any hit");
    gallery.take("tree-standing", "The tree beside the road from Town AA, seen from behind the truck");

    // Into the tree, until it falls.
    _MovingBox* fallen = nullptr;
    int hitFrame = -1;
    driveTo(driver, {"the tree", Tree::x, Tree::y, 4, kHitSpeed, false}, kHitFrames,
            [&](const GameState&, const GameState&) {
                if (!fallen && (fallen = fallingTree())) hitFrame = static_cast<int>(driver.frameCount());
            });
    driver.check(fallen != nullptr, "the truck drove through the tree's place and no falling tree appeared");
    noteTime("tree felled at frame " + std::to_string(hitFrame));
    driver.check(standing->hidden() && !standing->parent, "the felled tree still stands in the scene");
    driver.check(work->collision == nullptr, "the felled tree kept its collision node");
    driver.check(fallingTreeCount() == 1, "the landscape made " + std::to_string(fallingTreeCount()) +
                                              " falling copies of the tree, expected one");
    stopTruck(driver, kHitFrames);
    driver.frames(kFallFrames);
    // The fallen tree is the same body, off the place where the tree stood
    // or leaning.
    if (fallingTree() != fallen) driver.fail("the falling tree went");
    const qvMatrix now = fallen->getM();
    const double moved = std::hypot(now.row[3].x - Tree::x, now.row[3].y - Tree::y);
    const double tilt = std::acos(std::fmin(1.0, std::fabs(now.row[2].z)));
    noteTime("fallen tree moved " + std::to_string(moved) + " m, tilted " + std::to_string(tilt) + " rad");
    driver.check(moved > kMoved || tilt > kTilted, "the falling tree did not move");
    gallery.take("tree-felled", "The tree felled by the truck lies beside the road");

    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
