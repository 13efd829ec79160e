// The in-game pictures of the sample world.
#include "testkit/session_pictures.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

constexpr uint16_t kWhite = rgb565(255, 255, 255);
constexpr uint16_t kBlack = rgb565(8, 8, 8);  // not 0: 0 is transparent in a mask
constexpr uint16_t kRed = rgb565(220, 40, 40);
constexpr uint16_t kGreen = rgb565(40, 200, 60);
constexpr uint16_t kBlue = rgb565(60, 110, 230);
constexpr uint16_t kYellow = rgb565(240, 210, 40);
constexpr uint16_t kOrange = rgb565(240, 140, 30);
constexpr uint16_t kGrey = rgb565(120, 120, 120);
constexpr uint16_t kMagenta = rgb565(230, 40, 200);
constexpr uint16_t kPanel = rgb565(28, 36, 52);
constexpr uint16_t kPanelEdge = rgb565(150, 170, 200);
// A dark backlit display: the pager's line (the HUD's light text colour)
// reads on it.
constexpr uint16_t kLcd = rgb565(20, 44, 30);

// Where the pictures go: each into both pixel modes' sets, under the
// mode's folder — "m15\" and "m16\" for the photos, flags and dashboard,
// "m_15\" and "m_16\" for the screens. A texture is colour-mapped and the
// same in both; a mask's colours are the mode's own.
enum Folder { kPlain, kScreens };

struct Sink {
    SessionPictures m15, m16;

    static std::string folder(Folder f, bool fifteen) {
        if (f == kPlain) return fifteen ? "m15\\" : "m16\\";
        return fifteen ? "m_15\\" : "m_16\\";
    }
    void texture(Folder f, const std::string& name, const SampleCanvas& c) {
        textureFile(f, name, c.texture());
    }
    void textureFile(Folder f, const std::string& name, std::vector<uint8_t> bytes) {
        m15.textures.push_back(fileEntry(folder(f, true) + name, bytes));
        m16.textures.push_back(fileEntry(folder(f, false) + name, std::move(bytes)));
    }
    // A panel background; panels alike are drawn once.
    void panel(const std::string& name, int width, int height, const std::string& title, int titleY) {
        const std::string key = title + "/" + std::to_string(width) + "x" + std::to_string(height);
        auto found = panels.find(key);
        if (found == panels.end())
            found = panels.emplace(key, panelPicture(width, height, title, titleY).texture()).first;
        textureFile(kScreens, name, found->second);
    }
    std::map<std::string, std::vector<uint8_t>> panels;
    void mask(Folder f, const std::string& name, const SampleCanvas& c) {
        m15.masks.push_back(fileEntry(folder(f, true) + name, c.mask(true)));
        m16.masks.push_back(fileEntry(folder(f, false) + name, c.mask(false)));
    }
};

// A road-map icon: a disc with a letter.
SampleCanvas letterIcon(int size, uint16_t colour, char letter) {
    SampleCanvas c(size, size);
    c.disc(size / 2, size / 2, size / 2 - 1, colour);
    c.text(size / 2 - 1, size / 2 - 2, std::string(1, letter), kBlack);
    return c;
}

// A flag on a pole.
SampleCanvas flag(uint16_t colour) {
    SampleCanvas c(12, 16);
    c.fill(1, 0, 1, 16, kBlack);
    c.fill(2, 1, 9, 7, colour);
    c.frame(2, 1, 9, 7, kBlack);
    return c;
}

// A mirror's frame: a dark rim around the picture's window, which stays
// transparent.
SampleCanvas mirrorFrame(int offsetX, int offsetY, int width, int height) {
    SampleCanvas c(width + 2 * offsetX, height + 2 * offsetY, kGrey);
    c.frame(kBlack);
    c.fill(offsetX, offsetY, width, height, 0);
    return c;
}

