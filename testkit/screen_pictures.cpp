// Placeholder screen pictures.
#include "testkit/screen_pictures.h"

#include <string>

#include "testkit/picture_writer.h"

namespace testkit {

namespace {

constexpr uint16_t kFrame = 0xFFFF;

// The fill of a state suffix (5-6-5): darker for normal, lighter when the
// pointer is over it, blue when pressed, grey when disabled.
uint16_t shadeOf(const std::string& suffix, uint16_t base) {
    if (suffix == "_a") return static_cast<uint16_t>(base | 0x4208);
    if (suffix == "_ap" || suffix == "_pp" || suffix == "_ph") return 0x001F;
    if (suffix == "_f" || suffix == "_n") return 0x8410;
    return base;
}

std::vector<uint16_t> box(int width, int height, uint16_t fill) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, fill);
    for (int x = 0; x < width; ++x) pixels[x] = pixels[static_cast<size_t>(height - 1) * width + x] = kFrame;
    for (int y = 0; y < height; ++y)
        pixels[static_cast<size_t>(y) * width] = pixels[static_cast<size_t>(y) * width + width - 1] = kFrame;
    return pixels;
}

std::vector<uint8_t> textureBox(int width, int height, uint16_t fill) {
    TgaPicture p;
    p.width = width;
    p.height = height;
    for (uint16_t v : box(width, height, fill)) {
        p.pixels.push_back(static_cast<uint8_t>(v));
        p.pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    return tgaFile(p);
}

struct Set {
    const char* name;
    int width, height;
    uint16_t fill;
    std::vector<std::string> suffixes;
};

const std::vector<std::string> kPush = {"_p", "_a", "_ap", "_f"};
const std::vector<std::string> kRadio = {"_p", "_a", "_pp", "_ap", "_f", "_ph"};
const std::vector<std::string> kRunner = {"_p", "_a", "_ap"};

}  // namespace

std::vector<MapEntry> screenTextureEntries() {
    const std::vector<Set> sets = {
        {"m\\back_main", 800, 600, 0x2104, {""}},   {"c\\backCtrl", 800, 600, 0x2124, {""}},
        {"c\\backCtrlOpt", 420, 330, 0x3186, {""}}, {"g\\backGraf", 800, 600, 0x2124, {""}},
        {"g\\backGrafOpt", 280, 220, 0x3186, {""}}, {"c\\canc", 100, 30, 0x6000, kPush},
        {"c\\def", 100, 30, 0x0300, kPush},         {"g\\canc", 100, 30, 0x6000, kPush},
        {"g\\detect", 100, 30, 0x0300, kPush},      {"g\\small", 100, 28, 0x0260, kRadio},
        {"g\\med", 100, 28, 0x0260, kRadio},        {"g\\large", 100, 28, 0x0260, kRadio},
        {"g\\huge", 100, 28, 0x0260, kRadio},
    };
    std::vector<MapEntry> entries;
    for (const Set& s : sets)
        for (const std::string& suffix : s.suffixes)
            entries.push_back(
                fileEntry(s.name + suffix + ".txr", textureBox(s.width, s.height, shadeOf(suffix, s.fill))));
    return entries;
}

std::vector<MapEntry> screenMaskEntries() {
    const std::vector<Set> sets = {
        {"m\\recor", 120, 60, 0x4000, kPush},
        {"m\\singl", 120, 60, 0x4000, kPush},
        {"m\\contr", 120, 60, 0x4000, kPush},
        {"m\\multi", 120, 60, 0x4000, kPush},
        {"m\\chang", 120, 60, 0x4000, kPush},
        {"m\\demo", 120, 60, 0x4000, kPush},
        {"m\\graph", 120, 60, 0x4000, kPush},
        {"m\\exit", 120, 60, 0x4000, kPush},
        {"aleft", 24, 24, 0x0400, kPush},
        {"aright", 24, 24, 0x0400, kPush},
        {"runner", 12, 12, 0x07E0, kRunner},
        {"atop", 24, 24, 0x0400, kPush},
        {"abot", 24, 24, 0x0400, kPush},
        {"p\\2ok", 80, 28, 0x0300, kPush},
        {"p\\3wait", 80, 28, 0x0300, kPush},
        {"p\\3canc", 80, 28, 0x6000, kPush},
        {"p\\0canc", 80, 28, 0x6000, kPush},
        {"p\\1ok", 80, 28, 0x0300, kPush},
        {"p\\1canc", 80, 28, 0x6000, kPush},
        {"p\\4ok", 80, 28, 0x0300, kPush},
        {"p\\MenuPopupA0", 500, 140, 0x18C3, {""}},
        {"p\\MenuPopupA1", 500, 140, 0x18C3, {""}},
        {"p\\MenuPopupA2", 500, 140, 0x18C3, {""}},
        {"p\\MenuPopupA3", 500, 140, 0x18C3, {""}},
        {"p\\MenuPopupB", 500, 140, 0x18C3, {""}},
        {"cursor", 10, 14, 0xFFE0, {""}},
        {"cursor_a", 10, 14, 0xF800, {""}},
    };
    std::vector<MapEntry> entries;
    for (const Set& s : sets)
        for (const std::string& suffix : s.suffixes)
            entries.push_back(fileEntry(
                s.name + suffix + ".msk",
                maskFile("MS16", s.width, s.height, box(s.width, s.height, shadeOf(suffix, s.fill)))));
    return entries;
}

}  // namespace testkit
