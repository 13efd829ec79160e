// Writers of screenshots: the TGA of a surface and the 24-bit BMP capture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Surface;

// The screenshot TGA of an 8- or 16-bit surface (32-bit surfaces are written
// as 24-bit true colour). 16-bit display surfaces of a 5-6-5 display are
// written as 5-5-5 pixels.
std::vector<uint8_t> tgaBytes(Surface& surface);
bool writeTga(Surface& surface, std::FILE* file);

// The surface as a 24-bit BMP, rows bottom to top padded to 4 bytes.
std::vector<uint8_t> bmpBytes(Surface& surface);
bool writeScreenBmp(Surface& surface, std::FILE* file);

// The next free "<folder>photo<nnnn>.tga" from `counter` on (the counter
// is left after it), or empty when the counter reaches 9999.
std::string nextPhotoName(const std::string& folder, int& counter);
