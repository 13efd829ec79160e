// The HUD's colour table.
#include "game/hud/hud_colours.h"

#include "render/pixel_colour.h"

namespace {

struct Rgb {
    int r, g, b;
};
constexpr Rgb kHudRgb[kHudColourCount] = {{255, 0, 255}, {0, 255, 0},     {0, 0, 255},   {255, 255, 0},
                                          {0, 255, 255}, {255, 255, 255}, {255, 128, 0}, {0, 128, 255}};
// All zero until initHudColours runs, so hudColour gives 0 for every index before that.
int theColours[kHudColourCount] = {};

}  // namespace

void initHudColours(int pixelFormat) {
    for (int i = 0; i < kHudColourCount; ++i)
        theColours[i] = packRgb(pixelFormat, kHudRgb[i].r, kHudRgb[i].g, kHudRgb[i].b);
}

int hudColour(int index) {
    // The index is checked before the table is read: -1 or 8 gives 0.
    return index >= 0 && index < kHudColourCount ? theColours[index] : 0;
}
