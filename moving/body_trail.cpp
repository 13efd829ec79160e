// The path a body hosted here took: a ring of places, one a tenth of a
// second at most.
#include "moving/body_trail.h"

#include <algorithm>
#include <cmath>

namespace {

// The distance from p to the segment from a to b.
float distanceToSegment(const qvVector& p, const qvVector& a, const qvVector& b) {
    const qvVector ab = b - a;
    const float span = dot(ab, ab);
    const float t = span > 0 ? std::clamp(dot(p - a, ab) / span, 0.0f, 1.0f) : 0.0f;
    return length(p - (a + ab * t));
}

}  // namespace

void BodyTrail::note(const qvVector& at, float now) {
    if (count_ > 0) {
        const float newest = samples_[static_cast<size_t>(newest_)].time;
        if (now < newest)
            count_ = 0;
        else if (now - newest < kSpacing)
            return;
    }
    newest_ = count_ > 0 ? (newest_ + 1) % kSamples : 0;
    samples_[static_cast<size_t>(newest_)] = {at, now};
    count_ = std::min(count_ + 1, kSamples);
}

float BodyTrail::distanceTo(const qvVector& point, const qvVector& current, float now) const {
    float nearest = length(point - current);
    qvVector later = current;
    for (int k = 0; k < count_; ++k) {
        const Sample& s = samples_[static_cast<size_t>((newest_ - k + kSamples) % kSamples)];
        if (s.time < now - kSeconds || s.time > now) break;
        nearest = std::min(nearest, distanceToSegment(point, s.at, later));
        later = s.at;
    }
    return nearest;
}
