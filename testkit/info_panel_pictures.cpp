// Placeholder backgrounds of the info panel.
#include "testkit/info_panel_pictures.h"

#include <cstdint>
#include <string>

#include "testkit/picture_writer.h"

namespace testkit {

namespace {

// Draws each background pixel by pixel as a 16-bit box with a one-pixel border, wraps it as a TGA
// file and lists it under its resource name. The same four boxes are entered for both folders,
// which makes eight entries. White has all bits set, so the border looks the same in either pixel
// format.
constexpr uint16_t kFrame = 0xFFFF;

std::vector<uint8_t> framedBox(int width, int height, uint16_t fill) {
    TgaPicture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const uint16_t v = edge ? kFrame : fill;
            // The low byte goes first, so the fill 0x2104 is stored as 04 21.
            p.pixels.push_back(static_cast<uint8_t>(v));
            p.pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
    return tgaFile(p);
}

}  // namespace

std::vector<MapEntry> infoPanelTextureEntries() {
    struct Background {
        const char* name;
        int width, height;
        uint16_t fill;
    } backgrounds[] = {
        {"BackOrder.txr", kInfoPanelWidth, kInfoPanelHeight, 0x0010},
        {"BackSale.txr", kInfoPanelWidth, kInfoPanelHeight, 0x8000},
        {"BackJob.txr", kInfoPanelWidth, kInfoPanelHeight, 0x0400},
        {"BackInfo.txr", kInfoListWidth, kInfoListHeight, 0x2104},
    };
    std::vector<MapEntry> entries;
    for (const char* folder : {"m_15", "m_16"})
        for (const Background& b : backgrounds)
            entries.push_back(
                fileEntry(std::string(folder) + "\\" + b.name, framedBox(b.width, b.height, b.fill)));
    return entries;
}

}  // namespace testkit
