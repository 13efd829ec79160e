// The device the renderer draws through.
#include "render/render_device.h"

#include "engine/display_device.h"
#include "platform/gfx.h"

namespace {
platform::GfxCommands* installed = nullptr;
}  // namespace

platform::GfxCommands* renderDevice() {
    if (installed) return installed;
    return d3dDevice;
}

void installRenderDevice(platform::GfxCommands* device) {
    installed = device;
}
