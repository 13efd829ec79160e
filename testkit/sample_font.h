// The sample world's menu font: a small picture font of digits, letters and
// punctuation, enough for the frame's statistics and simple menus.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// The five rows of a glyph ('#' a set pixel, three columns), lower-case
// letters sharing the capitals'; null for a character the font lacks.
const char* const* sampleGlyphRows(char c);

// The "menu.fon" picture font file.
std::vector<uint8_t> sampleMenuFont();

}  // namespace testkit
