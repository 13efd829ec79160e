// Road works: switching and moving obstacles.
#include "ai/rules/obstacles.h"

#include <algorithm>

#include "ai/rules/present_placement.h"
#include "ai/rules/present_taking.h"
#include "ai/rules/road_closing.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/module_section_records.h"
#include "ai/world/module_switch.h"
#include "ai/world/player_list.h"
#include "ai/world/road_curve.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_search.h"
#include "ai/world/world_registries.h"

namespace {

// Closes roads with obstacles and moves the closure about the map. obstaclesTask draws a candidate
// and hands it to placeObstacle, which puts the others off and this one on through switchObstacle,
// then has the players routed over the closed road checked. The state they share is
// moduleSwitch.on in the world's obstacle table: switchObstacle compares it with the wanted state,
// and obstaclesTask finds the current obstacle by it.
void showOnPager(const std::string& text) {
    if (text.empty()) return;
    if (GameLink* link = gameLink()) link->pagerPrint(text.c_str());
}

// The hop's direction does not matter, since the road is closed both ways.
bool routeUses(const AI_Player& p, RoadId road) {
    return std::any_of(p.route.begin(), p.route.end(), [road](const Hop& h) { return h.road == road; });
}

}  // namespace

void switchObstacle(ObstacleRecord& obstacle, bool on) {
    // Read before the switch is overwritten, so texts and presents follow real changes only;
    // placeObstacle can put off obstacles that are already off without a second message.
    const bool wasOn = obstacle.moduleSwitch.on != 0;
    if (on && !wasOn) {
        showOnPager(obstacle.textOn);
        for (NodeId node : obstacle.presentNodes) createPresentAtNode(node);
    } else if (!on && wasOn) {
        showOnPager(obstacle.textOff);
        for (NodeId node : obstacle.presentNodes) destroyPresentAtNode(node);
    }
    obstacle.moduleSwitch.on = on ? 1 : 0;
    applyModuleSwitch(obstacle.moduleSwitch);
    if (obstacle.road.isNone()) return;
    if (on)
        setRoadCurveFlags(obstacle.road, kCurveClosedBothWays);
    else
        clearRoadCurveFlagsUnless(obstacle.road, kCurveClosedBothWays, kCurveClosedBothWaysMark);
}

void restoreObstacle(ObstacleRecord& obstacle, bool on) {
    // Set directly, so a later switchObstacle to off sees the obstacle as on and takes its
    // presents away.
    obstacle.moduleSwitch.on = on ? 1 : 0;
    applyModuleSwitch(obstacle.moduleSwitch);
    if (on) setRoadCurveFlags(obstacle.road, kCurveClosedBothWays);
}

void placeObstacle(ObstacleRecord& obstacle) {
    // The others go off first: if one shares this road, putting it off afterwards would clear the
    // closure just set.
    for (const auto& other : worldTables().obstacles)
        if (other.get() != &obstacle) switchObstacle(*other, false);
    switchObstacle(obstacle, true);
    if (obstacle.road.isNone()) return;
    // Must follow the flag changes above, so that the routes are checked against the new closures.
    initRouteTracers();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        if (routeUses(playerRecord(id), obstacle.road)) checkRouteEndNode(id);
}

void obstaclesTask() {
    const auto& obstacles = worldTables().obstacles;
    // Also keeps the draw below from indexing an empty table.
    if (obstacles.empty()) return;
    const auto on = std::find_if(obstacles.begin(), obstacles.end(),
                                 [](const auto& o) { return o->moduleSwitch.on != 0; });
    const ObstacleRecord* current = on == obstacles.end() ? nullptr : on->get();
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    const auto outOfSight = [](const dvector3& a, const dvector3& b) {
        return distance(a, b) > kObstacleSightDistance;
    };
    // Without a live player the sight tests are skipped; a distance of exactly 500 m still counts
    // as in sight.
    if (current && live && !outOfSight(live->currentCoordinates(), current->position)) return;
    // Draws may repeat, and a rejected one uses up a try, so a call can end with nothing moved.
    for (int i = 0; i < kObstacleDraws; ++i) {
        ObstacleRecord& c = *obstacles[worldRandom()(static_cast<uint32_t>(obstacles.size()))];
        if (live && !outOfSight(live->currentCoordinates(), c.position)) continue;
        // The current obstacle is 0 m from itself, so this also keeps it from being chosen again.
        if (current && !outOfSight(c.position, current->position)) continue;
        placeObstacle(c);
        return;
    }
}

void clearObstacles() {
    for (const auto& obstacle : worldTables().obstacles) switchObstacle(*obstacle, false);
}
