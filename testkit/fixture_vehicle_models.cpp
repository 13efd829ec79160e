// The fixture vehicles' models and body boxes.
#include "testkit/fixture_vehicle_models.h"

#include <algorithm>
#include <cmath>

#include "physics/car_tech.h"

namespace testkit {

// Describes the fixture vehicles as model specs and writes matching keys into their ini sections.
// Wheels are numbered from 0 in the order listed, and placeWheelPoints uses those numbers as slots
// in the global vehicleTech records. The hull, corner marks and collision planes are all derived
// from a BodyBox, so passing the same box to each keeps the drawn and the colliding shape in step.
VehicleModelSpec fixtureModel(const std::string& prefix, const std::vector<Vec3>& wheels) {
    VehicleModelSpec s;
    s.prefix = prefix;
    for (size_t k = 0; k < wheels.size(); ++k) s.wheels.push_back({static_cast<int>(k), false, wheels[k]});
    return s;
}

VehicleModelSpec fixtureCarModel() {
    return fixtureModel(
        "test_car_",
        {{-0.75f, 1.3f, 0.3f}, {0.75f, 1.3f, 0.3f}, {-0.75f, -1.3f, 0.3f}, {0.75f, -1.3f, 0.3f}});
}

// Wheels come in pairs, the -x side first: 0 and 1 on the axle at y = 2.5, 2 and 3 at -2, 4 and 5
// at -3.3.
VehicleModelSpec fixtureLorryModel() {
    return fixtureModel("test_lorry_", {{-1, 2.5f, 0.1f},
                                        {1, 2.5f, 0.1f},
                                        {-1, -2, 0.1f},
                                        {1, -2, 0.1f},
                                        {-1, -3.3f, 0.1f},
                                        {1, -3.3f, 0.1f}});
}

VehicleModelSpec fixtureTractorModel() {
    return fixtureModel("test_tractor_",
                        {{-1, 1.8f, 0.1f}, {1, 1.8f, 0.1f}, {-1, -1.8f, 0.1f}, {1, -1.8f, 0.1f}});
}

VehicleModelSpec fixtureTrailerModel(const std::string& prefix) {
    VehicleModelSpec s = fixtureModel(prefix, {{-1, -3, -0.1f}, {1, -3, -0.1f}});
    s.booth = false;
    return s;
}

// The spec at index t overwrites record t, so the specs must be in the records' order and no more
// than there are records, and each wheel number must be below kTechWheelSlots.
void placeWheelPoints(const std::vector<VehicleModelSpec>& specs) {
    for (size_t t = 0; t < specs.size(); ++t) {
        _Car_V_STR& record = vehicleTech[t];
        // Clears all slots first; otherwise a two-wheeled trailer placed after a six-wheeled lorry
        // would keep the lorry's points in slots 2 to 5.
        for (int i = 0; i < kTechWheelSlots; ++i) record.wheelPoints[i] = qvVector();
        for (const WheelSpaceSpec& wheel : specs[t].wheels)
            record.wheelPoints[wheel.number] = qvVector(wheel.at.x, wheel.at.y, wheel.at.z);
    }
}

void addFifthWheel(IniWriter& ini, const std::string& section) {
    ini.setVec(section, "lowSaddle", kFixtureFifthWheel.x, kFixtureFifthWheel.y, kFixtureFifthWheel.z)
        .setFloat(section, "shiftSaddle", kFixtureSaddleShift);
}

void addKingpin(IniWriter& ini, const std::string& section) {
    ini.setVec(section, "topSaddle", kFixtureKingpin.x, kFixtureKingpin.y, kFixtureKingpin.z);
}

VehicleModelSpec withHull(VehicleModelSpec model, const BodyBox& b) {
    const float x0 = static_cast<float>(-b.hx), x1 = static_cast<float>(b.hx);
    const float y0 = static_cast<float>(b.y0), y1 = static_cast<float>(b.y1);
    const float z0 = static_cast<float>(b.z0), z1 = static_cast<float>(b.z1);
    // The faces run +x, -x, +y, -y, +z, -z. Each lists its corners counter-clockwise as seen from
    // outside, so the first edge crossed with the second points outward; keep that order when
    // changing a corner.
    model.hull = {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
                  {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
                  {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
                  {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
                  {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
                  {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}};
    return model;
}

void addBodyBox(IniWriter& ini, const std::string& section, const BodyBox& b, bool solid) {
    // Marks are numbered from 1 with z changing fastest and x slowest: 1 is (-hx, y0, z0), 2 is
    // (-hx, y0, z1) and 5 is (hx, y0, z0).
    int k = 1;
    for (double x : {-b.hx, b.hx})
        for (double y : {b.y0, b.y1})
            for (double z : {b.z0, b.z1}) ini.setVec(section, "Corner_Mark_" + std::to_string(k++), x, y, z);
    if (!solid) return;
    // A face (n, d) holds the points with n · p + d ≤ 0.
    const double faces[6][4] = {{1, 0, 0, -b.hx}, {-1, 0, 0, -b.hx}, {0, 1, 0, -b.y1},
                                {0, -1, 0, b.y0}, {0, 0, 1, -b.z1},  {0, 0, -1, b.z0}};
    // For y0 = -3 the fourth face is (0, -1, 0, -3), which holds -y - 3 ≤ 0, that is y ≥ -3.
    for (int i = 0; i < 6; ++i) {
        std::string value;
        for (double v : faces[i]) {
            if (!value.empty()) value += ' ';
            value += std::to_string(v);
        }
        ini.set(section, "CollisionPlane" + std::to_string(i), value);
    }
    // The radius is taken about the body's origin, not the box's centre, so the farther end
    // counts: y0 = -3 and y1 = 2 give 3.
    const double y = std::max(std::fabs(b.y0), std::fabs(b.y1));
    const double z = std::max(std::fabs(b.z0), std::fabs(b.z1));
    ini.setFloat(section, "CollisionRadius", std::sqrt(b.hx * b.hx + y * y + z * z));
}

// Four marks at half height, the y1 end first: W1 and W2 at y1, W3 and W4 at y0, each pair from -x
// to +x.
void addReducedCorners(IniWriter& ini, const std::string& section, const BodyBox& b) {
    const double z = (b.z0 + b.z1) / 2;
    int k = 1;
    for (double y : {b.y1, b.y0})
        for (double x : {-b.hx, b.hx}) ini.setVec(section, "Corner_Mark_W" + std::to_string(k++), x, y, z);
}

}  // namespace testkit
