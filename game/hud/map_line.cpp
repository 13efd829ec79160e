// Road map segments.
#include "game/hud/map_line.h"

#include "engine/view_surface.h"
#include "render/pixel_colour.h"
#include "render/surface.h"

// Turns a road segment from map coordinates into screen pixels, drops it if a restricted end falls
// outside the map's window, and draws it in one fixed colour.
int mapLineColour(int pixelFormat) {
    return packRgb(pixelFormat, 0, 255, 120);
}

void drawPixelLine(ViewSurface& surface, int x0, int y0, int x1, int y1, int pixel) {
    if (auto* own = dynamic_cast<Surface*>(&surface))
        own->drawLine(x0, y0, x1, y1, pixel, true);
    else
        surface.drawLineOpaque(x0, y0, x1, y1, pixel);
}

bool drawMapLine(ViewSurface& surface, const MapSegment& segment, float sx, float sy, float ox, float oy,
                 bool restricted, int pixelFormat) {
    // The casts cut towards zero, and the window test below uses these pixels, not the map
    // coordinates.
    const int x0 = static_cast<int>(ox + sx * segment.x0), y0 = static_cast<int>(oy + sy * segment.y0);
    const int x1 = static_cast<int>(ox + sx * segment.x1), y1 = static_cast<int>(oy + sy * segment.y1);
    if (restricted) {
        const int w = surface.width(), h = surface.height();
        auto inside = [&](int x, int y) {
            return x >= w / 20 && x <= w / 3 - w / 20 && y >= h / 4 && y <= h - h / 4;
        };
        // On a 640 by 480 surface the window is x 32 to 181, y 120 to 360. Nothing is clipped: one
        // end outside drops the segment.
        if (!inside(x0, y0) || !inside(x1, y1)) return false;
    }
    drawPixelLine(surface, x0, y0, x1, y1, mapLineColour(pixelFormat));
    return true;
}