// The truck's arrow on the road map reaches this far from the truck's
// place (pixels): some twice a town's mark across, so that it is read at
// 1024 x 768 as the one mark that is not a badge. Its yellow dart is
// outlined one pixel black and one more white all round (the dart drawn
// shifted by up to two pixels), which stands it out from dark land and
// light roads alike; the picture keeps a blank pixel at its edge.
constexpr int kTruckArrowRadius = 14;
constexpr int kTruckArrowFill = 11;
constexpr int kTruckArrowTip = 5;

void outlinedDart(SampleCanvas& c, int at, double degrees, uint16_t fill) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx * dx + dy * dy <= 5) c.pointer(at + dx, at + dy, kTruckArrowFill, degrees, kWhite);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) c.pointer(at + dx, at + dy, kTruckArrowFill, degrees, kBlack);
    c.pointer(at, at, kTruckArrowFill, degrees, fill);
    // Its front is red: a small dart sharing the point, laid over the
    // yellow alone (so the black ring stays whole), lets a glance tell the
    // leading end from the back even where the dart is a few pixels across
    // at a slant.
    const double a = degrees * 3.14159265358979 / 180.0;
    const int ahead = kTruckArrowFill - kTruckArrowTip;
    SampleCanvas tip(c.width(), c.height());
    tip.pointer(at + static_cast<int>(std::lround(ahead * std::sin(a))),
                at - static_cast<int>(std::lround(ahead * std::cos(a))), kTruckArrowTip + 1, degrees, kRed);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const size_t i = static_cast<size_t>(y) * c.width() + x;
            if (tip.pixels()[i] == kRed && c.pixels()[i] == fill) c.fill(x, y, 1, 1, kRed);
        }
}

// The road map's pictures: the two flags, the truck in its headings and
// blink phases, the own and the opponents' marks, the towns and petrol
// stations in their four phases, the services, and the numbered icons.
void roadMapMasks(Sink& out) {
    out.mask(kPlain, "ic_flagw.msk", flag(kWhite));
    out.mask(kPlain, "ic_flagr.msk", flag(kRed));
    char name[48];
    // The truck's arrow is the largest mark, outlined in black within a
    // white rim, so that it reads at a glance over the roads and the
    // driving view behind them.
    for (int heading = 0; heading < 24; ++heading)
        for (int phase = 0; phase < 6; ++phase) {
            SampleCanvas c(2 * kTruckArrowRadius + 1, 2 * kTruckArrowRadius + 1);
            const int shade = 150 + 20 * (phase > 3 ? 6 - phase : phase);
            outlinedDart(c, kTruckArrowRadius, truckArrowDegrees(heading), rgb565(shade, shade, 40));
            std::snprintf(name, sizeof name, "I_tr_my%02d_%d.msk", heading, phase);
            out.mask(kScreens, name, c);
        }
    out.mask(kScreens, "I_tr_myc.msk", letterIcon(11, kYellow, 'I'));
    out.mask(kScreens, "I_tr_opp.msk", letterIcon(11, kOrange, 'O'));
    // A town is a blue T; the order's destination blinks through phases 1
    // to 3 (and back to a town's look at 0), a magenta D with a white
    // ring, so that it stands apart from every other town.
    out.mask(kScreens, "I_city0.msk", letterIcon(13, kBlue, 'T'));
    for (int phase = 1; phase < 4; ++phase) {
        SampleCanvas c = letterIcon(15, kMagenta, 'D');
        if (phase > 1) c.frame(kWhite);
        out.mask(kScreens, "I_city" + std::to_string(phase) + ".msk", c);
    }
    for (int phase = 0; phase < 4; ++phase) {
        const int grow = phase % 2;
        out.mask(kScreens, "I_fuel" + std::to_string(phase) + ".msk", letterIcon(13 + 2 * grow, kGreen, 'F'));
    }
    const struct {
        const char* name;
        uint16_t colour;
        char letter;
    } services[] = {{"I_gazhold", kGreen, 'P'}, {"I_debris", kGrey, 'X'}, {"I_repair", kOrange, 'R'},
                    {"I_tank", kGreen, 'G'},    {"I_race", kRed, 'C'},    {"I_box", kYellow, 'B'},
                    {"I_trailer", kBlue, 'S'},  {"I_park", kWhite, 'P'}};
    for (const auto& s : services)
        out.mask(kScreens, std::string(s.name) + ".msk", letterIcon(13, s.colour, s.letter));
}

