// What the screen shows, for the runs that check pictures: the device's
// last drawn frame read back (the GL target, or the software renderer's
// back buffer), saved as PNG into the run's picture folder with an
// "index.html" gallery beside it, and its pixels sorted into the sample
// world's colour classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class GameDriver;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The last frame the game drew (empty without a display). A picture of a
// frame run unseen (GameDriver::UnseenFrames) fails the scenario.
Picture readPicture();

// A picture's rectangle, in fractions of its width and height.
struct Area {
    double left = 0, top = 0, right = 1, bottom = 1;
};
inline constexpr Area kWholePicture{};
// The game world's part of an in-game picture, below the top panel and
// above the message strip.
inline constexpr Area kWorldPart{0, 0.12, 1, 0.85};

// A share of a picture as a percentage for the checks' messages ("1.65 %").
std::string percentText(double share);

// A set of colours of the sample world's colour table or textures. A pixel
// belongs to the class when it is one of the colours lit by some light
// level: each channel the colour's times one factor, within the device's
// rounding (a 16-bit picture keeps 5 or 6 bits a channel).
struct ColourClass {
    std::string name;
    std::vector<uint32_t> colours;  // 0x00RRGGBB
    bool holds(uint32_t pixel) const;
};

// The pixels of the class in the area, and their share of the whole picture.
int countIn(const Picture& picture, const ColourClass& colours, const Area& area = kWholePicture);
double shareOf(const Picture& picture, const ColourClass& colours, const Area& area = kWholePicture);
// The mean place of the class's pixels, as fractions; (-1, -1) when none.
struct Place {
    double x = -1, y = -1;
};
Place centreOf(const Picture& picture, const ColourClass& colours, const Area& area = kWholePicture);
// The smallest area holding every pixel of the class within `area`
// (an empty area, right ≤ left, when there is none).
Area extentOf(const Picture& picture, const ColourClass& colours, const Area& area = kWholePicture);
// The pixels of the area that differ between two pictures of one size.
int differingPixels(const Picture& a, const Picture& b, const Area& area = kWholePicture);
// The mean brightness (0..255) of the area.
double meanBrightness(const Picture& picture, const Area& area = kWholePicture);

// The classes the sample world's vehicles are drawn in: the player's lorry
// (its paint, cargo box and rear lamps), the cab's dashboard and gauge
// faces, and the gauges' needles.
ColourClass playerLorryColours();
// A computer player's lorry: its blue cab and its tilt's blue band (its
// white is the colour of every grey, lit less).
ColourClass truckerLorryColours();
// The roads' asphalt (its lane lines aside).
ColourClass roadColours();
ColourClass dashboardColours();
ColourClass needleColours();
// A police ambush post's blue roof and light bar.
ColourClass policePostColours();
// The orange of the loading and unloading points' signs and dock boards.
ColourClass dockSignColours();

// The pictures of one run: each saved as "<nn>-<name>.png" into the folder
// the test named ("pictures=<folder>"), listed with its caption in the
// folder's "index.html", and the folder listed in its parent's
// "index.html" beside the other runs'. Without a folder nothing is saved.
class Gallery {
public:
    explicit Gallery(std::string folder);
    // Saves the picture; false when it could not be written.
    bool save(const Picture& picture, const std::string& name, const std::string& caption);
    // The last frame, saved; the picture read.
    Picture take(const std::string& name, const std::string& caption);

private:
    void writeIndex() const;
    std::string folder_;
    struct Entry {
        std::string file, caption;
        int width, height;
    };
    std::vector<Entry> entries_;
};

}  // namespace e2e
