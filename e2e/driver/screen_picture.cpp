// Pictures of what the screen shows; see screen_picture.h.
#include "e2e/driver/screen_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "e2e/driver/game_driver.h"
#include "engine/display_device.h"
#include "platform/gfx.h"
#include "platform/video.h"
#include "testkit/png_file.h"
#include "testkit/sample_land_textures.h"
#include "testkit/vehicle_looks.h"

namespace e2e {

namespace {

// The darkest light level a class colour is still told apart at.
constexpr double kDarkestLevel = 0.3;
// Levels above 1 are accepted, so a pixel lit somewhat brighter than its table colour still
// belongs to the class.
constexpr double kBrightestLevel = 1.3;
// A channel's rounding: 5-bit channels step by 8.
constexpr double kChannelSlack = 9.0;
// Added to the fixed slack in proportion to the expected channel: a channel expected at 200 may be
// off by 9 + 12 = 21, one expected at 0 by 9.
constexpr double kChannelShare = 0.06;

// Each channel must lie in 0..255; a larger value would spill into the channel above it, since
// nothing is masked here.
uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

uint32_t lookColour(const char* material) {
    const testkit::PaletteColour c = testkit::vehicleLookColour(material);
    return rgb(c.r, c.g, c.b);
}

// A 16-bit pixel widened to 8 bits a channel.
uint32_t widen(uint16_t p, bool is565) {
    // Red starts at bit 11 in 5-6-5 and at bit 10 in 5-5-5, because green is one bit wider in the
    // first; the mask drops the unused top bit of 5-5-5.
    const int r = (p >> (is565 ? 11 : 10)) & 31;
    const int g = is565 ? (p >> 5) & 63 : (p >> 5) & 31;
    const int b = p & 31;
    // The channel's top bits are repeated in the low ones, so that full scale stays full scale: 31
    // becomes 248 + 7 = 255 and 63 becomes 252 + 3 = 255, while 0 stays 0. A plain shift would
    // stop at 248 or 252.
    const int g8 = is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
    return rgb(r << 3 | r >> 2, g8, b << 3 | b >> 2);
}

// A half-open pixel rectangle: x1 and y1 are the first column and row outside it.
struct Bounds {
    int x0, y0, x1, y1;
};

// Rounds the fractions to whole pixels and clamps them to the picture, so the loops over the
// result never index outside it. With a height of 480, kWorldPart gives rows 58 (57.6 rounded) up
// to but not including 408. An area whose right is not past its left gives loops that do not run.
Bounds boundsOf(const Picture& p, const Area& a) {
    auto clampTo = [](double f, int size) {
        return std::clamp(static_cast<int>(std::lround(f * size)), 0, size);
    };
    return {clampTo(a.left, p.width), clampTo(a.top, p.height), clampTo(a.right, p.width),
            clampTo(a.bottom, p.height)};
}

// One pass over the input, so the ampersand of an entity just written is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Returns false when the writing or the rename fails; the page under the final name is then left
// as it was. The process id in the temporary name keeps two runs from writing the same one.
bool writeText(const std::filesystem::path& path, const std::string& text) {
    // Through a fresh name and a rename, so that runs side by side never
    // leave a half-written page.
    const std::filesystem::path part = path.string() + ".part" + std::to_string(::getpid());
    {
        // The inner scope closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    return !ec;
}

}  // namespace

// Tries the 3-D device first, then the DirectDraw back surface, then the frame the presenter kept.
// Whichever source is used, the result is either complete, with width times height pixels, or
// empty.
Picture readPicture() {
    Picture picture;
    if (d3dDevice && d3dDevice->discardingPixels()) {
        // The target holds no picture of the frame: a scenario that looks
        // at it would judge, and save, what an older frame left there.
        std::fprintf(stderr,
                     "e2e: FAILED: a picture read of a frame run unseen (GameDriver::UnseenFrames)\n");
        // _exit flushes no streams and runs no destructors, so the message has to be out before
        // it.
        std::fflush(stderr);
        _exit(kExitScenarioFailed);
    }
    if (d3dDevice) {
        picture.width = d3dDevice->width();
        picture.height = d3dDevice->height();
        picture.pixels = d3dDevice->readTarget();
        // at() does no bounds check, so a read that returned the wrong number of pixels becomes an
        // empty picture rather than one that is indexed past its end.
        if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) picture = {};
        return picture;
    }
    platform::VideoSurface* surface = backSurface;
    if (!surface) {
        // A window without DirectDraw: the software renderer's frame went
        // to the window as a device-independent picture (drawDib), which
        // the presenter keeps (see Gallery).
        picture.pixels = readPresentedFrame(&picture.width, &picture.height);
        if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) picture = {};
        return picture;
    }
    const platform::PixelFormat format = surface->format();
    const bool is16 = format == platform::PixelFormat::Rgb565 || format == platform::PixelFormat::Rgb555;
    // Any other pixel format leaves before the size is set, so the caller gets an empty picture.
    if (!is16 && format != platform::PixelFormat::Xrgb8888) return picture;
    picture.width = surface->width();
    picture.height = surface->height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    const uint8_t* bytes = surface->pixels();
    for (int y = 0; y < picture.height; ++y) {
        // Rows are stepped by the pitch in bytes, which may be more than the width needs.
        const uint8_t* row = bytes + static_cast<size_t>(y) * surface->pitch();
        for (int x = 0; x < picture.width; ++x) {
            uint32_t& out = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            if (is16) {
                // The low byte comes first: bytes 1F F8 make 0xF81F, which as 5-6-5 is red 31,
                // green 0, blue 31 and widens to 0xFF00FF.
                const uint16_t p = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
                out = widen(p, format == platform::PixelFormat::Rgb565);
            } else {
                // The bytes lie in memory as blue, green, red and an unused fourth, which is not
                // read.
                out = (row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16) & 0xFFFFFFu;
            }
        }
    }
    return picture;
}

