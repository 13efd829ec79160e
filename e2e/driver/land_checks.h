// What a picture shows of the land: the trees' crowns and bushes in the
// sample world's colours, and the line where the sky meets what stands
// under it, column by column.
#pragma once

#include "e2e/driver/screen_picture.h"

namespace e2e {

// The crowns of the trees (their light and dark sides) and the bushes.
ColourClass treeColours();

// The sea's water and its wave crests.
ColourClass seaColours();

// The panorama's mountains behind the land, in either range.
ColourClass panoramaColours();

// A burning street lamp's head in full light (its pool of light on the
// road is dimmer): the lamp's colour with every channel near its own.
ColourClass litLampColours();
bool litLampPixel(uint32_t pixel);

// The horizon of an area: in each column, the first row from the area's
// top whose colour leaves the sky's (the colour at the column's top) by
// more than a fog's shading and is not the panorama's: the land's own
// line against the sky and the panorama behind it. `bent` counts the columns whose horizon lies
// off the straight line that fits all of them best by more than
// `tolerance` (a fraction of the picture's height); `columns` counts the
// columns that have a horizon.
struct Horizon {
    int columns = 0;
    int bent = 0;
    double highest = 0, lowest = 0;  // rows of the horizon, as fractions
};
Horizon horizonOf(const Picture& picture, const Area& area, double tolerance);

}  // namespace e2e
