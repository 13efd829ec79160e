// The sample world's vehicle looks; see vehicle_looks.h.
#include "testkit/vehicle_looks.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "testkit/vehicle_model_writer.h"

namespace testkit {

namespace {

constexpr float kPi = 3.14159265f;

// The colour table entries the looks use: at the top of the table, clear
// of the entries the world's land and buildings use.
constexpr int kFirstEntry = 224;

const PaletteColour kColours[] = {
    {kFirstEntry + 0, 235, 105, 15},    // paint: signal orange
    {kFirstEntry + 1, 30, 80, 190},     // paint: blue
    {kFirstEntry + 2, 180, 25, 30},     // paint: red
    {kFirstEntry + 3, 40, 130, 60},     // paint: green
    {kFirstEntry + 4, 235, 235, 230},   // paint: white
    {kFirstEntry + 5, 230, 190, 20},    // paint: yellow
    {kFirstEntry + 6, 120, 50, 170},    // cargo box: violet, no colour of the land
    {kFirstEntry + 7, 45, 45, 50},      // chassis
    {kFirstEntry + 8, 25, 25, 25},      // tyres
    {kFirstEntry + 9, 170, 170, 175},   // rims and bumpers
    {kFirstEntry + 10, 40, 55, 75},     // glass
    {kFirstEntry + 11, 255, 245, 200},  // head lamps
    {kFirstEntry + 12, 220, 20, 20},    // rear lamps
    {kFirstEntry + 13, 250, 150, 0},    // indicators
    {kFirstEntry + 14, 60, 60, 70},     // dashboard
    {kFirstEntry + 15, 245, 245, 235},  // gauge faces
    {kFirstEntry + 16, 230, 30, 20},    // needles
    {kFirstEntry + 17, 30, 30, 35},     // steering wheel and trim
    {kFirstEntry + 18, 255, 40, 40},    // light bar: red
    {kFirstEntry + 19, 40, 90, 255},    // light bar: blue
    {kFirstEntry + 20, 90, 95, 100},    // cab lining
};

// Material names in the order of kColours.
const char* const kMaterialNames[] = {
    "look_paint_orange", "look_paint_blue", "look_paint_red", "look_paint_green", "look_paint_white",
    "look_paint_yellow", "look_cargo",      "look_chassis",   "look_tyre",        "look_rim",
    "look_glass",        "look_head_lamp",  "look_rear_lamp", "look_indicator",   "look_dashboard",
    "look_gauge",        "look_needle",     "look_trim",      "look_bar_red",     "look_bar_blue",
    "look_lining",
};

enum Material {
    kPaint0 = 0,
    kCargo = 6,
    kChassis,
    kTyre,
    kRim,
    kGlass,
    kHeadLamp,
    kRearLamp,
    kIndicator,
    kDashboard,
    kGauge,
    kNeedle,
    kTrim,
    kBarRed,
    kBarBlue,
    kLining,
};

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 unit(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
}

// Faces of one pool, each one-sided: its corners run counter-clockwise
// seen from the side it shows, and it carries that side's normal.
class Parts {
public:
    // `scale` enlarges every corner about the model's origin.
    explicit Parts(int firstMaterial, float scale = 1) : first_(firstMaterial), scale_(scale) {}

    void polygon(const std::vector<Vec3>& corners, int material) {
        const Vec3 n = unit(cross(corners[1] - corners[0], corners[2] - corners[0]));
        FaceSpec face;
        face.material = first_ + material;
        face.format = kNormalsInFace;
        for (const Vec3& c : corners) {
            face.indices.push_back(static_cast<int32_t>(vertices_.size()));
            vertices_.push_back({c.x * scale_, c.y * scale_, c.z * scale_});
            face.normals.push_back(n);
        }
        faces_.push_back(std::move(face));
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material) { polygon({a, b, c, d}, material); }

    // An axis-aligned box; `skip` leaves faces out (bits: 1 -x, 2 +x, 4 -y,
    // 8 +y, 16 -z, 32 +z).
    void box(Vec3 lo, Vec3 hi, int material, int skip = 0) {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        if (!(skip & 1)) quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, material);
        if (!(skip & 2)) quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, material);
        if (!(skip & 4)) quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, material);
        if (!(skip & 8)) quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, material);
        if (!(skip & 16)) quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, material);
        if (!(skip & 32)) quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, material);
    }

    // A box whose front face (+y) leans back by `lean` at its top.
    void wedge(Vec3 lo, Vec3 hi, float lean, int material) {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z, yt = y1 - lean;
        quad({x0, y0, z0}, {x0, y0, z1}, {x0, yt, z1}, {x0, y1, z0}, material);
        quad({x1, y0, z0}, {x1, y1, z0}, {x1, yt, z1}, {x1, y0, z1}, material);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, material);
        quad({x0, y1, z0}, {x0, yt, z1}, {x1, yt, z1}, {x1, y1, z0}, material);
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, yt, z1}, {x0, yt, z1}, material);
        quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, material);
    }

    // A wheel about the x axis through the origin: tread, the two sides and
    // on the outer side (`outward` −1 or 1) a rim with spokes that show it turn.
    void wheel(float radius, float width, float outward) {
        constexpr int kSides = 14;
        const float h = width / 2;
        auto at = [&](int k, float r, float x) {
            const float a = 2 * kPi * static_cast<float>(k) / kSides;
            return Vec3{x, r * std::cos(a), r * std::sin(a)};
        };
        std::vector<Vec3> left, right;
        for (int k = 0; k < kSides; ++k) {
            quad(at(k, radius, -h), at(k + 1, radius, -h), at(k + 1, radius, h), at(k, radius, h), kTyre);
            left.push_back(at(kSides - k, radius, -h));
            right.push_back(at(k, radius, h));
        }
        polygon(left, kTyre);
        polygon(right, kTyre);
        // The rim: a hub and four spokes just outside the tyre's side.
        const float x = outward * (h + 0.01f), r = radius * 0.6f, s = radius * 0.12f;
        auto face = [&](std::vector<Vec3> corners) {
            if (outward > 0) std::reverse(corners.begin(), corners.end());
            polygon(corners, kRim);
        };
        for (int k = 0; k < 4; ++k) {
            const float a = kPi / 2 * static_cast<float>(k);
            const float c = std::cos(a), d = std::sin(a);
            // A spoke from the hub outwards, `s` wide.
            face({{x, -d * s, c * s},
                  {x, -d * s + c * r, c * s + d * r},
                  {x, d * s + c * r, -c * s + d * r},
                  {x, d * s, -c * s}});
        }
    }

    // The pool: placed by `space` when given, else in the model frame.
    B3dNode node(const std::string& name, const std::string& space = "") const {
        B3dNode pool = space.empty() ? b3d::vertexPool(name + "_pool", vertices_)
                                     : b3d::spaceVertexPool(name + "_pool", space, vertices_);
        pool.add(b3d::mesh(name, faces_));
        return pool;
    }
    bool empty() const { return faces_.empty(); }

