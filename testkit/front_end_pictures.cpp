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
    int width = 100;
};

// A small caption on a panel, beside a place where the page draws a value.
struct Caption {
    int x, y;
    const char* text;
};

// A panel a group of the page stands on. The group's first button sits at
// its top-left corner, so the title stands right of `titleX`; the panel is
// no taller than the page's layout leaves before the next group.
struct Panel {
    const char* name;
    const char* title;
    int width = 300, height = 220;
    int titleX = 0;  // 0: centred
    std::vector<Caption> captions = {};
};

// A page: its background over the whole 800 x 600 screen, the panels its
// groups stand on, and its buttons.
struct Page {
    const char* background;
    const char* title;
    std::vector<Panel> panels;
    std::vector<Button> buttons;
};

SampleCanvas groupPanel(const Panel& p) {
    const uint16_t edge = rgb565(150, 170, 200), ink = rgb565(240, 210, 40);
    if (p.titleX == 0) {
        SampleCanvas c = panelPicture(p.width, p.height, p.title, 10);
        for (const Caption& caption : p.captions) c.text(caption.x, caption.y, caption.text, ink);
        return c;
    }
    SampleCanvas c(p.width, p.height, rgb565(28, 36, 52));
    c.frame(edge);
    c.frame(2, 2, p.width - 4, p.height - 4, edge);
    c.text(p.titleX, 10, p.title, ink, 2);
    for (const Caption& caption : p.captions) c.text(caption.x, caption.y, caption.text, ink);
    return c;
}

const std::vector<Page>& pages() {
    static const std::vector<Page> list = {
        {"s\\backSing.txr",
         "SINGLE GAME",
         // The new game's group from (300, 92): New at (23, 33), the two
         // modes below it, the traffic, time and weather sliders at rows
         // 126, 156 and 186 from x 50; the saved games' group from (300,
         // 323) with Load at its top.
         {{"s\\backSingLoad.txr", "SAVED GAMES", 300, 220, 140},
          {"s\\backSingNew.txr",
           "NEW GAME",
           300,
           225,
           140,
           {{6, 135, "TRAF"}, {6, 165, "TIME"}, {6, 195, "WTHR"}}}},
         {{"s\\arcad", "ARCADE", true},
          {"s\\simul", "SIMULATION", true},
          {"s\\canc", "CANCEL", false},
          {"s\\load", "LOAD", false},
          {"s\\new", "NEW", false}}},
        {"r\\backRcrd.txr",
         "RECORDS",
         // The replay group from (300, 141) ends where the record group
         // begins, at 341; each group's first button sits at its top left.
         {{"r\\backRcrdRec.txr", "RECORD", 300, 170, 165, {{41, 56, "NAME"}}},
          {"r\\backRcrdReplay.txr", "REPLAY", 300, 198, 145}},
         {{"r\\rec", "RECORD", true}, {"r\\canc", "CANCEL", false}, {"r\\repl", "REPLAY", false}}},
        {"n\\backMult.txr",
         "MULTIPLAYER",
         // From (310, 102) down past Host and Join (at 428), clear of the
         // main menu's buttons on the right.
         {{"n\\backMultConn.txr", "CONNECTION", 280, 360}},
         {{"n\\cancel", "CANCEL", false},
          {"n\\color", "COLOUR", false},
          {"n\\host", "HOST", false},
          {"n\\join", "JOIN", false}}},
        {"h\\backHost.txr",
         "HOST A GAME",
         // The world buttons' row starts 20 below the group's top, from x
         // 14 to 229: the title stands right of it. The traffic, time of
         // day and weather sliders run from x 46 to 232 at rows 124, 154
         // and 184: each one's name stands right of it.
         {{"h\\backHostNext.txr",
           "WORLD",
           300,
           220,
           236,
           {{238, 133, "TRAFFIC"}, {238, 163, "TIME OF DAY"}, {238, 193, "WEATHER"}}}},
         {{"h\\arcad", "ARCADE", true},
          {"h\\simul", "SIMULATION", true},
          // The three worlds stand at x 324, 402 and 473 on one row.
          {"h\\circ", "TRACK", true, 66},
          {"h\\tball", "BALL", true, 66},
          {"h\\trial", "TRIAL", true, 66},
          {"h\\cancel", "CANCEL", false},
          {"h\\next", "NEXT", false}}},
        {"d\\backDriv.txr", "DRIVER", {}, {{"d\\canc", "CANCEL", false}, {"d\\deldriv", "DELETE", false}}},
        {"e\\backExit.txr",
         "EXIT",
         {{"e\\backExitDoit.txr", "LEAVE THE GAME"}},
         // OK and Cancel stand 91 pixels apart on one row.
         {{"e\\ok", "OK", false, 88}, {"e\\canc", "CANCEL", false, 88}}},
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
        for (const Panel& panel : page.panels)
            out.push_back(fileEntry(panel.name, groupPanel(panel).texture()));
        for (const Button& b : page.buttons)
            for (const std::string& state : b.radio ? kRadio : kPush)
                out.push_back(fileEntry(std::string(b.name) + state + ".txr",
                                        buttonPicture(b.width, 30, b.label, state).texture()));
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
    // Photos: a face on a coloured ground with the photo's number. The page
    // draws it at (450, 219), between its arrows at (416, 265) and
    // (571, 265), above the list of drivers at y 310.
    for (int n = 1; n <= 51; ++n) {
        SampleCanvas c(104, 84, kPalette[n % 4]);
        c.frame(rgb565(255, 255, 255));
        c.disc(52, 32, 20, rgb565(230, 190, 150));
        c.fill(30, 56, 44, 26, rgb565(60, 60, 80));
        std::snprintf(name, sizeof name, "%02d", n);
        c.text(2, 2, name, rgb565(255, 255, 255));
        std::snprintf(name, sizeof name, "d\\photo%02d.msk", n);
        out.push_back(fileEntry(name, c.mask()));
    }
    // Company logos: a framed badge with a disc and the logo's number. The
    // page draws it at (342, 129), so that it fills the room between its two
    // arrows at (308, 175) and (463, 175), left of the photo at (450, 219).
    for (int n = 1; n <= 8; ++n) {
        constexpr int kWide = 104, kHigh = 84;
        SampleCanvas c(kWide, kHigh, rgb565(28, 36, 52));
        c.frame(kPalette[n % 4]);
        c.frame(1, 1, kWide - 2, kHigh - 2, kPalette[n % 4]);
        c.disc(kWide / 2, kHigh / 2, 32, kPalette[n % 4]);
        c.text(kWide / 2 - 6, kHigh / 2 - 8, std::to_string(n), rgb565(255, 255, 255), 3);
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
