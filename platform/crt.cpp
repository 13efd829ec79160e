// The Windows C runtime's rand and the math wrappers.
#include "platform/crt.h"

#include <cmath>
#include <cstdint>

namespace platform {

namespace {
uint32_t randState = 1;
}

int crtRand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7fff);
}

void crtSrand(unsigned seed) { randState = seed; }

double crtAcos(double x) { return std::acos(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x)); }
double crtAsin(double x) { return std::asin(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x)); }
double crtSqrt(double x) { return x <= 0.0 ? 0.0 : std::sqrt(x); }

}  // namespace platform