// A name the picture carries beside a value the game draws or a control.
struct PictureLabel {
    int x, y;  // the top-left corner of its letters
    const char* text;
};

// A panel background with the names of the values on it.
void labelledPanel(Sink& out, const char* name, const char* title, int width, int height, int titleY,
                   const std::vector<PictureLabel>& labels) {
    SampleCanvas c = panelPicture(width, height, title, titleY);
    for (const PictureLabel& l : labels) c.text(l.x, l.y, l.text, rgb565(200, 215, 235));
    out.textureFile(kScreens, name, c.texture());
}

// The save and load pages: the name field is a box of its own under its
// name, and the saved games stand in a framed list under theirs, so that
// the name offered for the save (often the quick save's) does not read as a
// second entry of the list.
void saveAndLoadPanels(Sink& out) {
    const uint16_t label = rgb565(200, 215, 235), edge = rgb565(150, 170, 200);
    SampleCanvas save = panelPicture(kEscPageWidth, kEscPageHeight, "SAVE", kEscPageTitleY);
    save.text(kSaveNameField.left, kSaveNameField.top - 9, "NAME", label);
    save.fill(kSaveNameField.left - 2, kSaveNameField.top - 2, kSaveNameField.width + 4,
              kSaveNameField.height + 4, rgb565(8, 10, 16));
    save.frame(kSaveNameField.left - 2, kSaveNameField.top - 2, kSaveNameField.width + 4,
               kSaveNameField.height + 4, edge);
    save.text(kSaveGamesList.left, kSaveGamesList.top - 9, "SAVED GAMES", label);
    save.frame(kSaveGamesList.left - 2, kSaveGamesList.top - 2, kSaveGamesList.width + 4,
               kSaveGamesList.height + 4, edge);
    out.textureFile(kScreens, "BackEscSave.txr", save.texture());
    SampleCanvas load = panelPicture(kEscPageWidth, kEscPageHeight, "LOAD", kEscPageTitleY);
    load.text(kLoadGamesList.left, kLoadGamesList.top - 9, "SAVED GAMES", label);
    load.frame(kLoadGamesList.left - 2, kLoadGamesList.top - 2, kLoadGamesList.width + 4,
               kLoadGamesList.height + 4, edge);
    out.textureFile(kScreens, "BackEscLoad.txr", load.texture());
}

// The score and state panels' titles: below the dashboard board, which
// covers the panels' pictures down to about y 410 at 800 x 600, and above
// their first rows (at y 471 and 477).
constexpr int kScoreTitleY = 432;
// The panels that open over the driving view by themselves: the loading
// point's offer and the state panel.
constexpr int kDrivingPanelWidth = 240;

