// The random point in a triangle: two uniform weights, folded back into the
// triangle when their sum passes 1.
#include "effects/triangle_point.h"

#include "platform/crt.h"

void randomPointInTriangle(qvVector& out, const qvVector& p1, const qvVector& p2, const qvVector& p3) {
    constexpr float kRandMax = platform::kCrtRandMax;
    float a = static_cast<float>(platform::crtRand()) / kRandMax;
    float b = static_cast<float>(platform::crtRand()) / kRandMax;
    if (a + b > 1) {
        a = 1 - a;
        b = 1 - b;
    }
    out = a * p1 + b * p2 + (1 - a - b) * p3;
}
