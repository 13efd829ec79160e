// The helicopters' home rooms in the sample world's roads.
#include "testkit/copter_roads.h"

#include <iterator>

#include "testkit/sim_world.h"

namespace testkit {

namespace {

// Where the three helicopters with a home room start (x, y); each room's
// road runs 100 m along x through that point.
constexpr double kHomes[][2] = {{-2205, -1983}, {-3400, -3800}, {-4107, -393}};
constexpr double kHalfRoad = 50;

}  // namespace

bool writeCopterRoads(const std::string& worldFolder) {
    RoadNetworkBuilder net = simWorldRoads();
    for (size_t k = 0; k < std::size(kCopterHomeRooms); ++k) {
        const std::string room = kCopterHomeRooms[k];
        net.room(room);
        const double x = kHomes[k][0], y = kHomes[k][1];
        const int west = net.node(room + "_w", {x - kHalfRoad, y, 0});
        const int east = net.node(room + "_e", {x + kHalfRoad, y, 0});
        net.road(west, east, 2);
    }
    return net.save(worldFolder + "/" + kSimWorldRoadFile);
}

}  // namespace testkit
