// Construction of player records and their place.
#include "ai/world/ai_player.h"

#include "ai/world/ai_clock.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/vehicle_records.h"

namespace {

// Coordinates closer than this are one point.
constexpr double kSamePoint = 0.001;

}  // namespace

AI_Player::AI_Player(const char* name) : NamedObject(name ? name : "Unnamed"), creationTime(aiTime()) {
    speedFilter.setCutoff(0.0001);
    speedFilter.setHistory(0.0);
    speedFilter2.setCutoff(0.001);
    // Member initializers have already run when the body starts, so this is the declared 0.0 of
    // `smoothedSpeed2`.
    speedFilter2.setHistory(smoothedSpeed2);
    speedFilter3.setCutoff(0.01);
    speedFilter3.setHistory(1.0);
    rating.setSamples(256);
    rating.value = 2.0;
    navigatorFilter.setCutoff(0.25);
    navigatorFilter.setHistory(0.0);
}

AI_Player::~AI_Player() {
    marker = 0;
}

void AI_Player::setPosition(const PositionId& pos) {
    checkPosition(pos);
    PositionId stored = pos;
    coordinates = positionCoordinates(pos);
    // `position` is still the old place here, which is why it is assigned last. A new place 0.0005
    // from the old node keeps that node, one 0.002 away takes the node it came with.
    if (!position.node.isNone() && position.node.isValid() &&
        distance(coordinates, nodeAt(position.node).position) < kSamePoint)
        stored.node = position.node;
    stored.hop = -1;
    position = stored;
}

dvector3 AI_Player::currentCoordinates() const {
    // The matrix holds three axes in elements 0 to 8 and the origin in 9 to 11.
    if (flags & kPlayerDrivenByGame) return {orientation[9], orientation[10], orientation[11]};
    return coordinates;
}
