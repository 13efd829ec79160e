// The renderer installed into the engine.
#include "render/engine_install.h"

#include <cstdio>
#include <memory>

#include "engine/control_measures.h"
#include "engine/display_device.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "engine/view_surface.h"
#include "platform/fs.h"
#include "render/device_textures.h"
#include "render/display_format.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/node.h"
#include "render/palette.h"
#include "render/picture_writer.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Connects the renderer to the engine by filling tables of functions and handing them over:
// surface creation, overlay drawing, control measures, display format and palette. The engine then
// calls back into the small adapters here, which turn its general surfaces and untyped font
// pointers into the renderer's own types. The texture device is owned here and only lent to the
// engine, so uninstalling withdraws it before destroying it.
std::unique_ptr<DeviceTextures> deviceTextures;

// Runs on every query, so a change of display mode shows up in the next answer without a new
// installation.
DisplayFormat displayFormatOfDevice() {
    DisplayFormat f;
    f.textureBytesPerPixel = textureBytesPerPixel();
    f.textureFormat = static_cast<uint32_t>(textureFormat());
    f.displayBytesPerPixel = displayBytesPerPixel();
    f.displayIs565 = displayIs565() != 0;
    // Both are required: the mode can be active only in name while there is no device to draw
    // with.
    f.direct3D = direct3DActive() != 0 && d3dDevice != nullptr;
    return f;
}

std::unique_ptr<ViewSurface> makeRoot(int width, int height, int depth, uint32_t flags) {
    std::unique_ptr<Surface> s;
    // Tested first, so a request with both flags gets a device surface and does not acquire the
    // back buffer.
    if (flags & kSurfaceDevice) {
        s = std::make_unique<Surface>(width, height, depth, flags);
    } else if (flags & kSurfaceDisplay) {
        uint8_t* pixels = acquireBackBuffer(0);
        // Without a back buffer the surface is made with null pixels and a pitch of 0.
        s = std::make_unique<Surface>(width, height, depth, pixels, pixels ? backBufferPitch() : 0, flags);
    } else {
        s = std::make_unique<Surface>(width, height, depth, flags);
    }
    // The display's own pixels follow its format; a frame in memory is shown
    // as a 5-5-5 window picture.
    s->set555((flags & (kSurfaceDisplay | kSurfaceDevice)) ? displayIs565() == 0 : true);
    s->setPalette(&defaultSurfacePalette());
    return s;
}

std::unique_ptr<ViewSurface> makeSub(ViewSurface& parent, const SurfaceRect& rect, uint32_t flags) {
    if (auto* p = dynamic_cast<Surface*>(&parent)) return std::make_unique<Surface>(*p, rect, flags);
    // Every surface is the renderer's once it is installed; anything else
    // gets an empty surface rather than a wrong cast.
    return std::make_unique<Surface>(0, 0, parent.depth(), flags);
}

// Ownership passes to the caller as an untyped pointer, which has to come back through
// freeMenuFont.
void* loadMenuFont(const char* name) {
    return loadFont(platform::resolvePath(name)).release();
}
void freeMenuFont(void* font) {
    // The cast is needed for the font's destructor to run; a null pointer is harmless here.
    delete static_cast<Font*>(font);
}
void drawMenuText(void* font, ViewSurface& surface, int x, int y, int colour, const char* text) {
    if (auto* s = dynamic_cast<Surface*>(&surface))
        drawString(*s, x, y, static_cast<Font*>(font), text, colour, false);
}
bool writeScreenshot(ViewSurface& surface, const char* path) {
    auto* s = dynamic_cast<Surface*>(&surface);
    if (!s) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = writeTga(*s, f);
    // The close comes first in the test so that it happens even after a failed write. It also
    // flushes buffered data, so an error there makes the screenshot fail too.
    return std::fclose(f) == 0 && ok;
}
void drawCursorMask(ViewSurface& surface, const CursorRecord& cursor, int x, int y) {
    auto* s = dynamic_cast<Surface*>(&surface);
    if (!s || !cursor.mask) return;
    cursor.mask->createSurface();
    // Shifts the picture so that its hot spot lands on the given point: at x = 100 with hotX = 5
    // it starts at 95.
    s->blitMask(x - cursor.hotX, y - cursor.hotY, *cursor.mask, 0);
}
void startFrame() {
    nodesVisited = 0;
}

// The lambdas capture nothing and work only on the object passed in, so the table depends on no
// state here.
ControlMeasures controlMeasures() {
    ControlMeasures m;
    m.textureSize = [](const Texture& t, int& width, int& height) {
        width = t.width();
        height = t.height();
    };
    m.maskSize = [](const Mask& mask, int& width, int& height) {
        width = mask.width();
        height = mask.height();
    };
    m.textWidth = [](const Font& f, const char* text) { return f.textWidth(text); };
    m.textWidthN = [](const Font& f, const char* text, int count) { return f.textWidthN(text, count); };
    m.charWidth = [](const Font& f, int character) { return f.charWidth(character); };
    m.fontHeight = [](const Font& f) { return f.glyphHeight(); };
    m.defaultCharWidth = [](const Font& f) { return f.cellWidth(); };
    return m;
}

}  // namespace

Palette& defaultSurfacePalette() {
    static Palette palette;
    // A static's initialiser runs once, on the first call, so later calls return the same palette
    // without resetting it.
    static const bool made = [] {
        palette.setGreyRamp();
        palette.setBasicColours();
        return true;
    }();
    (void)made;
    return palette;
}

DeviceTextures* installedDeviceTextures() {
    return deviceTextures.get();
}

void installRenderInEngine() {
    setDisplayFormatSource(displayFormatOfDevice);
    setDisplayPaletteSink(setPalette);
    SurfaceFactory factory;
    factory.makeRoot = makeRoot;
    factory.makeSub = makeSub;
    installSurfaceFactory(factory);
    // A repeated installation keeps the existing object and the textures it holds. The lambda
    // reads the device pointer at each call, so a device created or replaced later is picked up.
    if (!deviceTextures) deviceTextures = std::make_unique<DeviceTextures>([] { return d3dDevice; });
    setTextureDevice(deviceTextures.get());
    OverlayHooks hooks;
    hooks.loadFont = loadMenuFont;
    hooks.freeFont = freeMenuFont;
    hooks.drawText = drawMenuText;
    hooks.writeTga = writeScreenshot;
    hooks.drawCursor = drawCursorMask;
    hooks.frameStart = startFrame;
    installOverlayHooks(hooks);
    installControlMeasures(controlMeasures());
}

void uninstallRenderFromEngine() {
    installControlMeasures(ControlMeasures{});
    installOverlayHooks(OverlayHooks{});
    installSurfaceFactory(SurfaceFactory{});
    setTextureDevice(nullptr);
    // Must follow the call above, or the engine would be left with a pointer to a destroyed
    // object.
    deviceTextures.reset();
    setDisplayPaletteSink(nullptr);
    setDisplayFormatSource(nullptr);
}
