// qvVector: the engine's 3-vector of 32-bit floats, a value type used by
// every subsystem, often hundreds of times per frame, so the operations are
// inline and allocate nothing.
#pragma once

#include <cmath>
#include <cstdio>

struct qvMatrix;

// Vectors shorter than this count as zero for normalising and comparing.
constexpr float kTinyLength = 0.00001f;

struct qvVector {
    float x = 0, y = 0, z = 0;

    constexpr qvVector() = default;
    constexpr qvVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    qvVector& operator+=(const qvVector& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    qvVector& operator-=(const qvVector& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    qvVector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Division by zero is the caller's concern.
    qvVector& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

    // Divides by the length in place; a vector shorter than kTinyLength is
    // left as it is.
    void normalize();
    // p = p·R + t and p = p·R with the matrix's rotation rows R.
    void transform(const qvMatrix& m);
    void rotate(const qvMatrix& m);
    // Reads x, y, z as little-endian floats.
    void read(std::FILE* file);
};

extern const qvVector zeroVector;
extern const qvVector unitX;
extern const qvVector unitY;
extern const qvVector unitZ;

inline qvVector operator+(const qvVector& a, const qvVector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline qvVector operator-(const qvVector& a, const qvVector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline qvVector operator-(const qvVector& a) {
    return {-a.x, -a.y, -a.z};
}
inline qvVector operator*(const qvVector& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline qvVector operator*(float s, const qvVector& a) {
    return {a.x * s, a.y * s, a.z * s};
}
inline qvVector operator/(const qvVector& a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}

inline qvVector mulComponents(const qvVector& a, const qvVector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline qvVector divComponents(const qvVector& a, const qvVector& b) {
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}

inline float dot(const qvVector& a, const qvVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline qvVector cross(const qvVector& a, const qvVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float lengthSquared(const qvVector& a) {
    return dot(a, a);
}
inline float dotSelf(const qvVector& a) {
    return dot(a, a);
}
inline float length(const qvVector& a) {
    return std::sqrt(lengthSquared(a));
}

// a/|a|, or zeroVector when |a| < kTinyLength.
inline qvVector normalize(const qvVector& a) {
    float len = length(a);
    if (len < kTinyLength) return qvVector();
    return a / len;
}

inline void qvVector::normalize() {
    float len = length(*this);
    if (len >= kTinyLength) *this /= len;
}

// True when |a − b| < kTinyLength.
inline bool nearlyEqual(const qvVector& a, const qvVector& b) {
    return length(a - b) < kTinyLength;
}
