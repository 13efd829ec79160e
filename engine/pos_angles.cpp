// Position-and-angles placements. Worked in double precision: vehicles
// re-form their pose through this round trip at every step, so a yaw that
// snapped to the float grain of an arc cosine would stop slow turns.
#include "engine/pos_angles.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPiDouble = std::numbers::pi;
constexpr double kHalfPi = kPiDouble / 2;
// A Y axis closer than this (in polar angle) to the vertical has no yaw.
constexpr double kPoleAngleDouble = 0.001;

struct Vec {
    double x, y, z;
};

// Row vector times the right-handed rotation about X, resp. Z.
Vec turnX(const Vec& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
Vec turnZ(const Vec& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
Vec turnY(const Vec& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

qvVector toFloat(const Vec& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

void matrixFromPosAngles(qvMatrix& out, double x, double y, double z, double a, double b, double c) {
    const Vec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) out.row[r] = toFloat(turnZ(turnX(turnY(axes[r], c), -b), a));
    out.row[3] = toFloat({x, y, z});
}

qvMatrix matrixFromPosAngles(double x, double y, double z, double a, double b, double c) {
    qvMatrix m;
    matrixFromPosAngles(m, x, y, z, a, b, c);
    return m;
}

qvMatrix matrixFromPosAngles(const qvVector& position, double a, double b, double c) {
    return matrixFromPosAngles(position.x, position.y, position.z, a, b, c);
}

void matrixToPosAngles(const qvMatrix& m, double& x, double& y, double& z, double& a, double& b, double& c) {
    x = m.row[3].x;
    y = m.row[3].y;
    z = m.row[3].z;

    // The Y axis in spherical form (polar θ from +Z, azimuth φ from +X);
    // the unturned axis lies at θ = φ = π/2. atan2 keeps full precision
    // where an arc cosine would not, and ignores the axis's length.
    const Vec f = {m.row[1].x, m.row[1].y, m.row[1].z};
    const double across = std::hypot(f.x, f.y);
    if (std::hypot(across, f.z) < kTinyLength) {
        a = 0;
        b = 0;
    } else {
        const double theta = std::atan2(across, f.z);
        double phi = 0;
        if (theta >= kPoleAngleDouble && kPiDouble - theta >= kPoleAngleDouble) {
            phi = std::atan2(f.y, f.x);
            if (phi < 0) phi += 2 * kPiDouble;
        } else if (f.y < 0) {
            phi = 2 * kPiDouble;
        }
        a = phi - kHalfPi;
        b = theta - kHalfPi;
    }

    // The Z axis with the yaw and the pitch undone is left turned by c about
    // Y. Adding 0 makes a −0 across-component +0, so that c is π, not −π,
    // for a Z axis turned exactly upside down.
    const Vec g = turnX(turnZ({m.row[2].x, m.row[2].y, m.row[2].z}, -a), b);
    c = std::atan2(g.x + 0.0, g.z);
}
