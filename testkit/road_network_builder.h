// Builds whole road networks for tests, benchmarks and the sample world:
// named nodes in rooms and the roads between them as polylines, from which
// it writes road files. Shapes: chains, grids, and random planar graphs
// (nodes on a jittered grid, joined only to grid neighbours by bent
// polylines, so no two roads cross). It keeps what it wrote (nodes, road
// polylines, their lengths) so tests can check the game's reading against
// figures computed apart from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/road_file_writer.h"

namespace testkit {

class RoadNetworkBuilder {
public:
    struct Node {
        std::string name;
        RoadPoint position;
        std::string room;
    };
    struct Road {
        int from;
        int to;
        // From the `from` node's position to the `to` node's.
        std::vector<RoadPoint> points;
        std::string room;
        int32_t segmentClass = 0;
        // The segment's attribute word (bit 0 clear: a polyline).
        uint32_t attributes = 2;
        // The road's width at its start and at its end, and its value (the
        // margin beside it, in tens of metres).
        double widths[2] = {4.0, 4.0};
        double value = 1.0;
        double length() const;
    };

    explicit RoadNetworkBuilder(std::string moduleName = "TEST");

    // Starts a room; nodes and roads added later go into it. Before the
    // first call everything goes into "room".
    RoadNetworkBuilder& room(const std::string& name);
    // A named node; its index.
    int node(const std::string& name, RoadPoint position, uint32_t flags = 0);
    // A road from node `from` to node `to`: a straight polyline of `pieces`
    // equal segments, or through the given inner points.
    RoadNetworkBuilder& road(int from, int to, int pieces = 1);
    RoadNetworkBuilder& road(int from, int to, const std::vector<RoadPoint>& inner);
    // Sets the class and attribute word of the road added last.
    RoadNetworkBuilder& lastRoad(int32_t segmentClass, uint32_t attributes);
    // Sets the width of the road added last, the same all along, and its
    // value.
    RoadNetworkBuilder& lastRoadWidth(double width, double value = 1.0);

    // n nodes "<prefix><i>" spaced along x from the origin, joined in order.
    static RoadNetworkBuilder chain(int n, double spacing, const std::string& prefix = "c");
    // columns x rows nodes "g<column>_<row>", joined to their right and
    // upper neighbours.
    static RoadNetworkBuilder grid(int columns, int rows, double spacing);
    // columns x rows nodes "p<i>" on a grid jittered by up to a quarter of
    // the spacing, each joined to its right neighbour and, with the chance
    // `keep` (always in the first column, so the graph is connected), to
    // its upper one, by a polyline of 2 to 5 pieces bent sideways a little.
    static RoadNetworkBuilder randomPlanar(int columns, int rows, double spacing, uint32_t seed,
                                           double keep = 0.7);

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Road>& roads() const { return roads_; }
    double totalLength() const;

    // The road file of the whole network: one room chunk per room, in the
    // order the rooms were started.
    RoadFileWriter writer() const;
    std::vector<uint8_t> bytes() const { return writer().bytes(); }
    bool save(const std::string& path) const { return writer().save(path); }

private:
    std::string moduleName_;
    std::string room_ = "room";
    std::vector<std::string> rooms_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> nodeFlags_;
    std::vector<Road> roads_;
};

}  // namespace testkit
