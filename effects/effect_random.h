// The draws of the effects: the program's one pseudo-random generator
// (0 … 32767) turned into the forms the effects use.
#pragma once

#include "platform/crt.h"

// A fresh draw in 0 … 1.
inline float unitDraw() {
    return static_cast<float>(platform::crtRand()) / static_cast<float>(platform::kCrtRandMax);
}

// (r₁ − r₂) × x from two fresh draws: a value in −x … x.
inline float spreadDraw(float x) {
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    return (r1 - r2) * x;
}

// 1 + percent/100 × (r₂ − r₁) from two fresh draws: a factor within
// ± percent.
inline float percentFactor(float percent) {
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    return 1 + percent / 100 * (r2 - r1);
}