private:
    // Normals present, stored per vertex in the face.
    static constexpr int32_t kNormalsInFace = 16 | 32;
    int first_;
    float scale_;
    std::vector<Vec3> vertices_;
    std::vector<FaceSpec> faces_;
};

struct Frame {
    float halfWidth = 1, rear = -2, front = 2, wheelZ = 0.3f;
};

Frame frameOf(const VehicleModelSpec& s) {
    Frame f;
    if (s.wheels.empty()) return f;
    f.halfWidth = 0;
    f.rear = f.front = s.wheels[0].at.y;
    f.wheelZ = s.wheels[0].at.z;
    for (const WheelSpaceSpec& w : s.wheels) {
        f.halfWidth = std::max(f.halfWidth, std::fabs(w.at.x));
        f.rear = std::min(f.rear, w.at.y);
        f.front = std::max(f.front, w.at.y);
    }
    return f;
}

bool isCar(VehicleLook look) {
    return look == VehicleLook::Car || look == VehicleLook::PoliceCar;
}

float wheelRadius(VehicleLook look) {
    return isCar(look) ? 0.32f : 0.5f;
}

int paintOf(const VehicleModelSpec& s) {
    if (s.look == VehicleLook::PoliceCar) return static_cast<int>(VehiclePaint::White);
    return static_cast<int>(s.paint);
}

// Lamps, mirrors and the grille on a cab or bonnet front at y = `front`,
// `halfWidth` across, standing on `floor`.
void frontFittings(Parts& p, float halfWidth, float front, float floor, bool mirrors, float mirrorZ) {
    const float lampW = 0.28f, lampH = 0.16f, lampZ = floor + 0.25f;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (halfWidth - 0.1f - lampW / 2);
        p.box({x - lampW / 2, front, lampZ}, {x + lampW / 2, front + 0.04f, lampZ + lampH}, kHeadLamp);
        const float ix = side * (halfWidth - 0.06f);
        p.box({ix - 0.05f, front - 0.02f, lampZ}, {ix + 0.05f, front + 0.05f, lampZ + lampH}, kIndicator);
        if (mirrors) {
            // An arm out from the cab's corner and the mirror's housing.
            const float mx = side * (halfWidth + 0.3f);
            p.box({std::min(side * halfWidth, mx), front - 0.35f, mirrorZ + 0.25f},
                  {std::max(side * halfWidth, mx), front - 0.3f, mirrorZ + 0.3f}, kTrim);
            p.box({mx - 0.08f, front - 0.42f, mirrorZ - 0.2f}, {mx + 0.08f, front - 0.3f, mirrorZ + 0.35f},
                  kTrim);
            p.box({mx - 0.06f, front - 0.44f, mirrorZ - 0.16f}, {mx + 0.06f, front - 0.42f, mirrorZ + 0.31f},
                  kGlass);
        }
    }
    // Bumper under the lamps.
    p.box({-halfWidth, front - 0.1f, floor}, {halfWidth, front + 0.12f, floor + 0.2f}, kRim);
}

// Rear lamps and a bumper across the back at y = `rear`.
void rearFittings(Parts& p, float halfWidth, float rear, float z) {
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (halfWidth - 0.25f);
        p.box({x - 0.18f, rear - 0.06f, z}, {x + 0.18f, rear, z + 0.14f}, kRearLamp);
        const float ix = side * (halfWidth - 0.05f);
        p.box({ix - 0.05f, rear - 0.06f, z}, {ix + 0.05f, rear, z + 0.14f}, kIndicator);
    }
    p.box({-halfWidth + 0.1f, rear - 0.1f, z - 0.22f}, {halfWidth - 0.1f, rear + 0.05f, z - 0.08f}, kChassis);
}

