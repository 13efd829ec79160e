// Vectors and matrices in the wire and stored records of moving bodies,
// roadside objects and vehicles: three little-endian floats per vector, a
// matrix as its four rows.
#pragma once

#include <cmath>

#include "engine/math.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

inline void writeWireVector(platform::ByteWriter& w, const qvVector& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}

inline qvVector readWireVector(platform::ByteReader& r) {
    const float x = r.f32();
    const float y = r.f32();
    const float z = r.f32();
    return qvVector(x, y, z);
}

inline void writeWireMatrix(platform::ByteWriter& w, const qvMatrix& m) {
    for (const qvVector& row : m.row) writeWireVector(w, row);
}

inline qvMatrix readWireMatrix(platform::ByteReader& r) {
    qvMatrix m;
    for (qvVector& row : m.row) row = readWireVector(r);
    return m;
}

// Whether a received vector holds numbers only.
inline bool isFiniteVector(const qvVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
