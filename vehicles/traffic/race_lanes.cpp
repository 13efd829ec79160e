// Lanes of the players' trucks.
#include "vehicles/traffic/race_lanes.h"

#include <cmath>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/matrix.h"

namespace {

// Turns a player's start slot or the road's width into a lane number, and that lane into a
// placement shifted sideways within the road's frame. Both placement functions take the frame from
// the player's current position and differ in the lane they give to players that do not race.
constexpr int kFirstBackRowSlot = 4;

int slotOf(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    return record ? record->racerSlot : 0;
}

bool races(PlayerId player) {
    return (checkPlayerId(player) & kPlayerRacing) != 0;
}

}  // namespace

int raceLane(int slot) {
    const bool even = slot % 2 == 0;
    if (slot < kFirstBackRowSlot) return even ? 0 : -1;
    return even ? -1 : 0;
}

int outermostLane(double roadWidth) {
    // Half a lane added before truncating rounds to the nearest count: width 14 gives 8.75 / 3.5 =
    // 2.5, so n = 2 and lane 1.
    const int n = static_cast<int>(std::trunc((roadWidth / 2 + kStandardLaneWidth / 2) / kStandardLaneWidth));
    return n > 0 ? n - 1 : 0;
}

qvMatrix laneMatrix(int lane, double laneWidth, const qvMatrix& orientation) {
    // The half puts the truck in the middle of its lane: lane 0 is 1.75 right, lane -1 is 1.75
    // left.
    const float across = static_cast<float>((lane + 0.5) * laneWidth);
    return multiplyMatrix(translationMatrix(across, 0, 0), orientation);
}

qvMatrix playerStartMatrix(PlayerId player, LocalRoadParameters& road, bool networkGame) {
    const PositionId pos = getPositionId(player);
    road = LocalRoadParameters();
    getRoadParameters(pos, road);
    const int lane = races(player) || networkGame ? raceLane(slotOf(player)) : outermostLane(road.width);
    return laneMatrix(lane, kStandardLaneWidth, getOrientation(pos));
}

qvMatrix playerLaneMatrix(PlayerId player) {
    const int lane = races(player) ? raceLane(slotOf(player)) : 0;
    return laneMatrix(lane, kStandardLaneWidth, getOrientation(getPositionId(player)));
}
