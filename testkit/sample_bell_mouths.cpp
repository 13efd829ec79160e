// The sample world's bell-mouths and forecourts; see sample_bell_mouths.h.
#include "testkit/sample_bell_mouths.h"

#include <algorithm>
#include <cmath>

#include "testkit/sample_land.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sample_towns.h"

namespace testkit {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Drawn just under the roads' pads, over the verges.
constexpr float kBellMouthLift = 0.045f, kForecourtLift = 0.04f;
constexpr int kArcSteps = 8;
// The pads at a road's points are octagons of this share of the half
// width across their corners (sample_land.cpp); a point within their
// inner circle is on them.
constexpr double kPadReach = 1.08 * 0.9238795;

const char* const kCrossings[] = {"aa_entry", "bb_entry", "cc_entry"};
const char* const kFuelNodes[] = {"aa_fuel", "bb_fuel", "cc_fuel"};

struct Flat {
    double x, y;
};

// The ground polygon of a bell-mouth, counter-clockwise seen from above.
std::vector<Flat> bellMouthOutline(const SampleBellMouth& m) {
    const double r = kBellMouthRadius;
    const Flat o{m.cornerX + r * (m.ax + m.bx), m.cornerY + r * (m.ay + m.by)};
    std::vector<Flat> out = {{m.cornerX, m.cornerY}};
    for (int k = 0; k <= kArcSteps; ++k) {
        const double t = kHalfPi * k / kArcSteps;
        out.push_back({o.x - r * (std::cos(t) * m.bx + std::sin(t) * m.ax),
                       o.y - r * (std::cos(t) * m.by + std::sin(t) * m.ay)});
    }
    return out;
}

std::vector<Flat> forecourtOutline(const std::string& node) {
    const Matrix43 f = samplePetrolStationFrame(node);
    auto at = [&](double x, double y) {
        return Flat{f.row[3].x + f.row[0].x * x + f.row[1].x * y,
                    f.row[3].y + f.row[0].y * x + f.row[1].y * y};
    };
    const double w = kForecourtHalfWidth;
    return {at(-w, kForecourtFrom), at(w, kForecourtFrom), at(w, kForecourtTo), at(-w, kForecourtTo)};
}

double signedArea(const std::vector<Flat>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Flat& u = p[i];
        const Flat& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

void counterClockwise(std::vector<Flat>& p) {
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
}

// Inside a simple polygon (crossings of a ray to +x).
bool inside(const std::vector<Flat>& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

void addFlat(LandMesh& mesh, std::vector<Flat> outline, float z, int32_t material) {
    counterClockwise(outline);
    std::vector<LandCorner> corners;
    for (const Flat& q : outline) {
        const float x = static_cast<float>(q.x), y = static_cast<float>(q.y);
        corners.push_back({{x, y, z}, x / 4, y / 4});
    }
    mesh.face(material, corners);
}

}  // namespace

std::vector<SampleBellMouth> sampleBellMouths() {
    const RoadNetworkBuilder& net = sampleRoads();
    std::vector<SampleBellMouth> out;
    for (const char* name : kCrossings) {
        int node = -1;
        for (size_t i = 0; i < net.nodes().size(); ++i)
            if (net.nodes()[i].name == name) node = static_cast<int>(i);
        if (node < 0) continue;
        const RoadPoint& c = net.nodes()[static_cast<size_t>(node)].position;
        // The ways out of the crossing, with their roads' half widths.
        std::vector<Flat> ways;
        std::vector<double> halves;
        for (const RoadNetworkBuilder::Road& road : net.roads()) {
            if (road.from != node && road.to != node) continue;
            // The first piece's far end gives the way.
            const RoadPoint& next = road.from == node ? road.points[1] : road.points[road.points.size() - 2];
            const double len = std::hypot(next.x - c.x, next.y - c.y);
            if (len <= 0) continue;
            ways.push_back({(next.x - c.x) / len, (next.y - c.y) / len});
            halves.push_back(road.widths[0] / 2);
        }
        // Every pair of ways at right angles has a corner between them.
        for (size_t i = 0; i < ways.size(); ++i)
            for (size_t j = i + 1; j < ways.size(); ++j) {
                const Flat a = ways[i], b = ways[j];
                if (std::fabs(a.x * b.x + a.y * b.y) > 0.05) continue;
                // Where the edge of a's road on b's side meets the edge of
                // b's road on a's side.
                out.push_back({name, c.x + a.x * halves[j] + b.x * halves[i],
                               c.y + a.y * halves[j] + b.y * halves[i], a.x, a.y, b.x, b.y});
            }
    }
    return out;
}

void addSampleBellMouths(LandMesh& mesh) {
    for (const SampleBellMouth& m : sampleBellMouths())
        addFlat(mesh, bellMouthOutline(m), kBellMouthLift, kLandAsphalt);
    for (const char* node : kFuelNodes) addFlat(mesh, forecourtOutline(node), kForecourtLift, kLandAsphalt);
}

namespace {

struct PavedOutlines {
    std::vector<std::vector<Flat>> shapes;
    PavedOutlines() {
        for (const SampleBellMouth& m : sampleBellMouths()) shapes.push_back(bellMouthOutline(m));
        for (const char* node : kFuelNodes) shapes.push_back(forecourtOutline(node));
    }
};

}  // namespace

bool onSamplePavedGround(double x, double y) {
    for (const RoadNetworkBuilder::Road& road : sampleRoads().roads()) {
        const double half = road.widths[0] / 2;
        for (size_t k = 0; k < road.points.size(); ++k) {
            const RoadPoint& b = road.points[k];
            if (std::hypot(x - b.x, y - b.y) <= half * kPadReach) return true;
            if (k == 0) continue;
            const RoadPoint& a = road.points[k - 1];
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len <= 0) continue;
            const double along = ((x - a.x) * dx + (y - a.y) * dy) / len;
            const double across = ((x - a.x) * dy - (y - a.y) * dx) / len;
            if (along >= 0 && along <= len && std::fabs(across) <= half) return true;
        }
    }
    static const PavedOutlines paved;
    for (const std::vector<Flat>& shape : paved.shapes)
        if (inside(shape, x, y)) return true;
    return false;
}

}  // namespace testkit