// Finds for each colour the one light level that fits the pixel best, then asks whether all three
// channels agree with it. The first colour that fits decides.
bool ColourClass::holds(uint32_t pixel) const {
    const double p[3] = {static_cast<double>(pixel >> 16 & 255), static_cast<double>(pixel >> 8 & 255),
                         static_cast<double>(pixel & 255)};
    for (uint32_t colour : colours) {
        const double c[3] = {static_cast<double>(colour >> 16 & 255), static_cast<double>(colour >> 8 & 255),
                             static_cast<double>(colour & 255)};
        // The light level that best explains the pixel.
        const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        // Black has no direction to scale and would divide by zero, so a black entry matches
        // nothing.
        if (cc == 0) continue;
        // The least-squares factor. For the colour (200, 100, 50), the pixel (100, 50, 25) gives
        // 26250 / 52500 = 0.5 and fits exactly. The pixel (100, 50, 60) gives about 0.53, which
        // expects a blue near 27; 60 is far beyond the slack, so it is refused.
        const double level = (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / cc;
        // Near black the fixed slack outweighs the differences between colours, so very dark
        // pixels are left out.
        if (level < kDarkestLevel || level > kBrightestLevel) continue;
        bool fits = true;
        for (int k = 0; k < 3 && fits; ++k)
            fits = std::fabs(p[k] - level * c[k]) <= kChannelSlack + kChannelShare * level * c[k];
        if (fits) return true;
    }
    return false;
}

int countIn(const Picture& picture, const ColourClass& colours, const Area& area) {
    if (picture.empty()) return 0;
    const Bounds b = boundsOf(picture, area);
    int count = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) count += colours.holds(picture.at(x, y)) ? 1 : 0;
    return count;
}

double shareOf(const Picture& picture, const ColourClass& colours, const Area& area) {
    if (picture.empty()) return 0;
    // Divided by the whole picture and not by the area: a class that fills all of kWorldPart
    // reaches only about 0.73. Thresholds have to be chosen with that in mind.
    return static_cast<double>(countIn(picture, colours, area)) / static_cast<double>(picture.pixels.size());
}

Area extentOf(const Picture& picture, const ColourClass& colours, const Area& area) {
    if (picture.empty()) return {0, 0, 0, 0};
    const Bounds b = boundsOf(picture, area);
    // The box starts inside out, so the first matching pixel sets all four sides.
    int x0 = b.x1, y0 = b.y1, x1 = b.x0 - 1, y1 = b.y0 - 1;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            if (colours.holds(picture.at(x, y))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // Both axes are updated together, so testing x alone shows whether anything was found.
    if (x1 < x0) return {0, 0, 0, 0};
    const double w = picture.width, h = picture.height;
    // The last column and row are moved on by one to make the far edges exclusive. A lone pixel at
    // column 10 of 640 gives 10/640 to 11/640, which boundsOf turns back into that same column.
    return {x0 / w, y0 / h, (x1 + 1) / w, (y1 + 1) / h};
}

// Averages the pixels' indices, not their middles, so a match only in column 0 gives x = 0.
Place centreOf(const Picture& picture, const ColourClass& colours, const Area& area) {
    if (picture.empty()) return {};
    const Bounds b = boundsOf(picture, area);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            if (colours.holds(picture.at(x, y))) sx += x, sy += y, ++n;
    if (n == 0) return {};
    return {sx / n / picture.width, sy / n / picture.height};
}

// Compares exactly, without any slack for rounding. The result is also 0 when the first picture is
// empty or the sizes differ, so 0 alone does not show that two frames were read and matched.
int differingPixels(const Picture& a, const Picture& b, const Area& area) {
    if (a.empty() || a.width != b.width || a.height != b.height) return 0;
    const Bounds r = boundsOf(a, area);
    int count = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) count += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return count;
}

// The three channels weigh the same: pure red counts as 255 / 3 = 85. An area without pixels gives
// 0.
double meanBrightness(const Picture& picture, const Area& area) {
    if (picture.empty()) return 0;
    const Bounds b = boundsOf(picture, area);
    double sum = 0;
    long n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) {
            const uint32_t p = picture.at(x, y);
            sum += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3.0;
        }
    return n ? sum / static_cast<double>(n) : 0;
}

