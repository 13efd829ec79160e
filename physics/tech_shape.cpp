// Point lists, corner boxes and collision planes of the tech sections.
#include "physics/tech_shape.h"

#include <cmath>
#include <cstdio>

#include "physics/tech_values.h"

std::string techKey(const char* pattern, int n) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

// Numbers must run without a gap. With first = 0 and keys 0, 1 and 3 present the count is 2, and
// key 3 is never asked for.
int readTechPoints(const char* section, const char* file, const char* pattern, int first, int max,
                   qvVector* points) {
    int count = 0;
    while (count < max &&
           readTechVec3(section, techKey(pattern, first + count).c_str(), qvVector(), &points[count], file))
        ++count;
    for (int k = count; k < max; ++k) points[k] = qvVector();
    return count;
}

CornerBox cornerBox(const qvVector* marks, int count, const qvVector& centre) {
    // The corners start inside out so that the first mark replaces both; this holds for
    // coordinates within ±10000.
    qvVector lo(10000, 10000, 10000), hi(-10000, -10000, -10000);
    float farthest = 0.0f;
    for (int k = 0; k < count; ++k) {
        const qvVector& p = marks[k];
        lo = qvVector(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = qvVector(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        float d = length(p - centre);
        if (d > farthest) farthest = d;
    }
    CornerBox box;
    box.min = lo;
    box.max = hi;
    box.extent = hi - lo;
    box.radius = farthest;
    return box;
}

int readCollisionPlanes(const char* section, const char* file, float (*planes)[4], int max,
                        const qvVector& centre, float* innerRadius) {
    const float planeDefault[4] = {1, 1, 1, 1};
    int count = 0;
    for (; count < max; ++count) {
        // A failed read has already written the defaults into planes[count], and the fill loop
        // below covers the slots after it.
        if (!readIniFloats(section, techKey("CollisionPlane%d", count).c_str(), planeDefault, planes[count],
                           file, 4))
            break;
        const float* pl = planes[count];
        // The normal times -d is the plane's point nearest the origin if the normal has unit
        // length: (0, 0, 1, -2) gives (0, 0, 2), 2 away from a centre at the origin.
        float d = length(qvVector(pl[0], pl[1], pl[2]) * -pl[3] - centre);
        // The radius is only ever lowered, so the caller sets a starting value first.
        if (d < *innerRadius) *innerRadius = d;
    }
    for (int k = count; k < max; ++k)
        for (float& v : planes[k]) v = 1.0f;
    return count;
}
