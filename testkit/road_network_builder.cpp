// Whole road networks as road files.
#include "testkit/road_network_builder.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace testkit {

namespace {

double gap(const RoadPoint& a, const RoadPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// "<prefix><n>", built by appending: GCC 12 warns, wrongly, of an
// overlapping copy when a text is put in front of a temporary string.
std::string numbered(const std::string& prefix, int n) {
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

// A number in [0, 1) from the generator's raw output, the same on every
// standard library.
double unit(std::mt19937& random) {
    // The generator gives 32-bit values, so dividing by 2 to the power 32 keeps even the largest
    // below 1.
    return random() / 4294967296.0;
}

}  // namespace

double RoadNetworkBuilder::Road::length() const {
    double sum = 0.0;
    // Starting at 1 makes a road of no points or one point 0 long.
    for (size_t i = 1; i < points.size(); ++i) sum += gap(points[i - 1], points[i]);
    return sum;
}

RoadNetworkBuilder::RoadNetworkBuilder(std::string moduleName) : moduleName_(std::move(moduleName)) {}

RoadNetworkBuilder& RoadNetworkBuilder::room(const std::string& name) {
    // Only selects the room. It is listed when its first node or road arrives, so a room left
    // empty is not written, and going back to an earlier one does not list it twice.
    room_ = name;
    return *this;
}

int RoadNetworkBuilder::node(const std::string& name, RoadPoint position, uint32_t flags) {
    if (std::find(rooms_.begin(), rooms_.end(), room_) == rooms_.end()) rooms_.push_back(room_);
    nodes_.push_back(Node{name, position, room_});
    // Flags are kept beside the nodes under the same index, which writer relies on; add to both
    // together.
    nodeFlags_.push_back(flags);
    return static_cast<int>(nodes_.size() - 1);
}

// Both ends must be indices that node returned; they are not checked.
RoadNetworkBuilder& RoadNetworkBuilder::road(int from, int to, int pieces) {
    const RoadPoint a = nodes_[static_cast<size_t>(from)].position;
    const RoadPoint b = nodes_[static_cast<size_t>(to)].position;
    std::vector<RoadPoint> inner;
    // Four pieces give inner points at 0.25, 0.5 and 0.75 of the way; one piece or fewer gives
    // none, leaving a single straight segment.
    for (int i = 1; i < pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        inner.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
    }
    return road(from, to, inner);
}

RoadNetworkBuilder& RoadNetworkBuilder::road(int from, int to, const std::vector<RoadPoint>& inner) {
    if (std::find(rooms_.begin(), rooms_.end(), room_) == rooms_.end()) rooms_.push_back(room_);
    // The road belongs to the room selected now, whichever rooms its two nodes are in.
    Road r{from, to, {}, room_};
    r.points.push_back(nodes_[static_cast<size_t>(from)].position);
    r.points.insert(r.points.end(), inner.begin(), inner.end());
    r.points.push_back(nodes_[static_cast<size_t>(to)].position);
    roads_.push_back(std::move(r));
    return *this;
}

RoadNetworkBuilder& RoadNetworkBuilder::lastRoad(int32_t segmentClass, uint32_t attributes) {
    // Needs at least one road added before, as does lastRoadWidth.
    roads_.back().segmentClass = segmentClass;
    roads_.back().attributes = attributes;
    return *this;
}

RoadNetworkBuilder& RoadNetworkBuilder::lastRoadWidth(double width, double value) {
    roads_.back().widths[0] = roads_.back().widths[1] = width;
    roads_.back().value = value;
    return *this;
}

RoadNetworkBuilder RoadNetworkBuilder::chain(int n, double spacing, const std::string& prefix) {
    RoadNetworkBuilder b;
    // With n = 3 and spacing 10 the nodes lie at x = 0, 10 and 20, and two roads join them, 20
    // long in total. A single node gets no road.
    for (int i = 0; i < n; ++i) b.node(numbered(prefix, i), {i * spacing, 0, 0});
    for (int i = 1; i < n; ++i) b.road(i - 1, i);
    return b;
}

RoadNetworkBuilder RoadNetworkBuilder::grid(int columns, int rows, double spacing) {
    RoadNetworkBuilder b;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            b.node(numbered(numbered("g", c) + "_", r), {c * spacing, r * spacing, 0});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Nodes were added row by row, so this is the node's index. With 3 columns, column 1
            // of row 1 is node 4, its right neighbour 5 and its upper one 7.
            const int here = r * columns + c;
            if (c + 1 < columns) b.road(here, here + 1);
            if (r + 1 < rows) b.road(here, here + columns);
        }
    return b;
}

RoadNetworkBuilder RoadNetworkBuilder::randomPlanar(int columns, int rows, double spacing, uint32_t seed,
                                                    double keep) {
    // The same seed gives the same network only while the draws below keep their number and order;
    // one more or one fewer changes all that follows.
    std::mt19937 random(seed);
    RoadNetworkBuilder b;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // With a spacing of 100 the shift runs from -25 to just under 25, so grid neighbours
            // stay at least 50 apart along their axis.
            const double jx = (unit(random) - 0.5) * 0.5 * spacing;
            const double jy = (unit(random) - 0.5) * 0.5 * spacing;
            b.node(numbered("p", r * columns + c), {c * spacing + jx, r * spacing + jy, unit(random) * 5.0});
        }
    // A bent polyline between two neighbours: inner points pushed sideways
    // by at most a tenth of the spacing, which keeps roads from crossing.
    auto join = [&](int from, int to) {
        const RoadPoint a = b.nodes_[static_cast<size_t>(from)].position;
        const RoadPoint e = b.nodes_[static_cast<size_t>(to)].position;
        // The remainder is 0 to 3, giving 2 to 5 pieces and so 1 to 4 inner points.
        const int pieces = 2 + static_cast<int>(random() % 4);
        const double len = gap(a, e);
        // A sideways direction in the x-y plane. The length includes the height difference, so the
        // vector is at most 1 long and the bend never exceeds the side drawn. Jitter cannot bring
        // neighbours together, so the length is not 0 for a spacing other than 0.
        const double nx = -(e.y - a.y) / len, ny = (e.x - a.x) / len;
        std::vector<RoadPoint> inner;
        for (int i = 1; i < pieces; ++i) {
            const double t = static_cast<double>(i) / pieces;
            const double side = (unit(random) - 0.5) * 0.2 * spacing;
            inner.push_back({a.x + (e.x - a.x) * t + nx * side, a.y + (e.y - a.y) * t + ny * side,
                             a.z + (e.z - a.z) * t});
        }
        b.road(from, to, inner);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int here = r * columns + c;
            if (c + 1 < columns) join(here, here + 1);
            // The first column joins without drawing a number. A keep of 1 joins every upper
            // neighbour, as the draw stays below 1; a keep of 0 leaves only the first column's.
            if (r + 1 < rows && (c == 0 || unit(random) < keep)) join(here, here + columns);
        }
    return b;
}

double RoadNetworkBuilder::totalLength() const {
    double sum = 0.0;
    for (const Road& r : roads_) sum += r.length();
    return sum;
}

RoadFileWriter RoadNetworkBuilder::writer() const {
    RoadFileWriter w(moduleName_);
    for (const std::string& room : rooms_) {
        w.room(room);
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].room == room) w.node(nodes_[i].name, nodes_[i].position, nodeFlags_[i]);
        for (const Road& r : roads_) {
            if (r.room != room) continue;
            RoadSegmentSpec spec;
            spec.attributes = r.attributes;
            spec.segmentClass = r.segmentClass;
            // The from and to indices are not written; in the file a road meets its nodes only
            // through its first and last points, which equal their positions.
            spec.points = r.points;
            spec.widths = {r.widths[0], r.widths[1]};
            spec.value = r.value;
            w.segment(spec);
        }
    }
    return w;
}

}  // namespace testkit