// A lorry's tilt from `back` to `front`, `halfWidth` across, on the deck at
// `deck`: white canvas over a low side board, its roof rounded off, a band
// of the cab's `paint` along each side and the frame's ribs standing out
// of it every metre and a half.
void tiltBody(Parts& p, int paint, float halfWidth, float back, float front, float deck) {
    constexpr int kCanvas = kPaint0 + static_cast<int>(VehiclePaint::White);
    constexpr float kBoard = 0.5f, kHeight = 2.6f, kRound = 0.25f, kRibEvery = 1.5f;
    p.box({-halfWidth, back, deck}, {halfWidth, front, deck + kBoard}, kChassis);
    p.box({-halfWidth, back, deck + kBoard}, {halfWidth, front, deck + kHeight - kRound}, kCanvas);
    p.box({-halfWidth + kRound, back, deck + kHeight - kRound}, {halfWidth - kRound, front, deck + kHeight},
          kCanvas);
    for (float side : {-1.0f, 1.0f}) {
        const float out = side * (halfWidth + 0.02f), in = side * (halfWidth - 0.02f);
        p.box({std::min(out, in), back, deck + 1.2f}, {std::max(out, in), front, deck + 1.6f}, paint);
        for (float y = back + 0.1f; y < front; y += kRibEvery)
            p.box({std::min(out, in), y, deck + kBoard},
                  {std::max(out, in), y + 0.08f, deck + kHeight - kRound}, kChassis);
    }
}

// A truck cab in the booth's frame: its floor at z = 0, its back at y = 0.
void truckCab(Parts& p, int paint, float halfWidth, float length) {
    const float height = 2.3f, windowFrom = 1.25f;
    p.wedge({-halfWidth, 0, 0}, {halfWidth, length, windowFrom}, 0, paint);
    // The upper cab: side windows and the windscreen leaning back.
    const float lean = 0.25f, top = height;
    const float y1 = length, yt = length - lean;
    const float x0 = -halfWidth, x1 = halfWidth, z0 = windowFrom;
    p.quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, top}, {x0, 0, top}, paint);        // back
    p.quad({x0, 0, top}, {x1, 0, top}, {x1, yt, top}, {x0, yt, top}, paint);    // roof
    p.quad({x0, 0, z0}, {x0, 0, top}, {x0, 0.6f, top}, {x0, 0.6f, z0}, paint);  // left, behind the door glass
    p.quad({x0, 0.6f, z0}, {x0, 0.6f, top}, {x0, yt, top}, {x0, y1, z0}, kGlass);  // left window
    p.quad({x1, 0, z0}, {x1, 0.6f, z0}, {x1, 0.6f, top}, {x1, 0, top}, paint);     // right, behind
    p.quad({x1, 0.6f, z0}, {x1, y1, z0}, {x1, yt, top}, {x1, 0.6f, top}, kGlass);  // right window
    p.quad({x0, y1, z0}, {x0, yt, top}, {x1, yt, top}, {x1, y1, z0}, kGlass);      // windscreen
    // The grille and a sun visor.
    p.box({-0.6f, y1, 0.35f}, {0.6f, y1 + 0.03f, 1.05f}, kChassis);
    p.box({x0, yt - 0.05f, top - 0.05f}, {x1, yt + 0.2f, top + 0.05f}, paint);
    frontFittings(p, halfWidth, y1, 0.05f, true, windowFrom + 0.3f);
}

// A car's body in the model frame: a lower body and a glasshouse.
void carBody(Parts& p, int paint, float floor, float halfWidth, float rear, float front, bool police) {
    const float beltZ = floor + 0.65f, roofZ = floor + 1.15f;
    p.box({-halfWidth, rear, floor + 0.15f}, {halfWidth, front, beltZ}, paint);
    const float gRear = rear + 0.9f, gFront = front - 1.3f, inset = 0.12f;
    const float x0 = -halfWidth + inset, x1 = halfWidth - inset;
    const Vec3 a{-halfWidth, gRear - 0.3f, beltZ}, b{halfWidth, gRear - 0.3f, beltZ};
    const Vec3 c{halfWidth, gFront + 0.5f, beltZ}, d{-halfWidth, gFront + 0.5f, beltZ};
    const Vec3 e{x0, gRear, roofZ}, f{x1, gRear, roofZ}, g{x1, gFront, roofZ}, h{x0, gFront, roofZ};
    p.quad(a, b, f, e, kGlass);  // rear window
    p.quad(d, h, g, c, kGlass);  // windscreen
    p.quad(a, e, h, d, kGlass);  // left windows
    p.quad(b, c, g, f, kGlass);  // right windows
    p.quad(e, f, g, h, police ? static_cast<int>(kPaint0) + static_cast<int>(VehiclePaint::Blue) : paint);
    if (police) {
        // A blue stripe along each side.
        p.box({-halfWidth - 0.01f, rear + 0.3f, floor + 0.4f}, {-halfWidth, front - 0.3f, floor + 0.5f},
              kBarBlue, 2);
        p.box({halfWidth, rear + 0.3f, floor + 0.4f}, {halfWidth + 0.01f, front - 0.3f, floor + 0.5f},
              kBarBlue, 1);
    }
    frontFittings(p, halfWidth, front, floor + 0.1f, true, beltZ + 0.05f);
    rearFittings(p, halfWidth, rear, floor + 0.45f);
}

