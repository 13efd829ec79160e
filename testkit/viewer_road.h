// The flat test world of the player's viewer, beside the fixture road's
// scene (fixture_road.h: the flat asphalt of cluster "room0001" with its
// wall at x = 110): one straight road of the simulation along +y over the
// asphalt, written as a road file into "ENV" of the current folder and
// loaded as the game loads its world; and the return-point event nodes the
// viewer meets, made in code.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "render/collision_shape.h"

class GameLink;

namespace testkit {

struct ViewerRoad {
    static constexpr const char* kRoom = "room0001";
    static constexpr float kRoadX = 0.0f;
    static constexpr float kStartY = -150.0f;
    static constexpr float kEndY = 350.0f;

    // Writes "ENV/viewer.way" and loads the simulation's world from "ENV"
    // with the link (a quiet default link when null).
    explicit ViewerRoad(GameLink* link = nullptr);
    // The simulation's world is left.
    ~ViewerRoad();
    ViewerRoad(const ViewerRoad&) = delete;
    ViewerRoad& operator=(const ViewerRoad&) = delete;

private:
    std::unique_ptr<GameLink> ownLink_;
};

// A return-point node as the scene holds it: code 11, value 10 × id + the
// entry count, six floats per entry (point, direction), then the room name's
// bytes when one is given.
TagRecord returnPointNode(int id, const std::vector<std::pair<qvVector, qvVector>>& entries,
                          const std::string& room = "");

}  // namespace testkit
