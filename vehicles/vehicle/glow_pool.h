// The "winkerGlow" lights one vehicle shows for a frame (its police light
// bar): each light is a reference node to a glow object with the space
// that places it. A vehicle keeps its own few pairs and hands them out
// frame after frame, so showing the bar takes nothing from the heap once
// the pairs exist; the room takes the frame's lights off after drawing,
// which gives a pooled pair back instead of deleting it.
#pragma once

#include <memory>

#include "engine/math.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

class GlowPool;

// A light of the pool: named "winkerGlow", its space its own.
class PooledGlow : public qvObjectRef {
public:
    explicit PooledGlow(GlowPool& pool);
    ~PooledGlow() override;
    PooledGlow(const PooledGlow&) = delete;
    PooledGlow& operator=(const PooledGlow&) = delete;

    // Off the node it hangs under and free for the pool's next light.
    void giveBack();
    bool out() const { return out_; }

private:
    friend class GlowPool;
    GlowPool& pool_;
    qvSpace place_;
    bool out_ = false;
};

class GlowPool {
public:
    // Six pairs: a light bar shows at most three red and three blue lights.
    static constexpr int kPairs = 6;

    GlowPool() = default;
    ~GlowPool();
    GlowPool(const GlowPool&) = delete;
    GlowPool& operator=(const GlowPool&) = delete;

    // A free pair showing `glow` at `transform` (scale × place × the world),
    // its radius the glow's; null when every pair is out.
    PooledGlow* take(qvNode* glow, const qvMatrix& transform);
    // Every pair back, wherever it still hangs (a frame that was not drawn
    // leaves its lights hung).
    void giveBackAll();

    // Pairs made so far (each once) and pairs out now.
    int made() const { return made_; }
    int out() const { return out_; }

private:
    friend class PooledGlow;
    std::unique_ptr<PooledGlow> pairs_[kPairs];
    int made_ = 0;
    int out_ = 0;
};

// The pooled light behind a node, or null for any other node.
PooledGlow* asPooledGlow(qvNode* node);