// A police car's light bar across the roof of carBody's glasshouse: red
// on the left, blue on the right.
void lightBar(Parts& p, float floor, float halfWidth, float rear, float front) {
    const float roofZ = floor + 1.15f, y = (rear + 0.9f + front - 1.3f) / 2, x = halfWidth - 0.22f;
    p.box({-x, y - 0.12f, roofZ}, {0, y + 0.12f, roofZ + 0.14f}, kBarRed);
    p.box({0, y - 0.12f, roofZ}, {x, y + 0.12f, roofZ + 0.14f}, kBarBlue);
}

// The driver's inside view, eye at the origin looking along +y: the
// dashboard with its gauges, the steering wheel, the pillars and roof edge
// round the windscreen. Needles and the wheel hang on their spaces.
struct Gauge {
    const char* space;
    float x, z, radius;
};
// High enough to stand clear of the panels the game lays over the view's
// lower edge and left side (the banner, the order panel).
const Gauge kGauges[] = {{"SpeedSpace", -0.12f, -0.16f, 0.1f},
                         {"TachoSpace", 0.12f, -0.16f, 0.1f},
                         {"FuelArrowSpace", 0.32f, -0.18f, 0.065f}};
constexpr float kDashY = 0.7f;
// The dashboard's upper edge, under the eye.
constexpr float kDashTop = -0.05f;
constexpr float kWheelY = 0.45f;

void gaugeFace(Parts& p, const Gauge& g) {
    constexpr int kSides = 20;
    std::vector<Vec3> disc;
    // Facing the driver (−y): counter-clockwise seen from −y.
    for (int k = 0; k < kSides; ++k) {
        const float a = 2 * kPi * static_cast<float>(k) / kSides;
        disc.push_back({g.x + g.radius * std::cos(a), kDashY - 0.01f, g.z + g.radius * std::sin(a)});
    }
    p.polygon(disc, kGauge);
    // Ticks round the scale, every 30 degrees of its 240.
    for (int k = 0; k <= 8; ++k) {
        const float a = (-120.0f + 30.0f * static_cast<float>(k)) * kPi / 180;
        const float s = std::sin(a), c = std::cos(a);
        const float r0 = g.radius * 0.75f, r1 = g.radius * 0.95f, w = 0.006f;
        const float y = kDashY - 0.012f;
        p.quad({g.x + s * r0 - c * w, y, g.z + c * r0 + s * w},
               {g.x + s * r0 + c * w, y, g.z + c * r0 - s * w},
               {g.x + s * r1 + c * w, y, g.z + c * r1 - s * w},
               {g.x + s * r1 - c * w, y, g.z + c * r1 + s * w}, kTrim);
    }
}

// A needle in its space's frame (the gauge's centre), pointing at the
// scale's start, below left.
void needle(Parts& p, float radius) {
    const float a = -120.0f * kPi / 180, s = std::sin(a), c = std::cos(a);
    const float l = radius * 0.85f, w = 0.008f, y = -0.02f;
    p.quad({-c * w, y, s * w}, {c * w, y, -s * w}, {s * l + c * w * 0.3f, y, c * l - s * w * 0.3f},
           {s * l - c * w * 0.3f, y, c * l + s * w * 0.3f}, kNeedle);
}

void steeringWheel(Parts& p) {
    constexpr int kSides = 16;
    const float r0 = 0.17f, r1 = 0.2f;
    for (int k = 0; k < kSides; ++k) {
        const float a0 = 2 * kPi * static_cast<float>(k) / kSides,
                    a1 = 2 * kPi * static_cast<float>(k + 1) / kSides;
        // The rim in the wheel's x-y plane, facing the driver (−z of the
        // wheel's frame once it is tilted up towards him).
        p.quad({r0 * std::cos(a0), r0 * std::sin(a0), 0}, {r1 * std::cos(a0), r1 * std::sin(a0), 0},
               {r1 * std::cos(a1), r1 * std::sin(a1), 0}, {r0 * std::cos(a1), r0 * std::sin(a1), 0}, kTrim);
    }
    // Two spokes across.
    p.quad({-r0, -0.02f, 0}, {r0, -0.02f, 0}, {r0, 0.02f, 0}, {-r0, 0.02f, 0}, kTrim);
    p.quad({-0.02f, -r0, 0}, {0.02f, -r0, 0}, {0.02f, 0, 0}, {-0.02f, 0, 0}, kTrim);
}

void cabInside(Parts& p) {
    // The dashboard: its face towards the driver and its top falling away
    // from the face's edge to the glass, so that the edge is the lowest
    // line the eye sees the road over: some 33 m ahead of a lorry's seat.
    // A top rising to the glass hid the road up to some 250 m ahead, and
    // with it all the lamps light at night.
    p.quad({-1.3f, kDashY, -0.75f}, {1.3f, kDashY, -0.75f}, {1.3f, kDashY, kDashTop},
           {-1.3f, kDashY, kDashTop}, kDashboard);
    p.quad({-1.3f, kDashY, kDashTop}, {1.3f, kDashY, kDashTop}, {1.3f, kDashY + 0.35f, kDashTop - 0.04f},
           {-1.3f, kDashY + 0.35f, kDashTop - 0.04f}, kDashboard);
    for (const Gauge& g : kGauges) gaugeFace(p, g);
    // Pillars left and right of the windscreen, the roof's edge over it
    // and the doors' lining at the sides.
    p.quad({-1.3f, kDashY + 0.35f, kDashTop - 0.04f}, {-1.1f, kDashY + 0.35f, kDashTop - 0.04f},
           {-1.0f, kDashY, 0.9f}, {-1.3f, kDashY, 0.9f}, kLining);
    p.quad({1.1f, kDashY + 0.35f, kDashTop - 0.04f}, {1.3f, kDashY + 0.35f, kDashTop - 0.04f},
           {1.3f, kDashY, 0.9f}, {1.0f, kDashY, 0.9f}, kLining);
    p.quad({-1.3f, kDashY, 0.6f}, {1.3f, kDashY, 0.6f}, {1.3f, kDashY - 0.4f, 0.9f},
           {-1.3f, kDashY - 0.4f, 0.9f}, kLining);
    p.quad({-1.3f, -1.0f, -1.0f}, {-1.3f, kDashY, -1.0f}, {-1.3f, kDashY, -0.2f}, {-1.3f, -1.0f, -0.2f},
           kLining);
    p.quad({1.3f, -1.0f, -1.0f}, {1.3f, -1.0f, -0.2f}, {1.3f, kDashY, -0.2f}, {1.3f, kDashY, -1.0f}, kLining);
    // The steering column.
    p.box({-0.03f, kWheelY + 0.03f, -0.5f}, {0.03f, kDashY, -0.44f}, kTrim);
}

