// The views' render context.
#include "render/view_render_context.h"

#include "render/overlay.h"
#include "render/world_module.h"

// Hands room entries to the overlay system of the module set last, and has each non-null module
// bind its tables here.
void ViewRenderContext::enterRoom(RoomOverlay* record) {
    if (!record || !module_) return;
    if (OverlaySystem* overlay = module_->overlaySystem()) overlay->enterRoom(record, this);
}

void ViewRenderContext::setModule(qvModule* module) {
    module_ = module;
    if (module) module->bindResources(this);
}
