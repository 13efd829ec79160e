// The time-window filter.
#include "physics/filter.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "physics/fatal_report.h"
#include "physics/physics_clock.h"

namespace {

constexpr float kSlotSpacing = 0.03f;  // one slot per 30 ms of window

bool inWindow(float x) {
    return x > -1.0f && x <= 0.001f;
}

float now() {
    return physicsTime();
}

}  // namespace

float filterWeightLinear(float x) {
    return inWindow(x) ? 1.0f + x : 0.0f;
}
float filterWeightParabolic(float x) {
    return inWindow(x) ? 1.0f - x * x : 0.0f;
}
float filterWeightSqrt(float x) {
    return inWindow(x) ? 1.0f - std::sqrt(std::fabs(x)) : 0.0f;
}
// In single precision like the rest of the filter: the engine-speed filter
// of every vehicle weighs its samples with it at every physics step.
float filterWeightCosine(float x) {
    return inWindow(x) ? (std::cos(3.14159265f * x) + 1.0f) * 0.5f : 0.0f;
}

Filter::Filter(FilterWeight weight, float time0, FilterWeight blend, float defaultValue)
    : time0_(time0), invTime0_(0.0f), defaultValue_(defaultValue), weight_(weight), blend_(blend), count_(0) {
    if (!(time0 > 0.0f)) fatalDynamicError("Filter(): _time0<=0");
    invTime0_ = 1.0f / time0;
    float slots = time0 / kSlotSpacing;
    count_ = slots < 100000.0f ? static_cast<int>(slots) : 100000;
    if (count_ > 0) {
        times_ = std::make_unique<float[]>(count_);
        values_ = std::make_unique<float[]>(count_);
    }
    reset();
}

void Filter::reset() {
    fill(now() - 1e10f, 0.0f);
}

void Filter::fill(float time, float value) {
    for (int i = 0; i < count_; ++i) {
        times_[i] = time;
        values_[i] = value;
    }
}

void Filter::addval(float v, const char* caller) {
    float t = now();
    float edge = t - time0_;
    int oldest = -1;
    float oldestTime = t;
    for (int i = 0; i < count_; ++i) {
        if (times_[i] == t) {
            values_[i] = v;
            return;
        }
        if (times_[i] < edge) {
            times_[i] = t;
            values_[i] = v;
            return;
        }
        if (times_[i] < oldestTime) {
            oldestTime = times_[i];
            oldest = i;
        }
    }
    if (oldest >= 0) {
        times_[oldest] = t;
        values_[oldest] = v;
        return;
    }
    // Only a clock that went back below every stored time (or a filter
    // without slots) gets here: report the whole state.
    char line[160];
    std::snprintf(line, sizeof line, "Filter #1 addval (%f) \n", static_cast<double>(v));
    std::string text = line;
    text += caller ? caller : "";
    std::snprintf(line, sizeof line, "\n number=%d time0=%f dt=%f app->t=%f Abs_Time=%f", count_,
                  static_cast<double>(time0_), physicsFrameStep(), static_cast<double>(t),
                  static_cast<double>(physicsTime()));
    text += line;
    for (int i = 0; i + 1 < count_; i += 2) {
        std::snprintf(line, sizeof line, "\ni=%d t=%6f v=%6f  i=%d t=%6f v=%6f", i,
                      static_cast<double>(times_[i]), static_cast<double>(values_[i]), i + 1,
                      static_cast<double>(times_[i + 1]), static_cast<double>(values_[i + 1]));
        text += line;
    }
    if (count_ % 2 == 1) {
        int i = count_ - 1;
        std::snprintf(line, sizeof line, "\ni=%d t=%6f v=%6f", i, static_cast<double>(times_[i]),
                      static_cast<double>(values_[i]));
        text += line;
    }
    fatalDynamicError(text.c_str());
}

float Filter::value() const {
    float t = now();
    float sum = 0.0f, wsum = 0.0f;
    int n = 0;
    for (int j = 0; j < count_; ++j) {
        float x = (times_[j] - t) * invTime0_;
        if (!inWindow(x)) continue;
        float w = weight_(x);
        if (blend_) {
            float b = blend_(x);
            sum += w * ((1.0f - b) * defaultValue_ + b * values_[j]);
        } else {
            sum += w * values_[j];
        }
        wsum += w;
        ++n;
    }
    // A sample at the very edge of a cosine window weighs exactly 0; a mean
    // over weights that are all 0 would be 0/0.
    return n > 0 && wsum != 0.0f ? sum / wsum : 0.0f;
}
