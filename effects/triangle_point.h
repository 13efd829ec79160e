// A random point in a triangle, as the rain drops and the wind debris
// scatter themselves over ground triangles.
#pragma once

#include "engine/vector.h"

// A point uniformly distributed in the triangle p1 p2 p3, from two draws of
// the program's one random generator.
void randomPointInTriangle(qvVector& out, const qvVector& p1, const qvVector& p2, const qvVector& p3);