// The panel backgrounds, tall enough for the rows drawn on them.
void backgrounds(Sink& out) {
    const struct {
        const char* name;
        const char* title;
        int width, height, titleY;
    } panels[] = {
        {"BackInfo.txr", "TOWN ORDERS", 400, 830, 520},
        {"BackF1.txr", "KEYS", 400, 850, 432},
        {"BackF2Tball.txr", "SCORES", 400, 850, kScoreTitleY},
    };
    for (const auto& p : panels) out.panel(p.name, p.width, p.height, p.title, p.titleY);

    // The score table's column heads over its first row (at y 471, the
    // columns from x 62), and the state panel's names over its values and
    // bars (the driver at y 492, the order at 544, the money bars at 587,
    // the load, tyre and brake, engine and body bars at 628, 658 and 688,
    // the company at 720).
    // The loading point's order, the vehicle for sale and the driver for
    // hire: each value's name left of it, on its row (the rows' baselines at
    // y 572 to 692, 600 to 660 and 580 to 680), the titles above the rows.
    labelledPanel(out, "BackOrder.txr", "ORDER", kDrivingPanelWidth, 830, 520,
                  {{20, 567, "GOODS"},
                   {20, 587, "TO"},
                   {20, 607, "PAY"},
                   {20, 627, "TIME"},
                   {20, 647, "MASS"},
                   {20, 667, "VOLUME"},
                   {20, 687, "FRAGILE"}});
    labelledPanel(out, "BackSale.txr", "FOR SALE", 240, 830, 520,
                  {{20, 595, "MODEL"}, {20, 615, "PRICE"}, {20, 635, "VALUE"}, {20, 655, "CAPACITY"}});
    labelledPanel(out, "BackJob.txr", "DRIVER FOR HIRE", 240, 830, 400,
                  {{20, 575, "DRIVER"},
                   {20, 595, "FEE"},
                   {20, 615, "TRUCK"},
                   {20, 635, "CAPITAL"},
                   {20, 655, "VALUE"},
                   {20, 675, "CAPACITY"}});
    labelledPanel(out, "BackF2.txr", "SCORES", 400, 850, kScoreTitleY,
                  {{62, 475, "COMPANY"}, {152, 475, "SHARE"}, {237, 475, "STAFF"}, {287, 475, "CAPACITY"}});
    // The state panel opens by itself over the driving view when a load is
    // taken or delivered: as narrow as the order panel, within the
    // screen's left third, it leaves the road ahead in view.
    labelledPanel(out, "BackF3.txr", "TRUCK STATE", kDrivingPanelWidth, 850, kScoreTitleY,
                  {{19, 477, "DRIVER"},
                   {20, 530, "ORDER AND DESTINATION"},
                   {127, 537, "PAY"},
                   {17, 578, "CASH"},
                   {132, 578, "TO CAPITAL"},
                   {17, 619, "LOAD MASS"},
                   {96, 619, "LOAD VOLUME"},
                   {17, 649, "TYRES"},
                   {96, 649, "BRAKES"},
                   {17, 679, "ENGINE"},
                   {96, 679, "BODY"},
                   {47, 705, "COMPANY"}});
}

// The pager, its light and the dashboard board along the top.
void dashboard(Sink& out) {
    // Its window holds the line the game writes with its foot at (34, 23).
    SampleCanvas pager(300, 60, kGrey);
    pager.frame(kBlack);
    pager.fill(30, 10, 255, 18, kLcd);
    pager.frame(30, 10, 255, 18, kBlack);
    pager.text(8, 44, "PAGER", kBlack);
    out.mask(kPlain, "pager_a.msk", pager);
    SampleCanvas light(10, 10);
    light.disc(5, 5, 4, kRed);
    out.mask(kPlain, "pager_p.msk", light);
    SampleCanvas board(1280, 64, kPanel);
    board.fill(0, 62, 1280, 2, kPanelEdge);
    out.texture(kPlain, "tablo.txr", board);
}

