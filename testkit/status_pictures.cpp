// Placeholder pictures of the radio and status screens.
#include "testkit/status_pictures.h"

#include <cstdio>

#include "testkit/picture_writer.h"
#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

// Builds the placeholder pictures as entries for a resource map, in memory and without touching
// the disk. The photos and plain shapes start as 16-bit pixels from one framed-box helper, and
// they become textures or masks only when they are packed into an entry. The textures go to two
// photo folders and two screen folders, the masks to the screen folders alone, and both folders of
// a pair get the same pictures. A photo's number decides its file name, its colour and its bar
// code together.
constexpr uint16_t kStatusFrame = 0xFFFF;
constexpr const char* kPhotoFolders[] = {"m15", "m16"};
constexpr const char* kScreenFolders[] = {"m_15", "m_16"};
// Each suffix ends the file name and also goes to buttonPicture. This vector is built at start-up,
// so the entry functions must not be called from another file's static initialisers.
const std::vector<std::string> kStatusPush = {"_p", "_a", "_ap", "_f"};
const char* const kIconNames[] = {"fire",  "scan",  "signal",  "ftank",  "tire",      "tire2",
                                  "navig", "glass", "shassis", "ebrake", "vbrake",    "susp",
                                  "abs",   "oil",   "engine",  "radar",  "transmiss", "wheel"};

// The frame overwrites the outermost pixels, so an 8 by 8 box keeps 6 by 6 of its fill. Both sides
// must be at least 1, since the edges are written without a check.
std::vector<uint16_t> box(int width, int height, uint16_t fill) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, fill);
    for (int x = 0; x < width; ++x) pixels[x] = pixels[static_cast<size_t>(height - 1) * width + x] = kStatusFrame;
    for (int y = 0; y < height; ++y)
        pixels[static_cast<size_t>(y) * width] = pixels[static_cast<size_t>(y) * width + width - 1] = kStatusFrame;
    return pixels;
}

// The status screen's background: the names of the money bar's three
// figures (the cash from x 35, the capital at x 208, the order count at
// x 292, all at y 496) and of the staff list (from y 537); wide enough for
// the order count.
std::vector<uint8_t> companyBackground() {
    SampleCanvas c(330, 830, 0x2104);
    c.frame(kStatusFrame);
    const uint16_t label = 0xCE79;
    // The labels' places are fixed by hand, 28 rows above the figures' y 496 and 11 above the
    // staff list's 537; a figure that moves needs its label moved too.
    c.text(32, 468, "CASH", label);
    c.text(196, 468, "CAPITAL", label);
    c.text(284, 468, "ORDERS", label);
    c.text(20, 526, "STAFF", label);
    return c.texture();
}

std::vector<uint8_t> texture(int width, int height, const std::vector<uint16_t>& pixels) {
    TgaPicture p;
    p.width = width;
    p.height = height;
    // Each pixel is stored low byte first: 0x8060 becomes 0x60, 0x80. The caller must pass exactly
    // width x height pixels, as nothing here compares the two.
    for (uint16_t v : pixels) {
        p.pixels.push_back(static_cast<uint8_t>(v));
        p.pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    return tgaFile(p);
}

// A photo: its colour, the number's bits as dark columns in the top rows
// (so mirrored copies show), in a white frame.
std::vector<uint16_t> photoPixels(uint16_t colour, int number) {
    const int w = kStatusPhotoWidth, h = kStatusPhotoHeight;
    std::vector<uint16_t> pixels = box(w, h, colour);
    // Bit b darkens column 2 + 2b, so number 5 marks x 2 and x 6. Six bits reach 63, enough for
    // the largest set's 51, and the last column, x 12, stays clear of the frame.
    for (int bit = 0; bit < 6; ++bit)
        if (number & (1 << bit))
            for (int y = 2; y < 8; ++y) pixels[static_cast<size_t>(y) * w + 2 + 2 * bit] = 0x0000;
    return pixels;
}

std::string name(const char* folder, const std::string& rest) {
    return std::string(folder) + "\\" + rest;
}

}  // namespace

// The number's low six bits are shifted to bits 5 to 10 and laid over the set's base: "escmafia" 3
// gives 0x8000 | 0x0060 = 0x8060. A stem that is neither of the two named takes the base 0x0400.
uint16_t statusPhotoColour(const std::string& stem, int number) {
    const uint16_t base = stem == "escmafia" ? 0x8000 : stem == "escpolice" ? 0x0010 : 0x0400;
    return static_cast<uint16_t>(base | (number & 0x3F) << 5);
}

