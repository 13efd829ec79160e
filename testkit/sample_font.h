// The sample world's menu font: a small picture font of digits, letters and
// punctuation, enough for the frame's statistics and simple menus.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// The five rows of a glyph ('#' a set pixel, three columns), lower-case
// letters sharing the capitals'; null for a character the font lacks.
const char* const* sampleGlyphRows(char c);

// A picture font file of these glyphs, each pixel drawn `scale` times in
// both directions.
std::vector<uint8_t> sampleFont(int scale);
// The "menu.fon" picture font file (scale 1).
std::vector<uint8_t> sampleMenuFont();
// The "large.fon" of the popups' texts and the pages' headings (scale 2).
std::vector<uint8_t> sampleLargeFont();
// The dashboard board's "icon.fon": its digits (16 codes up) and gauges.
std::vector<uint8_t> sampleIconFont();

}  // namespace testkit
