// Placeholder screen pictures.
#include "testkit/screen_pictures.h"

#include <algorithm>
#include <array>
#include <string>

#include "testkit/picture_writer.h"
#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

constexpr uint16_t kScreenFrame = 0xFFFF;

// The fill of a state suffix (5-6-5): darker for normal, lighter when the
// pointer is over it, blue when pressed, grey when disabled.
uint16_t shadeOf(const std::string& suffix, uint16_t base) {
    if (suffix == "_a") return static_cast<uint16_t>(base | 0x4208);
    if (suffix == "_ap" || suffix == "_pp" || suffix == "_ph") return 0x001F;
    if (suffix == "_f" || suffix == "_n") return 0x8410;
    return base;
}

// What a picture carries besides its frame: a label, an arrow head
// (pointing at `degrees`, 0 up, clockwise) or nothing.
struct ScreenCaption {
    int x, y;
    const char* text;
};
struct Mark {
    const char* label = nullptr;
    int arrowDegrees = -1;
    // Small captions beside the places where the page draws its values.
    std::vector<ScreenCaption> captions = {};
};

// The captions' ink: a light yellow.
constexpr uint16_t kCaptionInk = 0xFF2C;

// The ink of a label: white, light grey on a disabled button.
uint16_t inkOf(const std::string& suffix) {
    return suffix == "_f" || suffix == "_n" ? 0xC618 : 0xFFFF;
}

// A framed box with its label in the largest letters that fit (at most
// three pixels a dot), or its arrow head.
std::vector<uint16_t> box(int width, int height, const std::string& suffix, uint16_t fill, const Mark& mark) {
    SampleCanvas c(width, height, fill);
    c.frame(kScreenFrame);
    if (mark.label) {
        int scale = 3;
        while (scale > 1 &&
               (SampleCanvas::textWidth(mark.label, scale) > width - 6 || 5 * scale > height - 4))
            --scale;
        c.centredText((height - 5 * scale) / 2, mark.label, inkOf(suffix), scale);
    }
    if (mark.arrowDegrees >= 0)
        c.arrow(width / 2, height / 2, std::min(width, height) / 2, mark.arrowDegrees, inkOf(suffix));
    for (const ScreenCaption& caption : mark.captions) c.text(caption.x, caption.y, caption.text, kCaptionInk);
    return c.pixels();
}

std::vector<uint8_t> textureBox(int width, int height, const std::vector<uint16_t>& pixels) {
    TgaPicture p;
    p.width = width;
    p.height = height;
    // The pixels are 5-6-5: said so, for a plain 16-bit picture is 5-5-5.
    p.pixelFormat = std::array<uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0};
    for (uint16_t v : pixels) {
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
    Mark mark = {};
};

const std::vector<std::string> kScreenPush = {"_p", "_a", "_ap", "_f"};
const std::vector<std::string> kScreenRadio = {"_p", "_a", "_pp", "_ap", "_f", "_ph"};
const std::vector<std::string> kRunner = {"_p", "_a", "_ap"};

}  // namespace

std::vector<MapEntry> screenTextureEntries() {
    const std::vector<Set> sets = {
        {"m\\back_main", 800, 600, 0x2104, {""}},
        {"c\\backCtrl", 800, 600, 0x2124, {""}},
        {"c\\backCtrlOpt", 420, 330, 0x3186, {""}},
        {"g\\backGraf", 800, 600, 0x2124, {""}},
        // The graphics options: the adapter's arrows, the video memory's
        // and the processor's detail sliders (rows 152 and 187 of the panel).
        {"g\\backGrafOpt",
         280,
         220,
         0x3186,
         {""},
         {nullptr, -1, {{8, 8, "DISPLAY ADAPTER"}, {6, 160, "VIDEO"}, {6, 195, "CPU"}}}},
        {"c\\canc", 100, 30, 0x6000, kScreenPush, {"CANCEL"}},
        {"c\\def", 100, 30, 0x0300, kScreenPush, {"DEFAULTS"}},
        {"g\\canc", 100, 30, 0x6000, kScreenPush, {"CANCEL"}},
        {"g\\detect", 100, 30, 0x0300, kScreenPush, {"DETECT"}},
        {"g\\small", 100, 28, 0x0260, kScreenRadio, {"SMALL"}},
        {"g\\med", 100, 28, 0x0260, kScreenRadio, {"MEDIUM"}},
        {"g\\large", 100, 28, 0x0260, kScreenRadio, {"LARGE"}},
        {"g\\huge", 100, 28, 0x0260, kScreenRadio, {"HUGE"}},
    };
    std::vector<MapEntry> entries;
    for (const Set& s : sets)
        for (const std::string& suffix : s.suffixes)
            entries.push_back(
                fileEntry(s.name + suffix + ".txr",
                          textureBox(s.width, s.height,
                                     box(s.width, s.height, suffix, shadeOf(suffix, s.fill), s.mark))));
    return entries;
}

