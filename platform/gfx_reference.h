// A frame's triangles kept on the GL device as one buffer per texture and
// vertex format: what the device can do with that geometry when nothing
// stands between the triangles and GL (`GfxDevice::beginCapture`,
// `endCapture`, `drawReference`). Benchmarks draw it beside the game's own
// frame of the same geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx.h"

namespace platform {

namespace gfxgl {
struct FixedState;
}

class GfxReference {
public:
    ~GfxReference();
    GfxReference(const GfxReference&) = delete;
    GfxReference& operator=(const GfxReference&) = delete;

    // The buffers, one per texture and format, and the triangles in all.
    int buffers() const { return static_cast<int>(lists_.size()); }
    int triangles() const;

private:
    friend class GfxDevice;
    GfxReference(Window& window, std::shared_ptr<const bool> alive)
        : window_(window), alive_(std::move(alive)) {}

    struct List {
        uint32_t format = 0;
        // Of the first draw, the world transform the identity (shared: the
        // state's type is the device's own).
        std::shared_ptr<gfxgl::FixedState> state;
        uint32_t vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
    };
    Window& window_;
    std::shared_ptr<const bool> alive_;
    std::vector<List> lists_;
};

}  // namespace platform
