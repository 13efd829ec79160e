// PNG files of pictures, for the end-to-end runs' galleries and for anyone
// who wants to look at what a test drew: 8-bit RGB, one IDAT chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The file's bytes of a width x height picture of 0x00RRGGBB pixels, top
// row first; empty when the pixels do not fill the picture.
std::vector<uint8_t> pngFile(int width, int height, const std::vector<uint32_t>& pixels);
// Writes it; false when the picture is malformed or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace testkit
