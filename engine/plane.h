// qvPlane: the points p with n·p + d = 0, kept with a unit normal n.
#pragma once

#include <cstdio>

#include "engine/matrix.h"

struct qvPlane {
    qvVector n;
    float d = 0;

    // The plane through three points; coincident or collinear points give
    // the normal (0, −1, 0).
    qvPlane& fromPoints(const qvVector& p0, const qvVector& p1, const qvVector& p2);
    // Transforms the plane in place (see transformPlane).
    void transform(const qvMatrix& m);

    // Where the segment p0→p1 meets the plane: 0 when parallel (point not
    // written), 1 when it crosses strictly between the ends, 2 when it
    // crosses outside the segment or at one of its ends.
    int intersectSegment(const qvVector& p0, const qvVector& p1, qvVector& point) const;
};

// The plane moved by m. The normal is rotated but not normalised again, so
// it stays a unit normal only for an orthonormal rotation part.
qvPlane transformPlane(const qvPlane& plane, const qvMatrix& m);

// Reads a record of one vector followed by one float.
void readVectorAndFloat(std::FILE* file, qvVector& v, float& f);
