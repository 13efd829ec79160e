// Builds road files ("*.way") for tests and the sample world: a module name,
// rooms, road nodes and road segments of both curve kinds (kind A: a cubic
// from four control points; kind B: a polyline).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/chunk_writer.h"

namespace testkit {

struct RoadPoint {
    double x = 0, y = 0, z = 0;
};

struct RoadNodeSpec {
    std::string name;
    RoadPoint position;
    uint32_t flags = 0;
    bool writeFlags = true;
    // When set, an "ORTN" frame (X, Y, Z axes, origin) follows the position.
    bool withFrame = false;
    std::array<double, 12> frame{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

struct RoadSegmentSpec {
    // Bit 0: kind A (spline); without it the reader makes it kind B.
    // Bits 2 to 7: the road flags.
    uint32_t attributes = 0;
    double value = 1.0;
    int32_t segmentClass = 0;
    std::vector<RoadPoint> points;
    std::vector<double> widths{4.0, 4.0};
    std::vector<std::string> routeNames;
};

class RoadFileWriter {
public:
    // An empty module name writes a bare "GDAT" top chunk.
    explicit RoadFileWriter(std::string moduleName = "");

    // Starts a new room; nodes and segments go to the room started last.
    RoadFileWriter& room(const std::string& name);
    RoadFileWriter& node(const RoadNodeSpec& spec);
    RoadFileWriter& node(const std::string& name, RoadPoint position, uint32_t flags = 0);
    RoadFileWriter& segment(const RoadSegmentSpec& spec);
    // A kind A segment from four control points.
    RoadFileWriter& spline(const std::vector<RoadPoint>& controlPoints, int32_t segmentClass = 0);
    // A kind B segment through the points.
    RoadFileWriter& polyline(const std::vector<RoadPoint>& points, int32_t segmentClass = 0);

    std::vector<uint8_t> bytes() const;
    bool save(const std::string& path) const;

private:
    struct Room {
        std::string name;
        std::vector<RoadNodeSpec> nodes;
        std::vector<RoadSegmentSpec> segments;
    };
    Room& currentRoom();

    std::string moduleName_;
    std::vector<Room> rooms_;
};

}  // namespace testkit
