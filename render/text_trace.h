// A trace of the text lines drawn on the renderer's surfaces, in the pixels
// of the root surface (the screen). Off unless a sink is installed: the
// end-to-end walk installs one to check that every text a page draws lies
// inside the window and under no other control, and that it stands out
// from what is behind it.
#pragma once

#include <cstdint>
#include <string>

struct TracedText {
    // The drawn line's box on the screen, inclusive edges.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
    // The colour its glyphs are drawn in, 0x00RRGGBB, from the surface's
    // colour table; `coloured` false when the surface has none.
    uint32_t rgb = 0;
    bool coloured = false;
};

using TextTraceSink = void (*)(const TracedText& text);
// Null switches the trace off.
void setTextTraceSink(TextTraceSink sink);
TextTraceSink textTraceSink();
