// ViewRenderContext: the render context of the 3-D views. It links the
// drawing of rooms with the overlay system of the module being drawn: a
// room with an overlay record loads its cluster and narrows the palette
// request, and the module drawn gives the context its resource tables.
#pragma once

#include "render/render_context.h"

class ViewRenderContext : public RenderContext {
public:
    explicit ViewRenderContext(Surface* target) : RenderContext(target) {}

    // Through the current module's overlay system, when it has one.
    void enterRoom(RoomOverlay* record) override;
    // The module becomes the current one and binds its resource tables.
    void setModule(qvModule* module) override;

    qvModule* module() const { return module_; }

private:
    qvModule* module_ = nullptr;
};
