// The sample world's menu font: a small picture font of digits, letters and
// punctuation, enough for the frame's statistics and simple menus.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// The "menu.fon" picture font file.
std::vector<uint8_t> sampleMenuFont();

}  // namespace testkit