// The banner's strip and the event pictures the simulation shows by number
// along the right edge.
void banner(Sink& out) {
    SampleCanvas top(640, 80, kPanel);
    top.frame(kPanelEdge);
    out.texture(kScreens, "MessTop.txr", top);
    // The result pictures carry the banner's figures at fixed places from
    // their left edge (up to 209 px in): they are wide enough to hold them
    // and name each on its row. The delivery's: the cargo kept in percent,
    // the loss, the price and what was paid (price less loss); a race's:
    // the licences, the driver and the licences' minutes. The speed
    // camera's notice names its limit and the speed it measured, and the
    // fine under them.
    struct Row {
        int y;
        const char* label;
    };
    const auto rowsOf = [](int n) -> std::vector<Row> {
        if (n == 4) return {{173, "CARGO KEPT %"}, {215, "LOSS $"}, {236, "PRICE $"}, {299, "PAID $"}};
        if (n == 1 || n == 2) return {{269, "LICENCES"}, {294, "DRIVER"}, {319, "MINUTES"}};
        // The notices' figures stand at places of the screen, and the
        // notice 50 px below its top: the speed camera's at 142, 158, 261.
        if (n == 16) return {{92, "LIMIT KMH"}, {108, "SPEED KMH"}, {211, "FINE $"}};
        return {};
    };
    for (int n = 1; n <= 20; ++n) {
        // A framed window, its title on a strip at the top; its texts stand
        // on the panel's dark ground, not on the world behind it.
        const std::vector<Row> rows = rowsOf(n);
        const int width = rows.empty() ? 180 : 250;
        SampleCanvas c(width, 460, kPanel);
        for (int k = 0; k < 3; ++k) c.frame(k, k, width - 2 * k, 460 - 2 * k, kPanelEdge);
        const std::string title = n == 4 ? "DELIVERY" : n == 16 ? "SPEEDING" : "NOTICE " + std::to_string(n);
        c.centredText(14, title, kYellow, 2);
        // A row's name stands level with its figure, whose font is smaller.
        for (const Row& r : rows) c.text(12, r.y - 6, r.label, kWhite, 2);
        if (n == 4) c.fill(12, 288, width - 24, 2, kPanelEdge);  // the sum's rule
        out.mask(kPlain, "mess" + std::to_string(n) + ".msk", c);
    }
}

// The rear mirror's frames: left, right and top, for the four screen
// sizes, with the windows of the viewer's mirror table.
void mirrors(Sink& out) {
    const struct {
        char size;
        int top[4], left[4], right[4];
    } groups[] = {
        {'S', {7, 6, 156, 50}, {5, 7, 51, 153}, {4, 3, 25, 72}},
        {'M', {8, 8, 210, 60}, {7, 9, 63, 190}, {6, 4, 30, 90}},
        {'L', {10, 10, 280, 80}, {9, 12, 81, 243}, {8, 6, 38, 114}},
        {'H', {10, 10, 460, 150}, {14, 19, 126, 379}, {14, 9, 60, 182}},
    };
    for (const auto& g : groups) {
        const std::pair<char, const int*> sides[] = {{'L', g.left}, {'R', g.right}, {'T', g.top}};
        for (const auto& [side, r] : sides) {
            out.mask(kPlain, std::string("mirr") + side + g.size + ".msk",
                     mirrorFrame(r[0], r[1], r[2], r[3]));
        }
    }
}

const std::vector<std::string> kSessionPushStates = {"_p", "_a", "_ap", "_f"};
const std::vector<std::string> kStep = {"_p", "_a", "_ap"};
const std::vector<std::string> kToggle = {"_p", "_a", "_ap", "_pp", "_n"};

void buttons(Sink& out, const std::string& stem, int width, int height, const std::string& label,
             const std::vector<std::string>& states) {
    for (const std::string& state : states)
        out.texture(kScreens, stem + state + ".txr", buttonPicture(width, height, label, state));
}

// A small arrow button: the slider steps, the picker's model arrows.
void arrowButtons(Sink& out, const std::string& stem, bool right, const std::vector<std::string>& states) {
    for (const std::string& state : states) {
        SampleCanvas c = buttonPicture(24, 24, "", state);
        c.arrow(12, 12, 14, right ? 90.0 : 270.0, kWhite);
        out.texture(kScreens, stem + state + ".txr", c);
    }
}

// A tick box: the pressed states show the tick.
void tickBoxes(Sink& out, const std::string& stem) {
    for (const std::string& state : kToggle) {
        SampleCanvas c(20, 20, state == "_n" ? kGrey : kWhite);
        c.frame(kBlack);
        if (state == "_ap" || state == "_pp") c.fill(5, 5, 10, 10, kGreen);
        if (state == "_a") c.frame(1, 1, 18, 18, kBlue);
        out.texture(kScreens, stem + state + ".txr", c);
    }
}