Matrix43 at(Vec3 position) {
    Matrix43 m;
    m.row[3] = position;
    return m;
}

// The inside of the cab is drawn this many times its size: the cab camera
// keeps the cameras' near plane of a metre, and the dashboard would lie
// nearer than that. Seen from the eye at the origin the picture is the same.
constexpr float kCabScale = 3.5f;

Vec3 scaled(Vec3 v) {
    return {v.x * kCabScale, v.y * kCabScale, v.z * kCabScale};
}

}  // namespace

const std::vector<LookMaterial>& vehicleLookMaterials() {
    static const std::vector<LookMaterial> materials = [] {
        std::vector<LookMaterial> list;
        size_t k = 0;
        for (const PaletteColour& c : kColours) list.push_back({kMaterialNames[k++], c.entry});
        return list;
    }();
    return materials;
}

std::vector<PaletteColour> vehicleLookColours() {
    return {std::begin(kColours), std::end(kColours)};
}

PaletteColour vehicleLookColour(const std::string& material) {
    size_t k = 0;
    for (const char* name : kMaterialNames) {
        if (material == name) return kColours[k];
        ++k;
    }
    return {};
}

VehicleLook vehicleLookOfClass(TechClass techClass) {
    switch (techClass) {
        case TechClass::Cars:
            return VehicleLook::Car;
        case TechClass::Lorries:
            return VehicleLook::Lorry;
        case TechClass::Tractors:
            return VehicleLook::Tractor;
        case TechClass::SemiTrailers:
            return VehicleLook::Semitrailer;
        default:
            return VehicleLook::None;
    }
}

Vec3 vehicleLookEye(const VehicleModelSpec& s) {
    const Frame f = frameOf(s);
    if (isCar(s.look)) return {-0.35f, f.rear + 1.0f, f.wheelZ - wheelRadius(s.look) + 1.15f};
    // A truck's seat: a metre into the cab, 1.85 over its floor.
    const Vec3 booth = vehicleLookBooth(s);
    return {-0.55f, booth.y + 1.0f, booth.z + 1.85f};
}

Vec3 vehicleLookBooth(const VehicleModelSpec& s) {
    const Frame f = frameOf(s);
    const float floor = f.wheelZ - wheelRadius(s.look) + 0.5f;
    return {0, f.front - 0.9f, floor};
}

