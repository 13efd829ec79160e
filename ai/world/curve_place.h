// Places on a curve of segments: a segment index s and a parameter t from
// 0 to 1. Both kinds of road curve take place ranges in the same forms.
#pragma once

#include <algorithm>
#include <utility>

// Puts (t0, s0) before (t1, s1) and pulls both segments into
// 0 .. count - 1; count must be at least 1.
inline void orderPlaceRange(double& t0, int& s0, double& t1, int& s1, int count) {
    if (s1 < s0 || (s1 == s0 && t1 < t0)) {
        std::swap(s0, s1);
        std::swap(t0, t1);
    }
    s0 = std::clamp(s0, 0, count - 1);
    s1 = std::clamp(s1, 0, count - 1);
}

// A segment of `count` (or more) names the end of the last segment: the
// place becomes t + 1 on that one. A segment below 0 becomes 0.
inline void settleEndPlace(double& t, int& s, int count) {
    if (s >= count) {
        s = count - 1;
        t += 1.0;
    }
    s = std::max(s, 0);
}
