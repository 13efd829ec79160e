// A time-window filter: the weighted mean of the samples of the last `time0`
// seconds, each weighted by its age relative to the window. Sampled at
// irregular times, once or several times per frame, on the physics clock.
#pragma once

#include <memory>

using FilterWeight = float (*)(float x);

// Weights of a sample by its relative age x (0 now, -1 one window old); each
// is 0 outside -1 < x <= 0.001.
float filterWeightLinear(float x);
float filterWeightParabolic(float x);
float filterWeightSqrt(float x);
float filterWeightCosine(float x);

class Filter {
public:
    // time0 must be > 0 (fatal otherwise). The blend function may be null.
    Filter(FilterWeight weight, float time0, FilterWeight blend = nullptr, float defaultValue = 0.0f);
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void reset();
    void fill(float time, float value);
    void addval(float value, const char* caller);
    float value() const;

    int count() const { return count_; }
    float time0() const { return time0_; }

private:
    float time0_;
    float invTime0_;
    std::unique_ptr<float[]> times_;
    std::unique_ptr<float[]> values_;
    float defaultValue_;
    FilterWeight weight_;
    FilterWeight blend_;
    int count_;
};