// A photo folder gets 77 entries (74 photos and three work slots) and a screen folder 15, which
// makes 184.
std::vector<MapEntry> statusTextureEntries() {
    std::vector<MapEntry> entries;
    char file[40];
    for (const char* folder : kPhotoFolders) {
        struct Set {
            const char* stem;
            int count;
        } sets[] = {{"escphoto", 51}, {"escmafia", 8}, {"escpolice", 15}};
        for (const Set& s : sets)
            for (int n = 1; n <= s.count; ++n) {
                // Two digits pad the number, as in "escmafia03.txr".
                std::snprintf(file, sizeof file, "%s%02d.txr", s.stem, n);
                entries.push_back(
                    fileEntry(name(folder, file), texture(kStatusPhotoWidth, kStatusPhotoHeight,
                                                          photoPixels(statusPhotoColour(s.stem, n), n))));
            }
        // The work slots: the partner's a whole photo, the employee's half.
        for (int n : {52, 53}) {
            // The slots carry on the numbering after photo 51, but are plain black boxes without a
            // bar code.
            std::snprintf(file, sizeof file, "escphoto%02d.txr", n);
            entries.push_back(
                fileEntry(name(folder, file), texture(kStatusPhotoWidth, kStatusPhotoHeight,
                                                      box(kStatusPhotoWidth, kStatusPhotoHeight, 0))));
        }
        // Half of 24 by 28 is 12 by 14; odd photo sizes would be rounded down here.
        const int hw = kStatusPhotoWidth / 2, hh = kStatusPhotoHeight / 2;
        entries.push_back(fileEntry(name(folder, "escphoto54.txr"), texture(hw, hh, box(hw, hh, 0))));
    }
    for (const char* folder : kScreenFolders) {
        entries.push_back(fileEntry(name(folder, "BackMy.txr"), companyBackground()));
        const struct {
            const char* stem;
            const char* label;
        } buttons[] = {{"chan", "TAKE OVER"}, {"fire", "FIRE"}};
        for (const auto& b : buttons)
            for (const std::string& suffix : kStatusPush)
                entries.push_back(fileEntry(name(folder, b.stem + suffix + ".txr"),
                                            buttonPicture(80, 26, b.label, suffix).texture()));
        // The arrows come in two states only, unlike the four of the buttons.
        for (const char* arrow : {"mup", "mdown", "mrun"})
            for (const char* suffix : {"_p", "_ap"})
                entries.push_back(fileEntry(name(folder, std::string(arrow) + suffix + ".txr"),
                                            texture(10, 10, box(10, 10, 0x0400))));
    }
    return entries;
}

// Each screen folder gets 53 masks: 18 icons in two states, eight logos, the radio's picture and
// its eight button pictures.
std::vector<MapEntry> statusMaskEntries() {
    std::vector<MapEntry> entries;
    char file[40];
    for (const char* folder : kScreenFolders) {
        for (const char* icon : kIconNames)
            for (int state = 0; state < 2; ++state) {
                // State 0 is filled with 0xF800 and state 1 with 0x07E0, red and green in 5-6-5
                // pixels.
                std::snprintf(file, sizeof file, "up_%s_%d.msk", icon, state);
                entries.push_back(fileEntry(name(folder, file),
                                            maskFile("MS16", 8, 8, box(8, 8, state ? 0x07E0 : 0xF800))));
            }
        // The fill grows evenly with the logo's number, from 0x0841 for logo 1 to 0x4208 for logo
        // 8, so each logo has its own shade.
        for (int logo = 1; logo <= 8; ++logo) {
            std::snprintf(file, sizeof file, "icon%d.msk", logo);
            entries.push_back(
                fileEntry(name(folder, file),
                          maskFile("MS16", 16, 16, box(16, 16, static_cast<uint16_t>(logo * 0x0841)))));
        }
        entries.push_back(
            fileEntry(name(folder, "BackF5cbradio.msk"), maskFile("MS16", 260, 200, box(260, 200, 0x2945))));
        // The radio's two buttons say what they do, as the game's other buttons.
        const struct {
            const char* stem;
            const char* label;
        } radioButtons[] = {{"F5search", "SEARCH"}, {"F5talk", "TALK"}};
        for (const auto& button : radioButtons)
            for (const std::string& suffix : kStatusPush)
                entries.push_back(fileEntry(name(folder, button.stem + suffix + ".msk"),
                                            buttonPicture(60, 24, button.label, suffix).mask()));
    }
    return entries;
}

}  // namespace testkit
