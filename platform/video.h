// Display modes, surfaces in memory and the presentation of finished frames.
//
// The program draws its 2-D and software-rendered pictures into surfaces in
// memory: 8-bit palette indexes, 16-bit 5-6-5 or 5-5-5, or 32-bit x8-r8-g8-b8,
// each with its row pitch. A `Presenter` shows such a frame in the main
// window, converted and scaled by the window's logical-client rule. Full
// screen is desktop full screen with scaling, so a "mode" never changes the
// monitor's mode; surfaces in memory are never lost, but the restore path of
// callers still runs (restore answers success).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Window;

enum class PixelFormat : uint8_t { None, Indexed8, Rgb565, Rgb555, Xrgb8888 };
int bytesPerPixel(PixelFormat format);
// Masks of a 16- or 32-bit format (zero for the others).
struct ChannelMasks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};
ChannelMasks channelMasks(PixelFormat format);

// 256 colours as 0x00RRGGBB.
class VideoPalette {
public:
    VideoPalette();
    // Entries first..first+count-1 from red, green, blue byte triples.
    void setEntries(int first, int count, const uint8_t* rgb);
    // The same from blue, green, red, unused quads.
    void setQuads(int first, int count, const uint8_t* bgrx);
    uint32_t rgb(int index) const { return entries_[static_cast<uint8_t>(index)]; }
    const std::array<uint32_t, 256>& entries() const { return entries_; }

private:
    std::array<uint32_t, 256> entries_;
};

// A rectangle with exclusive right and bottom edges.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
// The modes a full-screen display offers: the usual sizes up to the desktop's
// and the desktop's own, each at 8, 16 and 32 bits.
std::vector<DisplayMode> displayModes();
DisplayMode desktopMode();
// Free video memory as the callers budget it (a fixed generous figure: the
// pictures live in system memory and GL textures).
uint64_t availableVideoMemory();
uint64_t availableTextureMemory();

class VideoSurface {
public:
    VideoSurface(int width, int height, PixelFormat format);
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int pitch() const { return pitch_; }

    // The pixels and their row pitch; locks may nest.
    uint8_t* lock(int* pitch);
    uint32_t unlock();
    bool locked() const { return locks_ > 0; }
    uint8_t* pixels() { return pixels_.data(); }
    const uint8_t* pixels() const { return pixels_.data(); }

    bool isLost() const { return false; }
    uint32_t restore() { return 0; }

    // A source colour key (a raw pixel value) for keyed blits from this surface.
    void setColourKey(uint32_t key);
    void clearColourKey();
    bool hasColourKey() const { return hasKey_; }
    uint32_t colourKey() const { return key_; }

    // Fills the rectangle (clipped to the surface) with a raw pixel value.
    uint32_t fill(const PixelRect& rect, uint32_t raw);
    // Copies `source`'s rectangle to (x, y), clipped on both sides; with
    // `keyed` the source's colour key pixels are skipped. The formats must
    // agree (kErrInvalidPixelFormat otherwise).
    uint32_t blit(int x, int y, const VideoSurface& source, const PixelRect& sourceRect, bool keyed);

private:
    int width_, height_, pitch_;
    PixelFormat format_;
    int locks_ = 0;
    bool hasKey_ = false;
    uint32_t key_ = 0;
    std::vector<uint8_t> pixels_;
};

// Shows memory frames in a window, through its GL context when it has one,
// else through SDL's window surface.
class Presenter {
public:
    explicit Presenter(Window& window);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Converts the frame (an 8-bit frame through the palette, which must be
    // given), lays it onto the window by the window's logical-client rule and
    // shows it. kErrInvalidParams for a bad frame.
    uint32_t present(const uint8_t* pixels, int width, int height, int pitch, PixelFormat format,
                     const VideoPalette* palette);
    uint32_t present(const VideoSurface& frame, const VideoPalette* palette);

    // With `keep` the picture is drawn but not swapped to the screen, so it
    // stays readable in the window's back buffer (tests and screenshots).
    void setKeepBackBuffer(bool keep) { keep_ = keep; }
    // The window's back buffer as 0x00RRGGBB rows, top row first.
    std::vector<uint32_t> readBackBuffer(int* width, int* height) const;

    struct Gl;

private:
    Window& window_;
    bool keep_ = false;
    std::unique_ptr<Gl> gl_;
    std::vector<uint32_t> staging_;
};

// Converts a frame of any format to 0x00RRGGBB (the palette for 8-bit).
void convertToXrgb(const uint8_t* pixels, int width, int height, int pitch, PixelFormat format,
                   const VideoPalette* palette, uint32_t* out);

}  // namespace platform
