// The display-format source of the picture code.
#include "render/display_format.h"

#include <atomic>

namespace {
// Holds two replaceable function pointers, one that answers the display's format and one that
// receives palettes. Setters store with release order and users load with acquire order, so
// whatever was written before an installation is visible to a thread that calls the new function.
std::atomic<DisplayFormat (*)()> formatSource{nullptr};
}  // namespace

int DisplayFormat::displayPixelFormat() const {
    switch (displayBytesPerPixel) {
        case 1:
            return kPixelFormatPalette8;
        case 2:
            return displayIs565 ? kPixelFormat565 : kPixelFormat555;
        case 3:
        case 4:
            return kPixelFormatTrueColour;
        default:
            return kPixelFormatNone;
    }
}

DisplayFormat displayFormat() {
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // replaces it in between.
    DisplayFormat (*source)() = formatSource.load(std::memory_order_acquire);
    return source ? source() : DisplayFormat{};
}

void setDisplayFormatSource(DisplayFormat (*source)()) {
    formatSource.store(source, std::memory_order_release);
}

namespace {
std::atomic<void (*)(const uint8_t*, int, int)> paletteSink{nullptr};
}  // namespace

void setDisplayPaletteSink(void (*sink)(const uint8_t* rgb, int first, int count)) {
    paletteSink.store(sink, std::memory_order_release);
}

void showDisplayPalette(const uint8_t* rgb, int first, int count) {
    void (*sink)(const uint8_t*, int, int) = paletteSink.load(std::memory_order_acquire);
    if (sink) sink(rgb, first, count);
}
