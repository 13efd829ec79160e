// The front end's page pictures.
#include "testkit/front_end_pictures.h"

#include <cstdio>
#include <string>

#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

const std::vector<std::string> kPush = {"_p", "_a", "_ap", "_f"};
const std::vector<std::string> kRadio = {"_p", "_a", "_pp", "_ap", "_f", "_ph"};

struct Button {
    const char* name;
    const char* label;
    bool radio;
};

// A page: its background over the whole 800 x 600 screen, the panels its
// groups stand on, and its buttons.
struct Page {
    const char* background;
    const char* title;
    std::vector<std::pair<const char*, const char*>> panels;
    std::vector<Button> buttons;
};

const std::vector<Page>& pages() {
    static const std::vector<Page> list = {
        {"s\\backSing.txr",
         "SINGLE GAME",
         {{"s\\backSingLoad.txr", "SAVED GAMES"}, {"s\\backSingNew.txr", "NEW GAME"}},
         {{"s\\arcad", "ARCADE", true},
          {"s\\simul", "SIMULATION", true},
          {"s\\canc", "CANCEL", false},
          {"s\\load", "LOAD", false},
          {"s\\new", "NEW", false}}},
        {"r\\backRcrd.txr",
         "RECORDS",
         {{"r\\backRcrdRec.txr", "RECORD"}, {"r\\backRcrdReplay.txr", "REPLAY"}},
         {{"r\\rec", "RECORD", true}, {"r\\canc", "CANCEL", false}, {"r\\repl", "REPLAY", false}}},
        {"n\\backMult.txr",
         "MULTIPLAYER",
         {{"n\\backMultConn.txr", "CONNECTION"}},
         {{"n\\cancel", "CANCEL", false},
          {"n\\color", "COLOUR", false},
          {"n\\host", "HOST", false},
          {"n\\join", "JOIN", false}}},
        {"h\\backHost.txr",
         "HOST A GAME",
         {{"h\\backHostNext.txr", "WORLD"}},
         {{"h\\arcad", "ARCADE", true},
          {"h\\simul", "SIMULATION", true},
          {"h\\circ", "TRACK", true},
          {"h\\tball", "BALL", true},
          {"h\\trial", "TRIAL", true},
          {"h\\cancel", "CANCEL", false},
          {"h\\next", "NEXT", false}}},
        {"d\\backDriv.txr", "DRIVER", {}, {{"d\\canc", "CANCEL", false}, {"d\\deldriv", "DELETE", false}}},
        {"e\\backExit.txr",
         "EXIT",
         {{"e\\backExitDoit.txr", "LEAVE THE GAME"}},
         {{"e\\ok", "OK", false}, {"e\\canc", "CANCEL", false}}},
    };
    return list;
}

constexpr uint16_t kPalette[] = {rgb565(220, 40, 40), rgb565(60, 110, 230), rgb565(40, 200, 60),
                                 rgb565(240, 210, 40)};

}  // namespace

std::vector<MapEntry> frontEndTextureEntries() {
    std::vector<MapEntry> out;
    for (const Page& page : pages()) {
        out.push_back(fileEntry(page.background, panelPicture(800, 600, page.title, 40).texture()));
        for (const auto& [name, title] : page.panels)
            out.push_back(fileEntry(name, panelPicture(300, 220, title, 10).texture()));
        for (const Button& b : page.buttons)
            for (const std::string& state : b.radio ? kRadio : kPush)
                out.push_back(fileEntry(std::string(b.name) + state + ".txr",
                                        buttonPicture(b.radio ? 120 : 100, 30, b.label, state).texture()));
    }
    return out;
}

std::vector<MapEntry> frontEndMaskEntries() {
    std::vector<MapEntry> out;
    // The driver page's two panels: frames over the page.
    for (const auto& [name, title] :
         {std::pair{"d\\backDrivCurr.msk", "DRIVER"}, std::pair{"d\\backDrivRcnt.msk", "RECENT DRIVERS"}}) {
        SampleCanvas c(300, 220);
        c.fill(0, 0, 300, 26, rgb565(28, 36, 52));
        for (int k = 0; k < 2; ++k) c.frame(k, k, 300 - 2 * k, 220 - 2 * k, rgb565(150, 170, 200));
        c.centredText(8, title, rgb565(240, 210, 40), 2);
        out.push_back(fileEntry(name, c.mask()));
    }
    char name[32];
    // Photos: a face on a coloured ground with the photo's number.
    for (int n = 1; n <= 51; ++n) {
        SampleCanvas c(48, 56, kPalette[n % 4]);
        c.frame(rgb565(255, 255, 255));
        c.disc(24, 22, 12, rgb565(230, 190, 150));
        c.fill(14, 36, 20, 14, rgb565(60, 60, 80));
        std::snprintf(name, sizeof name, "%02d", n);
        c.text(2, 2, name, rgb565(255, 255, 255));
        std::snprintf(name, sizeof name, "d\\photo%02d.msk", n);
        out.push_back(fileEntry(name, c.mask()));
    }
    // Company logos: a disc with the logo's number.
    for (int n = 1; n <= 8; ++n) {
        SampleCanvas c(32, 32);
        c.disc(16, 16, 15, kPalette[n % 4]);
        c.text(11, 11, std::to_string(n), rgb565(255, 255, 255), 2);
        std::snprintf(name, sizeof name, "d\\logo%d.msk", n);
        out.push_back(fileEntry(name, c.mask()));
    }
    // The multiplayer page's trucks in their four colours.
    for (const char* make :
         {"Daf", "Frei", "Kamaz", "Kenw", "Mack", "Mers", "Peter", "Reno", "Scania", "Volvo", "Zil"})
        for (int colour = 0; colour < 4; ++colour) {
            std::snprintf(name, sizeof name, "n\\%s%d.msk", make, colour);
            out.push_back(fileEntry(name, vehiclePicture(120, 60, kPalette[colour], make).mask()));
        }
    // The pointer of the screens' folders (an arrow, yellow over a control)
    // and the tool tip's caps, which the menus use before a game and the
    // game's screens after, for both pixel modes.
    const uint16_t tip = rgb565(255, 250, 200), ink = rgb565(8, 8, 8);
    for (const char* folder : {"m_15\\", "m_16\\"}) {
        const bool fifteen = folder[3] == '5';
        for (const auto& [name, colour] : {std::pair{"cursor.msk", rgb565(255, 255, 255)},
                                           std::pair{"cursor_a.msk", rgb565(240, 210, 40)}}) {
            SampleCanvas c(12, 16);
            for (int y = 0; y < 14; ++y) c.fill(0, y, y * 2 / 3 + 1, 1, colour);
            c.fill(0, 0, 1, 14, ink);
            out.push_back(fileEntry(std::string(folder) + name, c.mask(fifteen)));
        }
        for (const auto& [name, width] :
             {std::pair{"tip1_left.msk", 6}, std::pair{"tip1_midd.msk", 4}, std::pair{"tip1_right.msk", 6}}) {
            SampleCanvas c(width, 20, tip);
            c.fill(0, 0, width, 1, ink);
            c.fill(0, 19, width, 1, ink);
            if (name[5] == 'l') c.fill(0, 0, 1, 20, ink);
            if (name[5] == 'r') c.fill(width - 1, 0, 1, 20, ink);
            out.push_back(fileEntry(std::string(folder) + name, c.mask(fifteen)));
        }
    }
    return out;
}

}  // namespace testkit
