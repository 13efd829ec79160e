// A small drawing surface for the sample world's pictures: filled and
// framed boxes, discs, arrows and words in the sample font's letters, kept
// as 5-6-5 colours and written as a colour-mapped texture or a 16-bit mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// A 5-6-5 colour from 8-bit red, green and blue.
constexpr uint16_t rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class SampleCanvas {
public:
    // A canvas filled with `background` (0 is transparent in a mask).
    SampleCanvas(int width, int height, uint16_t background = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint16_t>& pixels() const { return pixels_; }

    void fill(int x, int y, int w, int h, uint16_t colour);
    // A one-pixel frame inside the rectangle.
    void frame(int x, int y, int w, int h, uint16_t colour);
    // The whole canvas framed.
    void frame(uint16_t colour) { frame(0, 0, width_, height_, colour); }
    void disc(int cx, int cy, int radius, uint16_t colour);
    // A filled arrow head of the given length pointing at `degrees` (0 up,
    // clockwise), centred on (cx, cy).
    void arrow(int cx, int cy, int length, double degrees, uint16_t colour);
    // A heading mark pointing at `degrees` (0 up, clockwise): a triangle
    // whose point lies `radius` from (cx, cy) and whose base corners lie
    // nearer, so that it fits a canvas of 2 * radius + 1 at any heading and
    // its point is always the farthest part from the centre.
    void pointer(int cx, int cy, int radius, double degrees, uint16_t colour);
    // The text in the sample font's letters, each pixel `scale` wide; a
    // letter the font lacks leaves a gap.
    void text(int x, int y, const std::string& words, uint16_t colour, int scale = 1);
    // The text centred across the canvas at row y.
    void centredText(int y, const std::string& words, uint16_t colour, int scale = 1);
    static int textWidth(const std::string& words, int scale = 1);

    // An 8-bit colour-mapped TGA of the colours used (at most 256).
    std::vector<uint8_t> texture() const;
    // A 16-bit mask ("MS16"), its colours turned to 5-5-5 for the 15-bit
    // pixel mode.
    std::vector<uint8_t> mask(bool fiveFiveFive = false) const;

private:
    void put(int x, int y, uint16_t colour);
    int width_, height_;
    std::vector<uint16_t> pixels_;
};

// A button in a visual state: the suffix of its picture name ("" or "_p"
// normal, "_a" under the pointer, "_ap", "_pp", "_ph" pressed, "_f" or
// "_n" disabled), framed, its label centred.
SampleCanvas buttonPicture(int width, int height, const std::string& label, const std::string& state);

// A dark framed panel with its title centred in large letters at row y.
SampleCanvas panelPicture(int width, int height, const std::string& title, int titleY);

// A vehicle seen from the side on a transparent ground: a cab, a body in
// `colour`, wheels, and its name under it.
SampleCanvas vehiclePicture(int width, int height, uint16_t colour, const std::string& name);

}  // namespace testkit
