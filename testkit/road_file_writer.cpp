// Test-side road file writer.
#include "testkit/road_file_writer.h"

#include <cstdio>

namespace testkit {

RoadFileWriter::RoadFileWriter(std::string moduleName) : moduleName_(std::move(moduleName)) {}

// A node or segment added before any call to room opens a room named "room". The reference holds
// until the next room is added.
RoadFileWriter::Room& RoadFileWriter::currentRoom() {
    if (rooms_.empty()) rooms_.push_back(Room{"room", {}, {}});
    return rooms_.back();
}

RoadFileWriter& RoadFileWriter::room(const std::string& name) {
    rooms_.push_back(Room{name, {}, {}});
    return *this;
}

RoadFileWriter& RoadFileWriter::node(const RoadNodeSpec& spec) {
    currentRoom().nodes.push_back(spec);
    return *this;
}

// The spec's other fields keep their defaults, so a FLAG chunk is written even when the flags are
// 0, and no frame is.
RoadFileWriter& RoadFileWriter::node(const std::string& name, RoadPoint position, uint32_t flags) {
    RoadNodeSpec spec;
    spec.name = name;
    spec.position = position;
    spec.flags = flags;
    return node(spec);
}

RoadFileWriter& RoadFileWriter::segment(const RoadSegmentSpec& spec) {
    currentRoom().segments.push_back(spec);
    return *this;
}

RoadFileWriter& RoadFileWriter::spline(const std::vector<RoadPoint>& controlPoints, int32_t segmentClass) {
    RoadSegmentSpec spec;
    // Bit 0 set makes it kind A. The points go through uncounted, so the caller must give the four
    // that a cubic takes.
    spec.attributes = 1;
    spec.segmentClass = segmentClass;
    spec.points = controlPoints;
    return segment(spec);
}

RoadFileWriter& RoadFileWriter::polyline(const std::vector<RoadPoint>& points, int32_t segmentClass) {
    RoadSegmentSpec spec;
    // Bit 0 stays clear, which makes it kind B.
    spec.attributes = 2;
    spec.segmentClass = segmentClass;
    spec.points = points;
    return segment(spec);
}

// Builds the nested chunks from the outside in. Every begin needs its own end, including the
// wrapper's, which is opened and closed under the same condition.
std::vector<uint8_t> RoadFileWriter::bytes() const {
    ChunkFileWriter w;
    const bool wrapped = !moduleName_.empty();
    if (wrapped) {
        w.begin("WTWR");
        w.textChunk("MNAM", moduleName_);
    }
    w.begin("GDAT");
    for (const Room& room : rooms_) {
        w.begin("GROM");
        w.textChunk("RNAM", room.name);
        for (const RoadNodeSpec& n : room.nodes) {
            w.begin("RNOD");
            w.textChunk("NNAM", n.name);
            w.chunk("POSN", doublesBody({n.position.x, n.position.y, n.position.z}));
            if (n.withFrame)
                w.chunk("ORTN", doublesBody(std::vector<double>(n.frame.begin(), n.frame.end())));
            if (n.writeFlags) w.begin("FLAG").u32(n.flags).end();
            w.end();
        }
        for (const RoadSegmentSpec& s : room.segments) {
            w.begin("RSEG");
            // The order is fixed: attributes, value, class.
            w.begin("ATTR").u32(s.attributes).f64(s.value).i32(s.segmentClass).end();
            for (const std::string& r : s.routeNames) w.textChunk("RTEN", r);
            // The point count comes before the coordinates, so two points give a 2 followed by six
            // doubles.
            w.begin("VDAT").i32(static_cast<int32_t>(s.points.size()));
            for (const RoadPoint& p : s.points) w.f64(p.x).f64(p.y).f64(p.z);
            w.end();
            // A spec starts with two widths of 4.0, so this chunk is left out only when the caller
            // empties them.
            if (!s.widths.empty()) w.chunk("WDTH", doublesBody(s.widths));
            w.end();
        }
        w.end();
    }
    w.end();
    if (wrapped) w.end();
    return w.take();
}

bool RoadFileWriter::save(const std::string& path) const {
    const std::vector<uint8_t> data = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first in the expression so that it runs after a short write too, and its own
    // failure counts, as buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testkit
