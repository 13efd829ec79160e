// One segment of the road map drawn on a surface: its two end points, kept
// in map coordinates, scaled and moved onto the screen, in the map's green
// (red 0, green 255, blue 120 in the display's pixels). A restricted line is
// drawn only when both ends lie in the map's window: x from w/20 to
// w/3 - w/20, y from h/4 to h - h/4 of the surface (integer divisions).
#pragma once

class ViewSurface;

struct MapSegment {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The map's green for a display pixel format.
int mapLineColour(int pixelFormat);

// A line in a colour given as the display's pixel value (the map's road
// and frame colours), not as a palette index as the surface's control
// drawing takes it: on the game's own surfaces the value is drawn as it
// stands; any other surface gets it through its opaque line.
void drawPixelLine(ViewSurface& surface, int x0, int y0, int x1, int y1, int pixel);

// x = ox + sx * x, y = oy + sy * y for each end; true when drawn.
bool drawMapLine(ViewSurface& surface, const MapSegment& segment, float sx, float sy, float ox, float oy,
                 bool restricted, int pixelFormat);
