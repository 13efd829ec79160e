// The HUD's eight colours (magenta, green, blue, yellow, cyan, white, orange,
// sky blue), converted to the display's pixels when the sky settings are
// loaded; the panels fill their bars and the road map its player boxes with
// them by index.
#pragma once

constexpr int kHudColourCount = 8;

// Fills the table for the display's pixel format code: 16-bit formats pack
// the colours, any other format gives 0.
void initHudColours(int pixelFormat);
// Colour `index` (0 outside the table).
int hudColour(int index);
