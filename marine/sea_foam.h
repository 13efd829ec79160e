// SeaFoam: patches of foam that form on the wave crests of a strong sea and
// drift with the waves for a few seconds. Every patch draws the same small
// cloud of points, turned and placed on the surface.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"

class RenderContext;
struct MaterialRecord;

inline constexpr int kSeaFoamCapacity = 50;
inline constexpr int kSeaFoamCloudPoints = 120;
inline constexpr float kSeaFoamLowest = -0.5f;
inline constexpr uint32_t kSeaFoamLifetimeMs = 8000;
// The device vertex format of the cloud: XYZ | DIFFUSE.
inline constexpr uint32_t kSeaFoamVertexFormat = 0x42;

// One point of the cloud as the device takes it.
struct SeaFoamPoint {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
};

struct SeaFoamPatch {
    qvVector position;
    qvVector velocity;  // world units per second
    qvVector start;
    uint32_t birth = 0, death = 0, lifetime = 0;  // milliseconds
    float angle = 0, spin = 0;                    // radians, radians per frame
};

class SeaFoam {
public:
    // Seeds the shared random generator from the millisecond timer and makes
    // the cloud in `colour` (0xAARRGGBB; each point's bytes scaled down at
    // random, its alpha 0).
    SeaFoam(int capacity, int cloudPoints, uint32_t colour);

    void setActive(bool on) { active_ = on; }
    bool active() const { return active_; }
    bool full() const { return static_cast<int>(patches_.size()) >= capacity_; }
    void setLowest(float z) { lowest_ = z; }
    void setLifetime(uint32_t ms) { lifetime_ = ms; }

    // A patch at p drifting with `velocity`, born now (the millisecond
    // timer). Nothing when the foam is full.
    void add(const qvVector& p, const qvVector& velocity);
    // Patches along a crest at (x, y): the point itself, then its
    // neighbours a unit apart on either side, until the foam is full.
    void addAlongCrest(float x, float y, const qvVector& velocity);

    // Draws every patch at its place on the surface (`heightAt`), then
    // removes the dead ones and moves and turns the rest. The device's
    // world matrix is left at identity.
    void draw(RenderContext& context, const MaterialRecord* material,
              const std::function<float(float, float)>& heightAt);

    const std::vector<SeaFoamPatch>& patches() const { return patches_; }
    const std::vector<SeaFoamPoint>& cloud() const { return cloud_; }

private:
    int capacity_;
    bool active_ = true;
    float lowest_ = kSeaFoamLowest;
    uint32_t lifetime_ = kSeaFoamLifetimeMs;
    std::vector<SeaFoamPoint> cloud_;
    std::vector<SeaFoamPatch> patches_;
};