// The in-game screens: the Esc menu and its pages (sound, wheel, save,
// load, leave), the service and the result screens, the talk screens with
// their vehicle picker.
void screens(Sink& out) {
    const struct {
        const char* stem;
        const char* label;
    } menuButtons[] = {
        {"911", "TOW TRUCK"},   {"control", "WHEEL"},       {"excanc", "CANCEL"},
        {"exitsys", "EXIT"},    {"exnsave", "DO NOT SAVE"}, {"exsave", "SAVE AND EXIT"},
        {"load", "LOAD"},       {"loadg", "LOAD GAME"},     {"main", "MAIN MENU"},
        {"mmenu", "MAIN MENU"}, {"nsave", "BACK"},          {"o_main", "MAIN MENU"},
        {"o_rest", "RESTART"},  {"ow_cont", "CONTINUE"},    {"ow_main", "MAIN MENU"},
        {"ow_rest", "RESTART"}, {"restart", "RESTART"},     {"save", "SAVE"},
        {"savg", "SAVE GAME"},  {"sound", "SOUND"},         {"start", "START"},
    };
    for (const auto& b : menuButtons) buttons(out, b.stem, 200, 36, b.label, kSessionPushStates);
    // The sound and wheel pages' OK and Cancel stand 56 pixels apart on one
    // row.
    buttons(out, "ok", 52, 36, "OK", kSessionPushStates);
    buttons(out, "canc", 52, 36, "CANCEL", kSessionPushStates);
    for (const char* stem : {"centerl", "engl", "forcel", "musl", "sensl", "skidl", "voll"})
        arrowButtons(out, stem, false, kStep);
    for (const char* stem : {"centerr", "engr", "forcer", "musr", "sensr", "skidr", "volr"})
        arrowButtons(out, stem, true, kStep);
    for (const std::string& state : kStep)
        out.texture(kScreens, "runner" + state + ".txr", buttonPicture(12, 24, "", state));
    tickBoxes(out, "check");
    tickBoxes(out, "agear");

    const struct {
        const char* name;
        const char* title;
        int width, height, titleY;
    } backs[] = {
        {"BackEscMain.txr", "MENU", 240, 830, 380},    {"BackService.txr", "SERVICE", 400, 830, 380},
        {"BackConnect.txr", "STATIONS", 400, 300, 12}, {"BackWin.txr", "YOU WIN", 400, 300, 12},
        {"BackWin1.txr", "YOU WIN", 400, 300, 12},     {"BackWin2.txr", "YOU WIN", 400, 300, 12},
        {"BackLoose1.txr", "GAME OVER", 400, 300, 12}, {"BackLoose2.txr", "GAME OVER", 400, 300, 12},
        {"BackLoose3.txr", "GAME OVER", 400, 300, 12}, {"BackLoose4.txr", "GAME OVER", 400, 300, 12},
        {"BackLoose5.txr", "GAME OVER", 400, 300, 12},
    };
    for (const auto& b : backs) out.panel(b.name, b.width, b.height, b.title, b.titleY);
    saveAndLoadPanels(out);

    // The sound and wheel pages: each slider's name above its row (the
    // rows from y 489 and 511, 70 apart, arrows from x 22) and the
    // automatic gear box's name left of its tick box at (141, 700).
    labelledPanel(out, "BackEscSnd.txr", "SOUND", 240, 830, 380,
                  {{22, 475, "EFFECTS"}, {22, 545, "MUSIC"}, {22, 615, "ENGINE"}, {22, 685, "SKIDDING"}});
    labelledPanel(
        out, "BackEscCtrl.txr", "WHEEL", 240, 830, 380,
        {{22, 497, "SENSITIVITY"}, {22, 567, "CENTRING"}, {22, 637, "FORCE"}, {22, 703, "AUTO GEARS"}});

    // The talk screens: a dialogue frame per partner (transparent inside),
    // the questions, yes and no, the answers and the two photo frames.
    const struct {
        char letter;
        const char* title;
        const char* partner;
        std::vector<const char*> questions;
        std::vector<std::pair<const char*, const char*>> answers;
    } talks[] = {
        {'p',
         "POLICE",
         "pol",
         {"PAY THE FINE", "PAY TO GO", "CLEAN RECORD", "GOODBYE"},
         {{"whats", "WHAT IS IT"}, {"cost", "IT COSTS"}}},
        {'m',
         "RACKETEER",
         "maf",
         {"PROTECTION", "PAY THE DEBT", "BUY A VEHICLE", "GOODBYE"},
         {{"hell", "GET LOST"}, {"cost", "IT COSTS"}}},
        {'o',
         "DRIVER",
         "opp",
         {"GIVE UP THE RACE", "LEAVE MY ORDER", "GOODBYE"},
         {{"probl", "WHAT IS IT"}, {"cost", "IT COSTS"}, {"noway", "NO WAY"}}},
        {'n',
         "NEIGHBOUR",
         "nei",
         {"TOW ME", "BUY A VEHICLE", "GOODBYE"},
         {{"need", "WHAT DO YOU NEED"}, {"cost", "IT COSTS"}, {"nochan", "NO CHANCE"}}},
    };
    for (const auto& t : talks) {
        const std::string prefix = std::string("F5") + t.letter;
        SampleCanvas dialogue(300, 400);
        dialogue.fill(0, 0, 300, 40, kPanel);
        for (int k = 0; k < 3; ++k) dialogue.frame(k, k, 300 - 2 * k, 400 - 2 * k, kPanelEdge);
        dialogue.centredText(12, t.title, kYellow, 3);
        out.mask(kScreens, std::string("BackF5") + t.partner + ".msk", dialogue);
        for (size_t i = 0; i < t.questions.size(); ++i)
            buttons(out, prefix + "_ask" + std::to_string(i + 1), 270, 36, t.questions[i],
                    kSessionPushStates);
        buttons(out, prefix + "_ok", 120, 36, "YES", kSessionPushStates);
        buttons(out, prefix + "_canc", 120, 36, "NO", kSessionPushStates);
        for (const auto& [name, words] : t.answers) {
            SampleCanvas answer(150, 44, kLcd);
            answer.frame(kBlack);
            answer.centredText(18, words, kBlack, 1);
            out.texture(kScreens, prefix + "_ans_" + name + ".txr", answer);
        }
        for (const char* side : {"player", t.partner}) {
            SampleCanvas frame(36, 40, kGrey);
            frame.frame(kWhite);
            out.texture(kScreens, prefix + "_" + side + ".txr", frame);
        }
    }
    SampleCanvas picker(300, 400);
    picker.fill(0, 0, 300, 40, kPanel);
    for (int k = 0; k < 3; ++k) picker.frame(k, k, 300 - 2 * k, 400 - 2 * k, kPanelEdge);
    picker.centredText(12, "VEHICLES", kYellow, 3);
    out.mask(kScreens, "BackF5tru.msk", picker);
    buttons(out, "F5tr_ok", 80, 30, "BUY", kSessionPushStates);
    buttons(out, "F5tr_canc", 80, 30, "BACK", kSessionPushStates);
    buttons(out, "F5tr_col", 100, 30, "COLOUR", kSessionPushStates);
    arrowButtons(out, "F5tr_l", false, kSessionPushStates);
    arrowButtons(out, "F5tr_r", true, kSessionPushStates);

    // The picker's vehicles in their four colours.
    const char* const models[] = {
        "Daf",       "Freightliner", "International", "Kamaz",    "Kenworth", "Mack",   "Mercedes",
        "Peterbilt", "Renault",      "Scania",        "Storm",    "Volvo",    "Zil",    "DafR",
        "Sobol",     "KamazR",       "MercedesR",     "RenaultR", "ScaniaR",  "StormR", "VolvoR",
        "ZilR",      "BmwM5",        "Patrol",        "Gazelle",  "Toyota",   "Cayman"};
    const uint16_t colours[] = {kRed, kBlue, kGreen, kYellow};
    for (const char* model : models)
        for (int colour = 0; colour < 4; ++colour)
            out.mask(kPlain, model + std::to_string(colour + 1) + ".msk",
                     vehiclePicture(120, 60, colours[colour], model));
}

