// Small helpers of the game's screens: element names of saved-game storage
// between the game's single-byte texts and wide names, a shrinking and
// mirroring copy between 16-bit surfaces, and the display flags the game
// and the menus set their mode with.
#pragma once

#include <cstdint>

class Surface;

// Windows-1251 text to a wide name and back; what has no form in the other
// becomes '?'. Each result lives in a buffer of 260 characters (longer
// texts are cut) that the next call of the same function reuses.
constexpr int kNameBufferSize = 260;
const wchar_t* toWide(const char* text);
const char* toNarrow(const wchar_t* text);

// Copy flags: bit 0 mirrors top to bottom, bit 1 left to right; bits 2, 3
// and 4 take every second, third or fourth pixel and row (the lowest set bit
// wins).
constexpr int kCopyMirrorVertical = 0x1;
constexpr int kCopyMirrorHorizontal = 0x2;
constexpr int kCopyHalve = 0x4;
constexpr int kCopyThird = 0x8;
constexpr int kCopyQuarter = 0x10;

// Copies `source` into `target` as the flags say. Both must be 16-bit
// surfaces with pixels in memory; otherwise kErrInvalidPixelFormat and
// nothing is written. 0 on success.
uint32_t copySurfaceMirrored(Surface& source, Surface& target, int flags);

// The session sets this while the 3-D accelerator draws the game.
extern int accelerator3DActive;
// 0x3E00 with the accelerator, else 0x0E00.
int accelDisplayFlags();
