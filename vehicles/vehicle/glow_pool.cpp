// The pool of one vehicle's "winkerGlow" lights.
#include "vehicles/vehicle/glow_pool.h"

namespace {

constexpr const char* kWinkerGlow = "winkerGlow";

}  // namespace

PooledGlow::PooledGlow(GlowPool& pool) : qvObjectRef(kWinkerGlow), pool_(pool), place_(nullptr) {
    // The space is the object's own member, so the pointer holds as long as the light lives.
    space = &place_;
}

PooledGlow::~PooledGlow() {
    detach();
}

// Detaching comes before the test, so the light is unhung in either case, while a second call
// leaves the count alone.
void PooledGlow::giveBack() {
    detach();
    if (!out_) return;
    out_ = false;
    --pool_.out_;
}

GlowPool::~GlowPool() {
    giveBackAll();
}

// The first free slot wins, so a new pair is made only while all earlier ones are out. The pool
// keeps ownership of what it returns; a null glow gives null.
PooledGlow* GlowPool::take(qvNode* glow, const qvMatrix& transform) {
    if (!glow) return nullptr;
    for (std::unique_ptr<PooledGlow>& pair : pairs_) {
        if (!pair) {
            pair = std::make_unique<PooledGlow>(*this);
            ++made_;
        }
        if (pair->out_) continue;
        pair->out_ = true;
        ++out_;
        pair->object = glow;
        pair->radius = glow->radius;
        pair->place_.local = transform;
        return pair.get();
    }
    return nullptr;
}

void GlowPool::giveBackAll() {
    for (std::unique_ptr<PooledGlow>& pair : pairs_)
        if (pair) pair->giveBack();
}

PooledGlow* asPooledGlow(qvNode* node) {
    return dynamic_cast<PooledGlow*>(node);
}