// The replay panel along the screen's bottom right: its 400 by 70 mask,
// the transport buttons at the places the panel puts them (restart and
// end at the left, frame back, backwards, stop, forwards and frame on in
// the middle, slower and faster at the right), and the clock's digits
// drawn under the buttons. Without them a replay runs with nothing to stop,
// turn or step it.
void replayPanel(Sink& out) {
    SampleCanvas panel(400, 70, kPanel);
    for (int k = 0; k < 2; ++k) panel.frame(k, k, 400 - 2 * k, 70 - 2 * k, kPanelEdge);
    panel.text(200, 56, "REPLAY", kPanelEdge);
    out.mask(kPlain, "vtrpanel.msk", panel);
    const struct {
        const char* name;
        int width;
        const char* label;
        double arrow;  // degrees of its arrow head; negative: none
        bool twin;     // a second head: the frame steps and the fast winds
    } buttons[] = {
        {"off", 28, "X", -1, false}, {"res", 40, "<<", -1, false}, {"fbc", 34, "", 270, true},
        {"bck", 40, "", 270, false}, {"stp", 22, "", -1, false},   {"frw", 40, "", 90, false},
        {"ffr", 36, "", 90, true},   {"jsl", 20, "-", -1, false},  {"jsr", 20, "+", -1, false},
    };
    for (const auto& b : buttons)
        for (const std::string& state : kStep) {
            SampleCanvas c = buttonPicture(b.width, 22, b.label, state);
            if (b.arrow >= 0) {
                const int step = b.twin ? 6 : 0;
                c.arrow(b.width / 2 - step / 2, 11, 12, b.arrow, kWhite);
                if (b.twin) c.arrow(b.width / 2 + step / 2, 11, 12, b.arrow, kWhite);
            }
            if (std::string(b.name) == "stp") c.fill(7, 6, 8, 10, kWhite);
            out.texture(kPlain, std::string("vtr") + b.name + state + ".txr", c);
        }
    for (int digit = 0; digit < 10; ++digit) {
        SampleCanvas c(8, 12);
        c.text(1, 3, std::to_string(digit), kYellow);
        out.mask(kPlain, "big" + std::to_string(digit) + ".msk", c);
    }
    SampleCanvas colon(8, 12);
    colon.fill(3, 3, 2, 2, kYellow);
    colon.fill(3, 8, 2, 2, kYellow);
    out.mask(kPlain, "colon.msk", colon);
}

}  // namespace

// The heading (degrees clockwise from north) the arrow of a heading sector
// shows: the middle of the headings that select it. The map cuts the angle
// from north down to whole sectors on either side, so sector k east of
// north stands for 15k to 15k + 15 degrees, sector k west of it for 15k - 15
// to 15k; sector 0 spans north both ways, and sector 12 is due south alone.
double truckArrowDegrees(int sector) {
    if (sector == 0 || sector == 12) return sector * 15.0;
    return sector * 15.0 + (sector < 12 ? 7.5 : -7.5);
}

SessionPictureSets sessionPictures() {
    Sink out;
    roadMapMasks(out);
    backgrounds(out);
    dashboard(out);
    banner(out);
    mirrors(out);
    screens(out);
    replayPanel(out);
    return {std::move(out.m15), std::move(out.m16)};
}

}  // namespace testkit
