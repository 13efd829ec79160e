// Where a body hosted here has been over the last few seconds. Another
// station sees the body as it was a round trip ago, later still when either
// station's frames come slowly, and reports its hits on that view: a hit is
// judged against the path the body took, not against where it stands when
// the report arrives. A body at rest has a trail of one place.
#pragma once

#include <array>

#include "engine/vector.h"

class BodyTrail {
public:
    // One place noted every kSpacing seconds of the world clock at most,
    // kept for kSeconds: past that a report describes a world long gone.
    static constexpr int kSamples = 50;
    static constexpr float kSpacing = 0.1f;
    static constexpr float kSeconds = kSamples * kSpacing;

    // The body stands at `at` at the world clock `now`. A clock that went
    // back (the world restarted) starts the trail afresh.
    void note(const qvVector& at, float now);
    // The distance from `point` to the path from the places noted within
    // kSeconds before `now` up to `current`, where the body stands now.
    float distanceTo(const qvVector& point, const qvVector& current, float now) const;

private:
    struct Sample {
        qvVector at;
        float time = 0;
    };
    std::array<Sample, kSamples> samples_{};
    int count_ = 0;
    int newest_ = 0;
};
