// The 3-D device the renderer draws through: the display's device, unless a
// test (or another back end) installs its own.
#pragma once

namespace platform {
class GfxCommands;
}

// The installed device, else the display's 3-D device; null when neither
// exists (software drawing only).
platform::GfxCommands* renderDevice();
// Installs a device in place of the display's (null: the display's again).
void installRenderDevice(platform::GfxCommands* device);
