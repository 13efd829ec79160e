// Name conversion, the mirrored surface copy and the display flags.
#include "game/app/screen_utilities.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/result_codes.h"
#include "platform/text.h"
#include "render/surface.h"

int accelerator3DActive = 0;

int accelDisplayFlags() {
    return accelerator3DActive ? 0x3E00 : 0x0E00;
}

// Null gives an empty name. The static buffer makes the result valid only until the next call, so
// a caller that needs two names must copy the first.
const wchar_t* toWide(const char* text) {
    static wchar_t buffer[kNameBufferSize];
    const std::u16string wide = platform::cp1251ToUtf16(text ? text : "");
    size_t n = 0;
    for (char16_t c : wide) {
        // Keeps the last place for the terminator, so at most 259 characters are copied.
        if (n + 1 >= kNameBufferSize) break;
        buffer[n++] = static_cast<wchar_t>(c);
    }
    buffer[n] = 0;
    return buffer;
}

const char* toNarrow(const wchar_t* text) {
    static char buffer[kNameBufferSize];
    std::u16string wide;
    for (const wchar_t* p = text; p && *p; ++p) {
        // Surrogates are replaced one unit at a time, so a pair held in two 16-bit units gives two
        // question marks.
        const auto c = static_cast<uint32_t>(*p);
        // Beyond the 16-bit range nothing converts.
        wide.push_back(c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) ? u'?' : static_cast<char16_t>(c));
    }
    const std::string narrow = platform::utf16ToCp1251(wide);
    const size_t n = std::min(narrow.size(), static_cast<size_t>(kNameBufferSize - 1));
    std::memcpy(buffer, narrow.data(), n);
    buffer[n] = 0;
    return buffer;
}

namespace {

// The order of the tests settles combined flags: halve and quarter together give 2.
int shrinkStep(int flags) {
    if (flags & kCopyHalve) return 2;
    if (flags & kCopyThird) return 3;
    if (flags & kCopyQuarter) return 4;
    return 1;
}

// The copy addresses whole rows from column 0 as two-byte pixels, hence the demands on format,
// memory and clip origin.
bool copyable(const Surface& s) {
    return s.bytesPerPixel() == 2 && s.hasPixels() && s.clipLeft() == 0 && s.clipTop() == 0;
}

}  // namespace

// Walks the target and looks up the source pixel for each place. Target pixels that the shrunken
// source doesn't reach keep their old contents.
uint32_t copySurfaceMirrored(Surface& source, Surface& target, int flags) {
    if (!copyable(source) || !copyable(target)) return platform::kErrInvalidPixelFormat;
    const int step = shrinkStep(flags);
    const bool vertical = flags & kCopyMirrorVertical;
    const bool horizontal = flags & kCopyMirrorHorizontal;
    const int sw = source.width(), sh = source.height();
    const int tw = target.width(), th = target.height();
    for (int y = 0; y < th; ++y) {
        const int row = y * step;
        if (row >= sh) break;
        // Mirroring counts back from the last source row: with 480 rows and step 2, target row 0
        // reads 479 and row 1 reads 477.
        const int sy = vertical ? sh - 1 - row : row;
        const auto* from = reinterpret_cast<const uint16_t*>(source.at(0, sy));
        auto* to = reinterpret_cast<uint16_t*>(target.at(0, y));
        // With no flag beyond the vertical one, step is 1 and columns keep their order, so a row
        // can be copied in one piece.
        if ((flags & ~kCopyMirrorVertical) == 0) {
            std::memcpy(to, from, static_cast<size_t>(std::min(sw, tw)) * 2);
            continue;
        }
        for (int x = 0; x < tw; ++x) {
            const int column = x * step;
            if (column >= sw) break;
            to[x] = from[horizontal ? sw - 1 - column : column];
        }
    }
    return platform::kResultOk;
}
