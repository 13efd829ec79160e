// The collision figures both tech readers take from a section: numbered
// point lists (corner marks among them), the box of the corner marks and
// their farthest reach from the collision centre, and the collision planes
// with the inner radius they leave.
#pragma once

#include <string>

#include "engine/math.h"

constexpr int kMaxCornerMarks = 20;
constexpr int kMaxCollisionPlanes = 20;

// A numbered key or section name: `pattern` formatted with n.
std::string techKey(const char* pattern, int n);

// Reads the points "pattern" first, first + 1, ... while present, at most
// `max`, into points; every slot after the last one read is zeroed. The
// count read.
int readTechPoints(const char* section, const char* file, const char* pattern, int first, int max,
                   qvVector* points);

struct CornerBox {
    qvVector min;
    qvVector max;
    qvVector extent;
    float radius = 0.0f;  // the largest distance of a mark from the centre
};
// With no marks the box is inside out (min above max) and the radius 0.
CornerBox cornerBox(const qvVector* marks, int count, const qvVector& centre);

// Reads "CollisionPlane0", "CollisionPlane1", ... (nx ny nz d) while
// present, at most `max`; the slots from the first absent one on are all
// ones. Lowers *innerRadius to the distance from `centre` of the nearest
// plane's foot point. The count read.
int readCollisionPlanes(const char* section, const char* file, float (*planes)[4], int max,
                        const qvVector& centre, float* innerRadius);