ColourClass playerLorryColours() {
    return {"the player's lorry",
            {lookColour("look_paint_orange"), lookColour("look_cargo"), lookColour("look_rear_lamp")}};
}

// Shares its paint colour with policePostColours, so a lorry and a post in the same area count
// towards both classes.
ColourClass truckerLorryColours() {
    return {"a computer player's lorry", {lookColour("look_paint_blue")}};
}

ColourClass roadColours() {
    return {"the road", {rgb(testkit::kAsphaltRed, testkit::kAsphaltGreen, testkit::kAsphaltBlue)}};
}

ColourClass policePostColours() {
    return {"a police post", {lookColour("look_paint_blue"), lookColour("look_bar_blue")}};
}

ColourClass dockSignColours() {
    return {"the dock's signs",
            {rgb(testkit::kDockSignRed, testkit::kDockSignGreen, testkit::kDockSignBlue)}};
}

ColourClass dashboardColours() {
    return {"the dashboard", {lookColour("look_dashboard"), lookColour("look_gauge")}};
}

ColourClass needleColours() {
    return {"the gauges' needles", {lookColour("look_needle")}};
}

// Built before the first frame that is to be read, since without DirectDraw the presenter has to
// be told beforehand to keep it.
Gallery::Gallery(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    // Without DirectDraw nothing but the window holds the last frame; it is
    // kept for reading back instead of being shown.
    if (presentationKind() == 0) setKeepPresentedFrame(true);
    std::error_code ec;
    // Everything in the folder is deleted, so that numbering and index start afresh; the folder
    // must belong to this run alone. Errors are not reported here: a folder that could not be made
    // shows later as a save that returns false.
    std::filesystem::remove_all(folder_, ec);
    std::filesystem::create_directories(folder_, ec);
}

// Also returns false without a folder or with an empty picture. The name goes unchanged into the
// file name and the page's links.
bool Gallery::save(const Picture& picture, const std::string& name, const std::string& caption) {
    if (folder_.empty() || picture.empty()) return false;
    char number[8];
    // The number comes from the entries already saved, so a failed save uses none up. The leading
    // zero keeps names sorted in the order taken, up to 99.
    std::snprintf(number, sizeof number, "%02zu-", entries_.size() + 1);
    const std::string file = number + name + ".png";
    if (!testkit::writePng(folder_ + "/" + file, picture.width, picture.height, picture.pixels)) return false;
    entries_.push_back({file, caption, picture.width, picture.height});
    // Rewritten after each picture, so a run that ends early still leaves a page of what it saved.
    writeIndex();
    return true;
}

// The result of the save is ignored: the picture is returned for checking even when no folder was
// named.
Picture Gallery::take(const std::string& name, const std::string& caption) {
    Picture picture = readPicture();
    save(picture, name, caption);
    return picture;
}

// Builds this run's page from the entries in memory, but the parent's page from what is on disk,
// which brings in the folders of other runs. For "out/dust-drive" the run is "dust-drive" and the
// parent "out".
void Gallery::writeIndex() const {
    const std::filesystem::path folder(folder_);
    const std::string run = folder.filename().string();
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(run) +
                       "</title></head><body>\n<h1>" + escaped(run) + "</h1>\n";
    for (const Entry& e : entries_)
        page += "<figure><img src=\"" + e.file + "\" width=\"" + std::to_string(e.width) + "\" height=\"" +
                std::to_string(e.height) + "\"><figcaption>" + escaped(e.file + ": " + e.caption) +
                "</figcaption></figure>\n";
    page += "</body></html>\n";
    writeText(folder / "index.html", page);

    // Every run's pictures on one page: the parent lists the folders
    // beside this one that hold pictures.
    const std::filesystem::path parent = folder.parent_path();
    std::vector<std::filesystem::path> runs;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(parent, ec))
        if (item.is_directory()) runs.push_back(item.path());
    // Directory iteration has no defined order; sorting keeps the page the same from one writing
    // to the next.
    std::sort(runs.begin(), runs.end());
    std::string all =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>End-to-end pictures</title>"
        "</head><body>\n<h1>End-to-end pictures</h1>\n";
    for (const std::filesystem::path& r : runs) {
        std::vector<std::string> pictures;
        for (const auto& item : std::filesystem::directory_iterator(r, ec))
            if (item.path().extension() == ".png") pictures.push_back(item.path().filename().string());
        std::sort(pictures.begin(), pictures.end());
        const std::string name = r.filename().string();
        all += "<h2><a href=\"" + name + "/index.html\">" + escaped(name) + "</a></h2>\n<p>";
        for (const std::string& p : pictures)
            all += "<a href=\"" + name + "/" + p + "\"><img src=\"" + name + "/" + p +
                   "\" width=\"320\" title=\"" + escaped(p) + "\"></a>\n";
        all += "</p>\n";
    }
    all += "</body></html>\n";
    writeText(parent / "index.html", all);
}

std::string percentText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", share * 100);
    return text;
}

}  // namespace e2e
