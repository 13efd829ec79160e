// The sample world's drawing surface.
#include "testkit/sample_canvas.h"

#include <algorithm>
#include <cmath>

#include "testkit/picture_writer.h"
#include "testkit/sample_font.h"

namespace testkit {

namespace {

constexpr int kGlyphColumns = 3, kGlyphRows = 5, kGlyphAdvance = 4;

}  // namespace

SampleCanvas::SampleCanvas(int width, int height, uint16_t background)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_, background) {}

void SampleCanvas::put(int x, int y, uint16_t colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

void SampleCanvas::fill(int x, int y, int w, int h, uint16_t colour) {
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, width_); ++col)
            pixels_[static_cast<size_t>(row) * width_ + col] = colour;
}

void SampleCanvas::frame(int x, int y, int w, int h, uint16_t colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

void SampleCanvas::disc(int cx, int cy, int radius, uint16_t colour) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius) put(cx + dx, cy + dy, colour);
}

void SampleCanvas::arrow(int cx, int cy, int length, double degrees, uint16_t colour) {
    // A triangle with its tip `length / 2` ahead of the centre and its base
    // as wide as it is long, filled point by point.
    const double a = degrees * 3.14159265358979 / 180.0;
    const double fx = std::sin(a), fy = -std::cos(a);  // forward (y grows downwards)
    const double half = length / 2.0;
    for (int dy = -length; dy <= length; ++dy)
        for (int dx = -length; dx <= length; ++dx) {
            const double along = dx * fx + dy * fy;    // from the base (-half) to the tip (+half)
            const double across = -dx * fy + dy * fx;  // sideways
            if (along < -half || along > half) continue;
            const double room = (half - along) / 2.0;  // half the width at this point
            if (std::fabs(across) <= room) put(cx + dx, cy + dy, colour);
        }
}

void SampleCanvas::pointer(int cx, int cy, int radius, double degrees, uint16_t colour) {
    // The base corners sit 140 degrees round from the point on a circle
    // of 0.7 of the point's: the base lies half the radius behind the
    // centre and is 0.9 of it wide, so the point stays the farthest part.
    // The back is cut in half way to the centre, a dart: a plain triangle this small
    // reads as pointing either way, and at a slant its base corners look
    // like its point.
    constexpr double kBaseAngle = 140.0 * 3.14159265358979 / 180.0;
    constexpr double kBaseReach = 0.7;
    const double a = degrees * 3.14159265358979 / 180.0;
    const double fx = std::sin(a), fy = -std::cos(a);  // forward (y grows downwards)
    const double tip = radius - 0.5;                   // a pixel's centre lies inside the circle
    const double base = kBaseReach * tip * std::cos(kBaseAngle);
    const double halfBase = kBaseReach * tip * std::sin(kBaseAngle);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const double along = dx * fx + dy * fy;
            const double across = -dx * fy + dy * fx;
            if (along < base || along > tip) continue;
            const double side = std::fabs(across);
            if (halfBase > 0 && along < base * (0.5 + 0.5 * side / halfBase)) continue;  // the cut-in back
            if (side <= halfBase * (tip - along) / (tip - base)) put(cx + dx, cy + dy, colour);
        }
}

int SampleCanvas::textWidth(const std::string& words, int scale) {
    return words.empty() ? 0 : (static_cast<int>(words.size()) * kGlyphAdvance - 1) * scale;
}

void SampleCanvas::text(int x, int y, const std::string& words, uint16_t colour, int scale) {
    for (size_t i = 0; i < words.size(); ++i) {
        const char* const* rows = sampleGlyphRows(words[i]);
        if (!rows) continue;
        const int left = x + static_cast<int>(i) * kGlyphAdvance * scale;
        for (int r = 0; r < kGlyphRows; ++r)
            for (int c = 0; c < kGlyphColumns; ++c)
                if (rows[r][c] == '#') fill(left + c * scale, y + r * scale, scale, scale, colour);
    }
}

void SampleCanvas::centredText(int y, const std::string& words, uint16_t colour, int scale) {
    text((width_ - textWidth(words, scale)) / 2, y, words, colour, scale);
}