std::vector<MapEntry> screenMaskEntries() {
    // The main menu's eight round buttons carry the names of the pages
    // they open; the scroll bars' arrows point their way. The buttons'
    // red and the popups' green and red are brighter than the pages'
    // (5-6-5 like every mask here).
    const std::vector<Set> sets = {
        {"m\\recor", 120, 60, 0x8000, kScreenPush, {"RECORDS"}},
        {"m\\singl", 120, 60, 0x8000, kScreenPush, {"SINGLE GAME"}},
        {"m\\contr", 120, 60, 0x8000, kScreenPush, {"CONTROLS"}},
        {"m\\multi", 120, 60, 0x8000, kScreenPush, {"MULTIPLAYER"}},
        {"m\\chang", 120, 60, 0x8000, kScreenPush, {"DRIVER"}},
        {"m\\demo", 120, 60, 0x8000, kScreenPush, {"DEMO"}},
        {"m\\graph", 120, 60, 0x8000, kScreenPush, {"GRAPHICS"}},
        {"m\\exit", 120, 60, 0x8000, kScreenPush, {"EXIT"}},
        {"aleft", 24, 24, 0x0400, kScreenPush, {nullptr, 270}},
        {"aright", 24, 24, 0x0400, kScreenPush, {nullptr, 90}},
        {"runner", 12, 12, 0x07E0, kRunner},
        {"atop", 24, 24, 0x0400, kScreenPush, {nullptr, 0}},
        {"abot", 24, 24, 0x0400, kScreenPush, {nullptr, 180}},
        {"p\\2ok", 80, 28, 0x0600, kScreenPush, {"OK"}},
        {"p\\3wait", 80, 28, 0x0600, kScreenPush, {"WAIT"}},
        {"p\\3canc", 80, 28, 0xC000, kScreenPush, {"CANCEL"}},
        {"p\\0canc", 80, 28, 0xC000, kScreenPush, {"CANCEL"}},
        {"p\\1ok", 80, 28, 0x0600, kScreenPush, {"OK"}},
        {"p\\1canc", 80, 28, 0xC000, kScreenPush, {"CANCEL"}},
        {"p\\4ok", 80, 28, 0x0600, kScreenPush, {"OK"}},
        {"p\\MenuPopupA0", 494, 140, 0x18C3, {""}},
        {"p\\MenuPopupA1", 494, 140, 0x18C3, {""}},
        {"p\\MenuPopupA2", 494, 140, 0x18C3, {""}},
        {"p\\MenuPopupA3", 494, 140, 0x18C3, {""}},
        {"p\\MenuPopupB", 494, 140, 0x18C3, {""}},
        {"cursor", 10, 14, 0xFFE0, {""}},
        {"cursor_a", 10, 14, 0xF800, {""}},
    };
    std::vector<MapEntry> entries;
    for (const Set& s : sets)
        for (const std::string& suffix : s.suffixes)
            entries.push_back(
                fileEntry(s.name + suffix + ".msk",
                          maskFile("MS16", s.width, s.height,
                                   box(s.width, s.height, suffix, shadeOf(suffix, s.fill), s.mark))));
    return entries;
}

}  // namespace testkit