void addVehicleLook(B3dNode& root, const VehicleModelSpec& s, int firstMaterial) {
    if (s.look == VehicleLook::None) return;
    const Frame f = frameOf(s);
    const float r = wheelRadius(s.look);
    const float ground = f.wheelZ - r;
    const int paint = kPaint0 + paintOf(s);
    const std::string& p = s.prefix;

    Parts body(firstMaterial);
    switch (s.look) {
        case VehicleLook::Car:
        case VehicleLook::PoliceCar: {
            const float floor = ground + 0.1f, hw = f.halfWidth + 0.12f, rear = f.rear - 0.8f,
                        front = f.front + 0.8f;
            const bool police = s.look == VehicleLook::PoliceCar;
            carBody(body, paint, floor, hw, rear, front, police);
            // The light bar: always on a police car's own type, else shown
            // by the siren's switch while a car of the type is police
            // with its lights on.
            Parts bar(firstMaterial);
            lightBar(bar, floor, hw, rear, front);
            if (police) {
                root.add(bar.node(p + "look_light_bar"));
            } else {
                B3dNode siren = b3d::caseNode("CopSirenKey", 2, 0);
                siren.add(bar.node(p + "look_light_bar"), 1);
                root.add(std::move(siren));
            }
            break;
        }
        case VehicleLook::Lorry: {
            // Chassis rails, the cargo box behind the cab, fuel tank.
            const float rails = ground + r + 0.1f;
            body.box({-0.55f, f.rear - 0.9f, rails}, {0.55f, f.front + 0.5f, rails + 0.3f}, kChassis);
            const float boxFrom = rails + 0.3f;
            const float hw = f.halfWidth + 0.25f, back = f.rear - 0.9f, boxFront = f.front - 1.0f;
            if (s.tilt)
                tiltBody(body, paint, hw, back, boxFront, boxFrom);
            else
                body.box({-hw, back, boxFrom}, {hw, boxFront, boxFrom + 2.5f}, kCargo);
            // The rear doors' seam and hinges, so that the back reads as doors.
            body.box({-0.02f, back - 0.02f, boxFrom + 0.1f}, {0.02f, back, boxFrom + 2.4f}, kChassis);
            body.box({-f.halfWidth - 0.3f, -0.6f, rails - 0.2f}, {-f.halfWidth + 0.2f, 0.6f, rails + 0.3f},
                     kRim);
            rearFittings(body, f.halfWidth + 0.15f, back, rails);
            break;
        }
        case VehicleLook::Tractor: {
            const float rails = ground + r + 0.1f;
            body.box({-0.55f, f.rear - 0.9f, rails}, {0.55f, f.front + 0.5f, rails + 0.3f}, kChassis);
            // The fifth wheel over the rear axle.
            body.box({-0.6f, f.rear - 0.5f, rails + 0.3f}, {0.6f, f.rear + 0.5f, rails + 0.4f}, kRim);
            body.box({-f.halfWidth - 0.3f, f.rear + 0.8f, rails - 0.2f},
                     {-f.halfWidth + 0.2f, f.front - 1.2f, rails + 0.3f}, kRim);
            rearFittings(body, f.halfWidth + 0.1f, f.rear - 0.9f, rails);
            break;
        }
        case VehicleLook::Semitrailer: {
            // The box over the wheels, from the kingpin at the front.
            const float floor = ground + r + 0.55f, hw = f.halfWidth + 0.25f;
            const float back = f.rear - 2.0f, front = f.front + 7.5f;
            body.box({-hw, back, floor}, {hw, front, floor + 2.6f}, kCargo);
            body.box({-0.5f, back, floor - 0.3f}, {0.5f, front, floor}, kChassis);
            body.box({-0.02f, back - 0.02f, floor + 0.1f}, {0.02f, back, floor + 2.5f}, kChassis);
            // Landing legs behind the kingpin.
            for (float side : {-1.0f, 1.0f})
                body.box({side * 0.9f - 0.06f, front - 2.0f, ground},
                         {side * 0.9f + 0.06f, front - 1.9f, floor}, kChassis);
            rearFittings(body, hw - 0.1f, back, floor - 0.2f);
            break;
        }
        case VehicleLook::None:
            break;
    }
    root.add(body.node(p + "look_body"));

    // The cab on the booth space, so that it leans with it.
    if (s.booth && (s.look == VehicleLook::Lorry || s.look == VehicleLook::Tractor)) {
        Parts cab(firstMaterial);
        truckCab(cab, paint, f.halfWidth + 0.2f, 2.0f);
        root.add(cab.node(p + "look_cab", p + "BoothSpace"));
    }

    // A wheel on each wheel space: it turns and steers with it.
    for (const WheelSpaceSpec& w : s.wheels) {
        Parts wheel(firstMaterial);
        wheel.wheel(r, isCar(s.look) ? 0.22f : 0.34f, w.at.x < 0 ? -1.0f : 1.0f);
        char name[32];
        std::snprintf(name, sizeof name, "look_wheel%d", w.number);
        root.add(
            wheel.node(p + name, p + (w.extra ? "AddWheel" : "Wheel") + std::to_string(w.number) + "Space"));
    }
}

B3dNode vehicleLookCab(const VehicleModelSpec& s, int firstMaterial) {
    const std::string& c = s.cabPrefix;
    // The cab is drawn from the driver's eye at its origin.
    B3dNode cab = b3d::group(c + "Cab", {{0, 0, 0}, 2.5f * kCabScale});
    cab.add(modelSpace(c + "CabSpace"));
    Parts inside(firstMaterial, kCabScale);
    cabInside(inside);
    cab.add(inside.node(c + "look_inside"));
    for (const Gauge& g : kGauges) {
        const std::string space = c + g.space;
        cab.add(modelSpace(space, at(scaled({g.x, kDashY, g.z}))));
        Parts hand(firstMaterial, kCabScale);
        needle(hand, g.radius);
        cab.add(hand.node(space + "_needle", space));
    }
    // The steering wheel, its rim tilted up towards the driver: its own z
    // axis (what it turns about) points back and up.
    Matrix43 rest;
    constexpr float kTilt = 0.5f;  // radians from upright
    rest.row[1] = {0, std::sin(kTilt), std::cos(kTilt)};
    rest.row[2] = {0, -std::cos(kTilt), std::sin(kTilt)};
    rest.row[3] = scaled({0, kWheelY, -0.45f});
    cab.add(modelSpace(c + "RuleSpace", rest));
    Parts rim(firstMaterial, kCabScale);
    steeringWheel(rim);
    cab.add(rim.node(c + "look_steering_wheel", c + "RuleSpace"));
    return cab;
}