std::vector<uint8_t> SampleCanvas::texture() const {
    // The pictures use a handful of colours: a short list searched from
    // the last one found.
    std::vector<uint16_t> colours;
    size_t last = 0;
    TgaPicture p;
    p.width = width_;
    p.height = height_;
    p.imageType = 1;
    p.pixelBits = 8;
    p.pixels.resize(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint16_t v = pixels_[i];
        if (colours.empty() || colours[last] != v) {
            last = std::find(colours.begin(), colours.end(), v) - colours.begin();
            if (last == colours.size()) {
                // More colours than a map holds fall back to the first one.
                if (colours.size() == 256) {
                    last = 0;
                } else {
                    colours.push_back(v);
                    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                    p.colourMap.insert(p.colourMap.end(), {static_cast<uint8_t>(r * 255 / 31),
                                                           static_cast<uint8_t>(g * 255 / 63),
                                                           static_cast<uint8_t>(b * 255 / 31)});
                }
            }
        }
        p.pixels[i] = static_cast<uint8_t>(last);
    }
    return tgaFile(p);
}

std::vector<uint8_t> SampleCanvas::mask(bool fiveFiveFive) const {
    if (!fiveFiveFive) return maskFile("MS16", width_, height_, pixels_);
    std::vector<uint16_t> converted(pixels_.size());
    // Red stays in the top bits, green loses its lowest bit; a colour that
    // would turn into 0 (transparent) keeps one bit of blue.
    std::transform(pixels_.begin(), pixels_.end(), converted.begin(), [](uint16_t v) -> uint16_t {
        if (v == 0) return 0;
        const uint16_t c = static_cast<uint16_t>(((v >> 11) << 10) | (((v >> 6) & 31) << 5) | (v & 31));
        return c ? c : 1;
    });
    return maskFile("MS16", width_, height_, converted);
}

SampleCanvas buttonPicture(int width, int height, const std::string& label, const std::string& state) {
    uint16_t fill = rgb565(40, 70, 120), ink = rgb565(255, 255, 255);
    if (state == "_a") fill = rgb565(70, 110, 180);
    if (state == "_ap" || state == "_pp" || state == "_ph") fill = rgb565(200, 140, 30);
    if (state == "_f" || state == "_n") fill = rgb565(90, 90, 90), ink = rgb565(160, 160, 160);
    SampleCanvas c(width, height, fill);
    c.frame(rgb565(220, 220, 230));
    // The largest letters that fit, at most three pixels a dot.
    int scale = 3;
    while (scale > 1 && (SampleCanvas::textWidth(label, scale) > width - 6 || 5 * scale > height - 4))
        --scale;
    c.centredText((height - 5 * scale) / 2, label, ink, scale);
    return c;
}

SampleCanvas panelPicture(int width, int height, const std::string& title, int titleY) {
    const uint16_t edge = rgb565(150, 170, 200);
    SampleCanvas c(width, height, rgb565(28, 36, 52));
    c.frame(edge);
    c.frame(2, 2, width - 4, height - 4, edge);
    c.centredText(titleY, title, rgb565(240, 210, 40), 3);
    c.fill(10, titleY + 20, width - 20, 1, edge);
    return c;
}

SampleCanvas vehiclePicture(int width, int height, uint16_t colour, const std::string& name) {
    const uint16_t dark = rgb565(20, 20, 20), glass = rgb565(150, 200, 230);
    SampleCanvas c(width, height);
    const int ground = height - 14, wheel = std::max(height / 10, 3);
    // The body behind, the cab in front (to the right) with its window.
    c.fill(2, ground - height / 2, width * 2 / 3, height / 2 - wheel, colour);
    c.fill(width * 2 / 3 + 4, ground - height / 2 - 4, width / 3 - 6, height / 2 + 4 - wheel, colour);
    c.fill(width * 2 / 3 + 10, ground - height / 2, width / 3 - 18, height / 6, glass);
    for (int x : {width / 6, width / 2, width * 5 / 6}) c.disc(x, ground - wheel, wheel, dark);
    c.centredText(height - 7, name, rgb565(255, 255, 255));
    return c;
}

}  // namespace testkit
