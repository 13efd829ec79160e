// Pictures of one scene drawn by the two back ends, compared for what they
// cover rather than for their colours: GL and the software rasteriser shade,
// fog and filter differently, but away from the edges between surfaces each
// pixel should show the same surface in both.
#pragma once

#include <cstdint>

#include "testkit/golden_picture.h"

namespace testkit {

// What a pixel (0x00RRGGBB) shows, told apart in spite of shading and fog:
// nearly black (the clear colour of the test scenes), a grey, or else the
// order of its channels from the strongest, which scaling a colour keeps.
enum class PixelKind {
    Dark,
    Grey,
    RedGreenBlue,
    RedBlueGreen,
    GreenRedBlue,
    GreenBlueRed,
    BlueRedGreen,
    BlueGreenRed
};
PixelKind pixelKind(uint32_t pixel);

struct CoverageComparison {
    int compared = 0;   // pixels whose 3 × 3 neighbourhood shows one kind in both pictures
    int differing = 0;  // of those, the pixels whose kinds differ
};
// Two pictures of the same size (else nothing is compared).
CoverageComparison compareCoverage(const Picture& first, const Picture& second);

// The colours of two back ends' pictures of one scene, compared where both
// are smooth: a pixel counts when, in both pictures, none of its eight
// neighbours differs from it by more than `edgeStep` in a channel (so
// polygon edges, texel boundaries and dithering steps are left out).
struct ColourComparison {
    int compared = 0;
    int differing = 0;  // of those, pixels off by more than the tolerance in a channel
    int largest = 0;    // the largest channel difference met among the compared
};
ColourComparison compareColours(const Picture& first, const Picture& second, int tolerance, int edgeStep);

}  // namespace testkit
