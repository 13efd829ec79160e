// The simulation's vector of three doubles (z is the world's vertical axis)
// with the few operations the curve and position code needs.
#pragma once

#include <cmath>

// Plain value arithmetic on three doubles: the operators work component by component and return
// new values, and only += changes its left operand. The free functions build on them, with dot
// giving length its squared sum and squaredDistance its result, of which distance takes the root.
// Only the two functions that call std::sqrt are not constexpr.
struct dvector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr dvector3() = default;
    constexpr dvector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    constexpr dvector3 operator+(const dvector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr dvector3 operator-(const dvector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr dvector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr dvector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr dvector3& operator+=(const dvector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // Compares exactly, with no tolerance, so results that differ by rounding are unequal and a
    // vector holding a NaN is unequal even to itself.
    constexpr bool operator==(const dvector3&) const = default;
};

constexpr double dot(const dvector3& a, const dvector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr dvector3 cross(const dvector3& a, const dvector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const dvector3& a) {
    return std::sqrt(dot(a, a));
}
constexpr double squaredDistance(const dvector3& a, const dvector3& b) {
    return dot(a - b, a - b);
}
inline double distance(const dvector3& a, const dvector3& b) {
    return std::sqrt(squaredDistance(a, b));
}
// (1 - t) a + t b
constexpr dvector3 lerp(const dvector3& a, const dvector3& b, double t) {
    // t is not clamped: 0.25 gives three quarters of a plus a quarter of b, while 1.5 goes past b.
    return a * (1.0 - t) + b * t;
}
constexpr dvector3 crossProduct(const dvector3& a, const dvector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
