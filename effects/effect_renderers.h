// The drawing nodes of the snow and the rain: a group that collects the
// frame's vertices (three per particle) and hands them to the device in a
// few large triangle lists, 900 vertices a call for snow and 1023 for rain,
// when the scene is drawn. Each frame's vertices are drawn once.
//
// Also the traversal callback by which the rain drops collect the sound
// nodes of a tree.
#pragma once

#include <cstdint>
#include <memory>

#include "render/node.h"

struct MaterialRecord;

// The vertex of the pre-lit format: position, diffuse colour, one texture
// pair.
struct CRendererVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(CRendererVertex) == 24, "the pre-lit vertex format is 24 bytes");

inline constexpr uint32_t kRendererVertexFormat = 0x142;
// The flags and transparency the weather materials get back after each
// draw: no depth write, alpha from the texture.
inline constexpr uint32_t kWeatherMaterialFlags = 0x40002;
inline constexpr int kSnowBatch = 900;
inline constexpr int kRainBatch = 1023;

class CRenderer : public qvGroup {
public:
    CRenderer();
    // Clears the watcher's pointer: a node deleted with the tree it hangs
    // in is not deleted again by its task.
    ~CRenderer() override;

    CRenderer** watcher = nullptr;

    // Empties the vertex list.
    void reset() { count_ = 0; }
    // Appends one vertex; a full list ignores it.
    void addVertex(const qvVector& position, uint32_t colour, float u, float v);

    // Draws the children, gives the material its flags again and empties
    // the vertex list.
    int render(int flags, RenderContext* ctx) override;

    int capacity() const { return capacity_; }
    int count() const { return count_; }
    const CRendererVertex* vertices() const { return vertices_.get(); }
    MaterialRecord* material() const { return material_; }

protected:
    // The buffer for 3 × particles vertices, the material, and the node at
    // the head of the parent's child list. 0, or -1 (nothing attached) for
    // a parent without that list.
    int attachTo(qvGroup* parent, MaterialRecord* material, int particles, int list);
    // Draws the vertices in batches of `batch`, then the base render.
    int renderBatches(int flags, RenderContext* ctx, int batch);

private:
    int capacity_ = 0;
    int count_ = 0;
    MaterialRecord* material_ = nullptr;
    std::unique_ptr<CRendererVertex[]> vertices_;
};

class SnowRenderer : public CRenderer {
public:
    int attach(qvGroup* parent, MaterialRecord* material, int particles, int list) {
        return attachTo(parent, material, particles, list);
    }
    int render(int flags, RenderContext* ctx) override { return renderBatches(flags, ctx, kSnowBatch); }
};

class RainRenderer : public CRenderer {
public:
    int attach(qvGroup* parent, MaterialRecord* material, int particles, int list);
    int render(int flags, RenderContext* ctx) override { return renderBatches(flags, ctx, kRainBatch); }
    // The node it was attached under.
    qvGroup* under() const { return under_; }

private:
    qvGroup* under_ = nullptr;
};

// The ring the rain drops keep of the sound nodes they pass: a count and 50
// entries of the collector's two values and the node's mode.
inline constexpr int kSurfaceRingEntries = 50;
struct SurfaceRing {
    int32_t count = 0;
    struct Entry {
        int32_t first = 0, second = 0, mode = 0;
    } entries[kSurfaceRingEntries];
};
struct SurfaceCollector {
    SurfaceRing* ring = nullptr;
    int32_t first = 0, second = 0;
};

// A traversal callback (data: a SurfaceCollector): a sound node is written
// into entry (count mod 50) of the ring; other nodes are passed over.
// Always -1, so the traversal goes on into every child list.
int collectSurfaceNode(qvNode* node, void* collector);
