// Hands the renderer's pieces to the engine, which sits below it: the
// display's format and palette to the pictures, the renderer's surfaces as
// the views' surfaces, device textures over the display's 3-D device, and
// the frame's overlay (menu font, screenshots, cursor masks, per-frame
// counters), and the picture and font measures that controls size
// themselves by. The program calls it once before the application is built.
#pragma once

class DeviceTextures;
class Palette;

void installRenderInEngine();
// Undoes the installation (the engine's own surfaces come back).
void uninstallRenderFromEngine();

// The palette root surfaces start with until a module sets its own: the
// grey ramp with the basic colours.
Palette& defaultSurfacePalette();
// The texture device installed (null before installation).
DeviceTextures* installedDeviceTextures();
