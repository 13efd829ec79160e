// The drop systems of heavy rain: short-lived splashes on the road and
// under objects, rings on leaf planes and on the sea, and the sprites that
// settle in the snow-height band. Each system keeps a fixed array of drop
// records in two singly linked lists (free, and live newest first), ages
// its drops every frame, emits new ones at a steady interval at points it
// picks from its rings of sources, and writes each live drop as one
// camera-facing triangle into a drawing node.
//
// A ring of sources keeps the 50 newest sources: a new one goes to slot
// (counter mod 50) and the counter grows.
//
// Random draws are the program's one generator over 32767.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/effect_renderers.h"
#include "effects/trace_geometry.h"
#include "engine/vector.h"

class MarineTask;
class Palette;
class qvNode;

inline constexpr int kDropRingSlots = 50;
inline constexpr int kDropCapacity = 1000;
inline constexpr float kDropSizeLimit = 5.5f;
inline constexpr float kDropSize = 0.25f;
inline constexpr float kDropLifetime = 0.15f;
inline constexpr float kSourceReach = 100.0f;
// The triangles a drop node holds.
inline constexpr int kDropNodeTriangles = 2000;

// ---- rings of sources ---------------------------------------------------------------------

class SourceRing {
public:
    virtual ~SourceRing() = default;
    // A random one of the (at most 50) sources; false without one, or when
    // the source chosen gives no point.
    bool pick(qvVector& point, qvVector& normal);
    // The slot a draw r (0 … 32767) picks: r × k / 32767 with k = 49 once
    // the ring is full, else the counter − 1.
    int slotFor(int r) const;
    virtual bool pointAt(int slot, qvVector& point, qvVector& normal) = 0;
    virtual void clear() { counter = 0; }
    virtual void collect() {}
    // The slot the next source goes to.
    int nextSlot() const { return static_cast<int>(counter % kDropRingSlots); }

    uint32_t counter = 0;
};

// A place of a surface where drops may fall: the contact as the ground
// code keeps it, the node hit and the module that node belongs to.
struct SurfaceSource {
    ContactInfo contact;
    qvNode* node = nullptr;
    const void* module = nullptr;
};

class SurfacePointRing : public SourceRing {
public:
    void add(const SurfaceSource& source);
    // Fails for a slot without a node, one of another module than the
    // followed vehicle's, or one 100 or more from the camera. Kind 0 gives
    // its point; a plane a point within 5 along two axes across its
    // normal; a polygon a random point of one of its fan triangles (the
    // recorded point for fewer than three vertices or a polygon number
    // outside its shape); the terrain a point within 5 at the terrain's
    // height, normal up.
    bool pointAt(int slot, qvVector& point, qvVector& normal) override;
    const SurfaceSource& slot(int i) const { return slots[i]; }

    SurfaceSource slots[kDropRingSlots];
};

class PointRing : public SourceRing {
public:
    void add(const qvVector& point);
    // A point within 15 in x and y of the slot's, normal up.
    bool pointAt(int slot, qvVector& point, qvVector& normal) override;

    qvVector slots[kDropRingSlots];
};

// Points on the sea: the height there is the sea's.
class SeaRing : public PointRing {
public:
    bool pointAt(int slot, qvVector& point, qvVector& normal) override;

    MarineTask* sea = nullptr;
};

// The road ring of the splashes and the ring of the snow sprites: each
// frame one sampled road hit (the snow's of any surface).
class RoadSampleRing : public SurfacePointRing {
public:
    explicit RoadSampleRing(bool anySurface) : anySurface_(anySurface) {}
    void collect() override;

private:
    bool anySurface_;
};

// Leaf planes (leaves of kind code 16) under the sampled point.
class LeafSampleRing : public PointRing {
public:
    void collect() override;
};

// The sea at the sampled point.
class SeaSampleRing : public SeaRing {
public:
    void collect() override;
};

// ---- the drop systems ----------------------------------------------------------------------

struct DropRecord {
    DropRecord* next = nullptr;
    qvVector position;
    float size = 0;
    float age = 0;  // the snow sprites' life, falling from 1
};

class DropSystem {
public:
    explicit DropSystem(int capacity = kDropCapacity);
    virtual ~DropSystem() = default;

    // Ages the live drops (the dead go back to the free list), then, while
    // enabled, emits one drop each interval of `dt`.
    void update(float dt);
    virtual bool isAlive(DropRecord& drop, float dt);
    virtual bool emit(DropRecord& drop);
    virtual void prepare() {}
    // Each live drop as one triangle turned across the camera heading.
    virtual void build(CRenderer& node);
    // Switching off restarts the timer and empties the rings.
    virtual void setEnabled(bool on);

    int liveCount() const;
    int freeCount() const;
    DropRecord* active() const { return active_; }

    int capacity;
    float interval = 0.001f;
    float timer = 0;
    float sizeLimit = kDropSizeLimit;
    float size = kDropSize;
    float lifetime = kDropLifetime;
    float ageRate = 1.0f;
    bool enabled = false;
    int count = 0;
    uint32_t colour = 0xFF505050u;

protected:
    virtual void clearRings() {}
    // The system's colour: entry 8 of the view's palette with its
    // saturation halved and its lightness raised by `lift`.
    void colourFromPalette(float lift);

private:
    DropRecord* free_ = nullptr;
    DropRecord* active_ = nullptr;
    std::unique_ptr<DropRecord[]> drops_;
};

// Splashes that grow and fall within 0.15 s.
class SplashSystem : public DropSystem {
public:
    bool isAlive(DropRecord& drop, float dt) override;
};

// Splashes on the road (95 % of emissions) and under objects (5 %).
class SurfaceSplashes : public SplashSystem {
public:
    bool emit(DropRecord& drop) override;
    void prepare() override;

    RoadSampleRing road{false};
    SurfacePointRing contacts;

protected:
    void clearRings() override;
};

// Rings on flat leaf planes.
class LeafSplashes : public SplashSystem {
public:
    bool emit(DropRecord& drop) override;
    void prepare() override;

    LeafSampleRing points;

protected:
    void clearRings() override;
};

// Rings on the sea, riding its height.
class SeaSplashes : public SplashSystem {
public:
    bool isAlive(DropRecord& drop, float dt) override;
    bool emit(DropRecord& drop) override;
    void prepare() override;

    SeaSampleRing points;

protected:
    void clearRings() override;
};

// The sprites of the snow-height band: a life that falls from 1 in a
// second, faded by it.
class SnowSprites : public DropSystem {
public:
    SnowSprites();
    bool isAlive(DropRecord& drop, float dt) override;
    bool emit(DropRecord& drop) override;
    void prepare() override;
    // Each live sprite as a triangle greyed by the scene light and faded
    // by its life.
    void buildFading(CRenderer& node, float sceneLight);

    RoadSampleRing road{true};

protected:
    void clearRings() override;
};

// The node of the splashes: 2000 triangles drawn with the drop material in
// calls of at most 1023 vertices.
class DropRenderer : public CRenderer {
public:
    int attach(qvGroup* parent, MaterialRecord* material) {
        return attachTo(parent, material, kDropNodeTriangles, 0);
    }
    int render(int flags, RenderContext* ctx) override { return renderBatches(flags, ctx, kRainBatch); }
};

// The node of the snow sprites: its material drawn transparent.
class TransparentDropRenderer : public DropRenderer {
public:
    int render(int flags, RenderContext* ctx) override;
};