// The roadside kinds' looks, standing on the ground at the model's origin.
B3dNode roadsideLook(const std::string& node, int firstMaterial) {
    Parts p(firstMaterial);
    if (node == "fuel_can") {
        // A red jerrycan with its handle.
        p.box({-0.18f, -0.1f, 0}, {0.18f, 0.1f, 0.48f}, kPaint0 + 2);
        p.box({-0.1f, -0.03f, 0.48f}, {0.1f, 0.03f, 0.56f}, kTrim);
    } else if (node == "cargo_box") {
        // A yellow crate with dark bands round it.
        p.box({-0.45f, -0.45f, 0}, {0.45f, 0.45f, 0.9f}, kPaint0 + 5);
        p.box({-0.46f, -0.46f, 0.4f}, {0.46f, 0.46f, 0.5f}, kChassis, 16 | 32);
    } else if (node == "barrel") {
        // A road-works drum: red with a white band.
        constexpr int kSides = 12;
        constexpr float r = 0.3f;
        std::vector<Vec3> top;
        for (int k = 0; k < kSides; ++k) {
            const float a0 = 2 * kPi * static_cast<float>(k) / kSides,
                        a1 = 2 * kPi * static_cast<float>(k + 1) / kSides;
            const float x0 = r * std::cos(a0), y0 = r * std::sin(a0), x1 = r * std::cos(a1),
                        y1 = r * std::sin(a1);
            const float bands[] = {0, 0.4f, 0.55f, 0.9f};
            for (int b = 0; b < 3; ++b)
                p.quad({x0, y0, bands[b]}, {x1, y1, bands[b]}, {x1, y1, bands[b + 1]}, {x0, y0, bands[b + 1]},
                       b == 1 ? kPaint0 + 4 : kPaint0 + 2);
            top.push_back({x0, y0, 0.9f});
        }
        p.polygon(top, kPaint0 + 2);
    } else if (node == "parked_car") {
        // A green saloon: body, glasshouse and four wheels.
        p.box({-0.85f, -1.9f, 0.3f}, {0.85f, 1.9f, 0.9f}, kPaint0 + 3);
        p.wedge({-0.75f, -1.1f, 0.9f}, {0.75f, 0.7f, 1.4f}, 0.4f, kGlass);
        for (float x : {-0.9f, 0.72f})
            for (float y : {-1.3f, 1.2f}) p.box({x, y - 0.3f, 0}, {x + 0.18f, y + 0.3f, 0.6f}, kTyre);
    } else if (node == "barrier") {
        // A white road barrier on two dark feet.
        p.box({-0.5f, -0.1f, 0.6f}, {0.5f, 0.1f, 0.9f}, kPaint0 + 4);
        for (float x : {-0.45f, 0.35f}) p.box({x, -0.05f, 0}, {x + 0.1f, 0.05f, 0.6f}, kChassis);
    } else if (node == "sign_post") {
        // A grey pole with a blue plate.
        p.box({-0.04f, -0.04f, 0}, {0.04f, 0.04f, 1.8f}, kTrim);
        p.box({-0.3f, -0.02f, 1.4f}, {0.3f, 0.02f, 1.9f}, kPaint0 + 1);
    } else if (node == "ball") {
        // The ball game's ball: a faceted sphere resting on the ground, its
        // panels white and red in a chequer, so that it is seen to roll.
        constexpr int kBands = 8, kSegments = 12;
        constexpr float r = kSampleBallRadius;
        auto at = [&](int band, int segment) {
            const float lat = kPi * (static_cast<float>(band) / kBands - 0.5f);
            const float lon = 2 * kPi * static_cast<float>(segment) / kSegments;
            return Vec3{r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon),
                        r + r * std::sin(lat)};
        };
        for (int b = 0; b < kBands; ++b)
            for (int k = 0; k < kSegments; ++k) {
                const int paint = (b + k) % 2 ? kPaint0 + 4 : kPaint0 + 2;
                if (b == 0)
                    p.polygon({at(0, k), at(1, k + 1), at(1, k)}, paint);
                else if (b == kBands - 1)
                    p.polygon({at(b, k), at(b, k + 1), at(b + 1, k)}, paint);
                else
                    p.quad(at(b, k), at(b, k + 1), at(b + 1, k + 1), at(b + 1, k), paint);
            }
    } else if (node == "kiosk") {
        // A blue booth under a dark roof.
        p.box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 2.0f}, kPaint0 + 1);
        p.box({-0.6f, -0.6f, 2.0f}, {0.6f, 0.6f, 2.2f}, kChassis);
    } else if (node == "felled_tree") {
        // A bare trunk (a felled tree of the land carries its own look).
        p.box({-0.2f, -0.2f, 0}, {0.2f, 0.2f, 3.0f}, kTyre);
    }
    return p.node(node + "_look");
}

B3dNode ambushPostLook(bool police, int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    // The booth beside the road, its door toward the road (-y).
    const int walls = police ? kPaint0 + 4 : kChassis;
    p.box({-1.2f, -1.0f, 0}, {1.2f, 1.0f, 2.4f}, walls);
    p.box({-1.4f, -1.2f, 2.4f}, {1.4f, 1.2f, 2.6f}, police ? kPaint0 + 1 : kPaint0 + 2);
    p.box({-0.5f, -1.05f, 0}, {0.5f, -1.0f, 2.0f}, kGlass);
    if (police) {
        // The light bar on the roof, red and blue.
        p.box({-0.8f, -0.15f, 2.6f}, {0, 0.15f, 2.85f}, kBarRed);
        p.box({0, -0.15f, 2.6f}, {0.8f, 0.15f, 2.85f}, kBarBlue);
    }
    // The barrier's arm, raised beside the booth in red and white (or
    // yellow) bands, on its post.
    constexpr int kBands = 6;
    for (int b = 0; b < kBands; ++b) {
        const float x0 = 1.2f + 0.6f * static_cast<float>(b);
        p.box({x0, -1.1f, 1.0f}, {x0 + 0.6f, -0.9f, 1.2f},
              b % 2 == 0 ? kPaint0 + 2 : (police ? kPaint0 + 4 : kPaint0 + 5));
    }
    p.box({4.8f, -1.1f, 0}, {5.0f, -0.9f, 1.0f}, kTrim);
    return p.node(name);
}

B3dNode mineLook(bool spent, int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    if (spent) {
        // The blast's scorch on the road and the mine's torn casing.
        p.box({-1.0f, -1.0f, 0}, {1.0f, 1.0f, 0.02f}, kTyre);
        p.box({-0.2f, 0.3f, 0}, {0.1f, 0.5f, 0.05f}, kRim);
        return p.node(name);
    }
    // A flat dark-green drum on the road with a yellow band and its
    // pressure plate on top: low enough to drive over, plain enough to see.
    p.box({-0.35f, -0.35f, 0}, {0.35f, 0.35f, 0.12f}, kPaint0 + 3);
    p.box({-0.37f, -0.37f, 0.05f}, {0.37f, 0.37f, 0.08f}, kPaint0 + 5);
    p.box({-0.12f, -0.12f, 0.12f}, {0.12f, 0.12f, 0.16f}, kTrim);
    return p.node(name);
}

B3dNode petrolPumpLook(float x, float y, bool blown, int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    constexpr float kHalfAcross = 0.45f, kHalfAway = 0.3f, kHeight = 1.7f;
    if (!blown) {
        p.box({x - kHalfAcross, y - kHalfAway, 0}, {x + kHalfAcross, y + kHalfAway, kHeight - 0.25f},
              kPaint0 + 2);
        p.box({x - kHalfAcross, y - kHalfAway, kHeight - 0.25f}, {x + kHalfAcross, y + kHalfAway, kHeight},
              kPaint0 + 4);
        // The displays face the road and the shop, a hose hangs at the side.
        for (float side : {-1.0f, 1.0f})
            p.box({x - 0.3f, y + side * kHalfAway - 0.01f, 1.0f},
                  {x + 0.3f, y + side * kHalfAway + 0.01f, 1.35f}, kGlass);
        p.box({x + kHalfAcross, y - 0.05f, 0.4f}, {x + kHalfAcross + 0.08f, y + 0.05f, 1.2f}, kChassis);
        return p.node(name);
    }
    // The scorch a little above the ground, the stump and a torn sheet of
    // the casing fallen beside it.
    p.box({x - 1.2f, y - 1.0f, 0}, {x + 1.2f, y + 1.0f, 0.03f}, kTyre);
    p.box({x - kHalfAcross, y - kHalfAway, 0}, {x + kHalfAcross, y + kHalfAway, 0.45f}, kChassis);
    p.box({x - 0.4f, y + kHalfAway + 0.1f, 0}, {x + 0.3f, y + kHalfAway + 0.7f, 0.1f}, kPaint0 + 2);
    return p.node(name);
}

B3dNode petrolScorchLook(int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    p.box({-11, -1, 0}, {10, 3, 0.02f}, kChassis);
    return p.node(name);
}

B3dNode radarBodyLook(int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    // The post, the grey housing with its yellow front and black lens.
    p.box({-0.1f, -0.1f, 0}, {0.1f, 0.1f, 2.6f}, kTrim);
    p.box({-0.4f, -0.3f, 2.6f}, {0.4f, 0.3f, 3.3f}, kRim);
    p.box({-0.42f, -0.3f, 2.6f}, {-0.4f, 0.3f, 3.3f}, kPaint0 + 5);
    p.box({-0.45f, -0.15f, 2.8f}, {-0.42f, 0.15f, 3.1f}, kChassis);
    return p.node(name);
}

B3dNode radarLook(bool flashing, int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    // The flash lamp above the lens: white while it flashes.
    p.box({-0.45f, -0.25f, 3.15f}, {-0.42f, 0.25f, 3.25f}, flashing ? kHeadLamp : kGlass);
    return p.node(name);
}

B3dNode petrolStationBodyLook(int firstMaterial, const std::string& name) {
    Parts p(firstMaterial);
    // The price sign behind the pumps and the canopy, out of every way a
    // truck takes to them: two posts, a red board with a white band along
    // its top, raised over the canopy, and a price display on each face.
    constexpr float kX = 0, kY = 22, kHalfWidth = 1.5f, kHalfDepth = 0.15f;
    for (float side : {-1.0f, 1.0f})
        p.box({kX + side * (kHalfWidth - 0.2f) - 0.1f, kY - 0.1f, 0},
              {kX + side * (kHalfWidth - 0.2f) + 0.1f, kY + 0.1f, 2.5f}, kTrim);
    p.box({kX - kHalfWidth, kY - kHalfDepth, 2.5f}, {kX + kHalfWidth, kY + kHalfDepth, 4.9f}, kPaint0 + 2);
    p.box({kX - kHalfWidth, kY - kHalfDepth, 4.9f}, {kX + kHalfWidth, kY + kHalfDepth, 5.5f}, kPaint0 + 4);
    for (float side : {-1.0f, 1.0f})
        p.box({kX - 1.1f, kY + side * kHalfDepth - 0.01f, 2.9f},
              {kX + 1.1f, kY + side * kHalfDepth + 0.01f, 4.4f}, kGlass);
    return p.node(name);
}

float roadsideLookRadius(const std::string& node) {
    if (node == "ball") return kSampleBallRadius;
    return node == "parked_car" ? 2.2f : 0.8f;
}

float roadsideBodyRadius(const std::string& node) {
    return node == "ball" ? kSampleBallRadius : 0.5f;
}

}  // namespace testkit
