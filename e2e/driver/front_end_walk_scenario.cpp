// The front-end walk: from the main menu through its pages by clicks and
// keys only (the demo button, the driver, controls, graphics, records,
// multiplayer, exit and single game pages), then a new single game with
// its panels (F1 to F4, Tab, P) and its Esc menu with each of its pages,
// back to the main menu and the single game page's load. At each stop the
// shown screens are checked as a person would look at them: the display
// has the page's own size; every control and every text drawn lies inside
// the window; no control covers another control or a text it does not
// hold; and the page's task is done (a driver made, a key bound, a size
// chosen and the next adapter tried, a record started, a game saved and
// loaded from the Esc menu and from the single game page). Every text of a
// stop stands out from what is behind it by a contrast of at least 4.5:1.
// "gallery=<folder>" keeps each stop's picture there with an index.html.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/rules/town_info.h"
#include "ai/world/world_walkers.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "e2e/driver/stop_pictures.h"
#include "e2e/driver/walk_pictures.h"
#include "engine/control_container.h"
#include "engine/display_device.h"
#include "engine/list_box.h"
#include "engine/scroll_bar.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/game_options.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/driver_screen.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/graphics_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/records_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/settings_page_layout.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/status_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/wiring/game_app.h"
#include "platform/window_messages.h"
#include "render/text_trace.h"
#include "testkit/text_contrast.h"

namespace e2e {

namespace {

constexpr int kFrontWidth = 800, kFrontHeight = 600;
// Where the pointer rests at a stop: above the pages, between the buttons.
constexpr int kRestX = 400, kRestY = 30;
constexpr const char* kWalkDriver = "Walker";
// Frames a panel takes to show after its key; frames a room runs before
// its Esc menu opens.
constexpr int kPanelFrames = 3;
constexpr int kSettleRoomFrames = 10;
// The board draws itself on its first ten frames after a reset whatever the
// second; the frames the walk watches it for after those.
constexpr int kBoardSettleFrames = 12;
constexpr int kBoardFrames = 6;
// A value's name: drawn within this many rows above its control, with at
// least this many pixels.
constexpr int kLabelBand = 18, kLabelInk = 20;
// The panels' background is sampled in this corner; a value's name is
// looked for across this width.
constexpr int kPanelSampleWidth = 300, kPanelSampleHeight = 400, kPanelLabelWidth = 60;
// The order panel: its background is sampled this far in from its left
// edge; its values stand in the column at this x.
constexpr int kPanelSampleX = 8, kOrderValueColumn = 125;
// The order panel's mass ("%.1f t" in the sample world's message table).
constexpr int kOrderMassMessage = 70;
// The status page (F4): its order count's x, the cash's x, the money bar's
// rows and the width its figures take.
constexpr int kStatusOrdersX = 292, kStatusCashX = 35, kStatusBarTop = 479, kStatusBarBottom = 498;
constexpr int kStatusFigureWidth = 24;
// The map's roads: at least this many pixels of their green (0, 255, 120),
// each channel within the slack of the display's 16-bit pixels.
constexpr int kMapGreenPixels = 300;
constexpr uint32_t kMapGreenSlack = 16;
// The score table's columns (from its first row's corner) and the state
// panel's values and bars: the driver, the money bars, the load's mass and
// volume, the tyres and brakes, the engine and the body.
const std::vector<std::pair<int, int>> kScorePlaces = {{62, 488}, {152, 488}, {237, 488}, {287, 488}};
const std::vector<std::pair<int, int>> kStatePlaces = {{19, 486}, {17, 587}, {17, 628}, {96, 628},
                                                       {17, 658}, {96, 658}, {17, 688}, {96, 688}};
// The least share of a page's free pixels its background's colour covers.
constexpr double kBackgroundShare = 0.75;
// The board's units of the speed and of the engine speed.
constexpr int kSpeedUnitMessage = 93, kEngineSpeedUnitMessage = 94;
// The host's waiting popup: its line and its Cancel.
constexpr int kHostWaitingMessage = 76, kPopupCancel = 155;

// The controls page's entries and the column of their key names.
constexpr int kControlsEntryRange = 64, kKeyNameColumn = 107;
// The pager's window leaves this many pixels above and below its line.
constexpr int kPagerMargin = 2;

std::vector<TracedText> traced;
void traceText(const TracedText& text) {
    traced.push_back(text);
}

// A control as it stands on the screen, edges half open.
struct Placed {
    int left, top, right, bottom;
    int id;
    std::string screen;
};

bool overlap(const Placed& a, const Placed& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool overlapText(const Placed& c, const TracedText& t) {
    return c.left <= t.right && t.left < c.right && c.top <= t.bottom && t.top < c.bottom;
}

bool holdsText(const Placed& c, const TracedText& t) {
    return t.left >= c.left && t.right < c.right && t.top >= c.top - 2 && t.bottom < c.bottom + 2;
}

std::string describe(const Placed& c) {
    return c.screen + " control " + std::to_string(c.id) + " (" + std::to_string(c.left) + ", " +
           std::to_string(c.top) + ")-(" + std::to_string(c.right) + ", " + std::to_string(c.bottom) + ")";
}

// The leaf controls under a container whose top-left corner is at (x, y).
void collect(const ControlContainer& container, int x, int y, const std::string& screen,
             std::vector<Placed>& out) {
    for (Control* c = container.firstChild(); c; c = c->nextSibling()) {
        const int left = x + c->left, top = y + c->top;
        // A group ("MENU") holds controls; any other container (a list, a
        // slider) is one control with its parts.
        if (c->isContainer() && c->name == "MENU") {
            collect(*static_cast<ControlContainer*>(c), left, top, screen, out);
            continue;
        }
        if (c->right <= c->left || c->bottom <= c->top) continue;
        out.push_back({left, top, x + c->right, y + c->bottom, c->id, screen});
    }
}

std::string nameOf(qvView* view) {
    MainMenuScreen* menu = mainMenu();
    if (view == menu) return "main menu";
    if (menu)
        for (int p = 0; p < kFrontEndPageCount; ++p)
            if (view == menu->page(p)) return "page " + std::to_string(p);
    if (view == escMenu()) return "esc menu";
    return typeid(*view).name();
}

// The controls of every shown screen.
std::vector<Placed> shownControls(GameApp& app) {
    std::vector<Placed> out;
    for (qvObject* o = app.viewHead; o; o = o->next()) {
        auto* view = static_cast<qvView*>(o);
        if (!(view->flags & kViewShown)) continue;
        auto* screen = dynamic_cast<ScreenController*>(view);
        if (!screen) continue;
        const SurfaceRect r = screen->getSurfaceRect();
        collect(screen->panel, r.left + screen->panel.left, r.top + screen->panel.top, nameOf(view), out);
    }
    return out;
}

// A slider whose thumb lies on one of its arrows, by the screen's name and
// the slider's place: the sliders under a container at (x, y).
void touchingSliders(const ControlContainer& container, int x, int y, const std::string& screen,
                     std::vector<std::string>& out) {
    for (Control* c = container.firstChild(); c; c = c->nextSibling()) {
        const int left = x + c->left, top = y + c->top;
        if (auto* bar = dynamic_cast<ScrollBar*>(c)) {
            const Control* thumb = bar->thumb();
            for (const Control* arrow : {bar->startArrow(), bar->endArrow()}) {
                // The parts' right and bottom edges are their last pixels:
                // apart means at least one free pixel between them.
                const bool apart = thumb->right <= thumb->left || thumb->bottom <= thumb->top ||
                                   thumb->right + 1 < arrow->left || arrow->right + 1 < thumb->left ||
                                   thumb->bottom + 1 < arrow->top || arrow->bottom + 1 < thumb->top;
                if (!apart)
                    out.push_back(screen + " slider at (" + std::to_string(left) + ", " +
                                  std::to_string(top) + ") with the value " + std::to_string(bar->value()));
            }
            continue;
        }
        if (c->isContainer() && c->name == "MENU")
            touchingSliders(*static_cast<ControlContainer*>(c), left, top, screen, out);
    }
}

std::vector<std::string> touchingSliders(GameApp& app) {
    std::vector<std::string> out;
    for (qvObject* o = app.viewHead; o; o = o->next()) {
        auto* view = static_cast<qvView*>(o);
        if (!(view->flags & kViewShown)) continue;
        auto* screen = dynamic_cast<ScreenController*>(view);
        if (!screen) continue;
        const SurfaceRect r = screen->getSurfaceRect();
        touchingSliders(screen->panel, r.left + screen->panel.left, r.top + screen->panel.top, nameOf(view),
                        out);
    }
    return out;
}

// A control's place as a box of the picture.
PixelBox boxOf(const Placed& c) {
    return {c.left, c.top, c.right, c.bottom};
}

// The frame (the first group) of the active screen on the screen.
Placed activeFrame(GameApp& app) {
    auto* screen = dynamic_cast<ScreenController*>(app.activeView);
    if (!screen || !screen->panel.firstChild()) return {0, 0, 0, 0, 0, ""};
    const SurfaceRect r = screen->getSurfaceRect();
    const Control& f = *screen->panel.firstChild();
    const int x = r.left + screen->panel.left, y = r.top + screen->panel.top;
    return {x + f.left, y + f.top, x + f.right, y + f.bottom, f.id, nameOf(screen)};
}

// A popup's picture (its group) on the screen.
Placed popupArea(PopupScreen& popup) {
    const SurfaceRect r = popup.getSurfaceRect();
    const Control* group = popup.panel.firstChild();
    if (!group) return {0, 0, 0, 0, 0, "popup"};
    const int x = r.left + popup.panel.left, y = r.top + popup.panel.top;
    return {x + group->left, y + group->top, x + group->right, y + group->bottom, group->id, "the popup"};
}

// Two controls that a screen's own layout puts on one place, by design:
// the ids of both.
struct SharedPlace {
    int first, second;
};

class Walk {
public:
    Walk(GameDriver& driver, const ScenarioArgs& args) : driver_(driver), gallery_(args.text("gallery")) {}

    // One frame with the text trace on, then the checks of the stop and its
    // picture. `width` 0 takes the display's size as it is (the world's).
    void stop(const std::string& name, int width = kFrontWidth, int height = kFrontHeight,
              const std::vector<SharedPlace>& shared = {}) {
        // The pointer rests where no control is, so that no tool tip (a
        // text over its control by design) stands in the picture.
        driver_.mouseMove(kRestX, kRestY);
        driver_.frames(1);
        traced.clear();
        setTextTraceSink(traceText);
        driver_.frames(1);
        setTextTraceSink(nullptr);
        const GameState s = driver_.state();
        if (width > 0)
            driver_.check(s.displayWidth == width && s.displayHeight == height,
                          name + ": the display is " + std::to_string(s.displayWidth) + " x " +
                              std::to_string(s.displayHeight) + ", not the page's " + std::to_string(width) +
                              " x " + std::to_string(height));
        const int w = s.displayWidth, h = s.displayHeight;
        const std::vector<Placed> controls = shownControls(driver_.app());
        for (const Placed& c : controls)
            driver_.check(c.left >= 0 && c.top >= 0 && c.right <= w && c.bottom <= h,
                          name + ": " + describe(c) + " lies outside the window");
        for (const TracedText& t : traced)
            driver_.check(t.left >= 0 && t.top >= 0 && t.right < w && t.bottom < h,
                          name + ": the text \"" + t.text + "\" lies outside the window");
        auto sharedPlace = [&](int a, int b) {
            return std::any_of(shared.begin(), shared.end(), [&](const SharedPlace& p) {
                return (p.first == a && p.second == b) || (p.first == b && p.second == a);
            });
        };
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (overlap(controls[i], controls[j]) && !sharedPlace(controls[i].id, controls[j].id))
                    driver_.fail(name + ": " + describe(controls[i]) + " covers " + describe(controls[j]));
        for (const TracedText& t : traced)
            for (const Placed& c : controls)
                if (overlapText(c, t) && !holdsText(c, t))
                    driver_.fail(name + ": " + describe(c) + " covers the text \"" + t.text + "\"");
        // A slider's marker stands clear of its arrows, at either end too.
        for (const std::string& slider : touchingSliders(driver_.app()))
            driver_.fail(name + ": the marker of the " + slider + " touches an arrow");
        gallery_.save(name);
        checkContrast(name);
    }

    // Every text of the stop stands out from what is behind it: its pixels
    // in the picture against their own neighbours reach a readable contrast.
    // A text a later drawing covered has no pixels and is not judged. The
    // walk goes on and names every faint text at its end.
    void checkContrast(const std::string& name) {
        const Picture picture = readPicture();
        if (picture.empty()) return;
        testkit::Picture shown;
        shown.width = picture.width;
        shown.height = picture.height;
        shown.pixels = picture.pixels;
        for (const TracedText& t : traced) {
            if (!t.coloured) continue;
            const testkit::TextContrast c =
                testkit::textContrast(shown, {t.left, t.top, t.right, t.bottom}, t.rgb);
            if (c.textPixels == 0 || c.ratio >= testkit::kReadableContrast) continue;
            char text[160];
            std::snprintf(text, sizeof text, "%.2f:1 (its colour %06X on %06X)", c.ratio, t.rgb,
                          c.background);
            unreadable_.push_back(name + ": the text \"" + t.text +
                                  "\" stands out from its background by only " + text);
        }
    }

    // The texts of the whole walk too faint to read, all named at once.
    void checkAllReadable() {
        std::string all;
        for (const std::string& u : unreadable_) all += "\n  " + u;
        driver_.check(unreadable_.empty(),
                      std::to_string(unreadable_.size()) + " texts are hard to read:" + all);
    }

    // The last stop's picture; a stop without one fails the walk.
    Picture stopPicture(const std::string& name) {
        Picture picture = readPicture();
        if (picture.empty()) driver_.fail(name + ": no picture of the screen");
        return picture;
    }

    // The frames, of `frames` in a row, that drew the text.
    int framesDrawing(const std::string& text, int frames) {
        int drawing = 0;
        for (int i = 0; i < frames; ++i) {
            traced.clear();
            setTextTraceSink(traceText);
            driver_.frames(1);
            setTextTraceSink(nullptr);
            if (drew(text)) ++drawing;
        }
        return drawing;
    }

    // A page over the paused game draws its background: the last stop's
    // picture shows it behind the page's controls, not the scene.
    void checkBackground(const std::string& name) {
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const Placed frame = activeFrame(driver_.app());
        std::vector<PixelBox> covered;
        for (const Placed& c : shownControls(driver_.app())) covered.push_back(boxOf(c));
        const double share = backgroundShare(picture, boxOf(frame), covered);
        driver_.check(frame.right > frame.left && share >= kBackgroundShare,
                      name + ": the page's frame " + describe(frame) + " shows its background on " +
                          std::to_string(static_cast<int>(share * 100)) + " % of its free pixels");
    }

    // The last stop's picture shows something between two arrows of a row
    // (controls `first` and `second`): at least a quarter of the band
    // between them differs from the colour most of the screen shows.
    void checkBetween(const std::string& name, int first, int second) {
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const std::vector<Placed> controls = shownControls(driver_.app());
        auto find = [&](int id) {
            return std::find_if(controls.begin(), controls.end(),
                                [&](const Placed& c) { return c.id == id; });
        };
        const auto a = find(first), b = find(second);
        if (a == controls.end() || b == controls.end()) {
            driver_.fail(name + ": no arrows " + std::to_string(first) + " and " + std::to_string(second));
            return;
        }
        const Placed& left = a->left < b->left ? *a : *b;
        const Placed& right = a->left < b->left ? *b : *a;
        const PixelBox band{left.right + 1, left.top, right.left, left.bottom};
        const int area = (band.right - band.left) * (band.bottom - band.top);
        const uint32_t background = commonColour(picture, {0, 0, picture.width, picture.height});
        const int ink = inkPixels(picture, band, background);
        driver_.check(area > 0 && ink * 4 >= area, name + ": between " + describe(left) + " and " +
                                                       describe(right) + " only " + std::to_string(ink) +
                                                       " of " + std::to_string(area) + " pixels are drawn");
    }

    // A popup's message is in the picture of the last stop: its line was
    // drawn inside the popup, and the line's box holds pixels of another
    // colour than the popup's background.
    void checkMessage(const std::string& name, const std::string& message, const Placed& popup) {
        const auto line = std::find_if(traced.begin(), traced.end(),
                                       [&](const TracedText& t) { return t.text == message; });
        if (message.empty() || line == traced.end()) {
            driver_.fail(name + ": the message \"" + message + "\" was not drawn");
            return;
        }
        driver_.check(line->left >= popup.left && line->right < popup.right && line->top >= popup.top &&
                          line->bottom < popup.bottom,
                      name + ": the message \"" + message + "\" lies outside " + describe(popup));
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const uint32_t background = commonColour(picture, boxOf(popup));
        const int ink =
            inkPixels(picture, {line->left, line->top, line->right + 1, line->bottom + 1}, background);
        driver_.check(ink >= static_cast<int>(message.size()), name + ": the message \"" + message +
                                                                   "\" shows " + std::to_string(ink) +
                                                                   " pixels of text in the picture");
    }

    // Each value of the last stop has its name beside it in the picture:
    // pixels of another colour than the page's background in the band
    // above the control (`above`) or left of it (`left`), or above a value
    // the screen draws at a place from its frame's corner (`framePlaces`).
    void checkLabels(const std::string& name, const std::vector<int>& above, const std::vector<int>& left,
                     const std::vector<std::pair<int, int>>& framePlaces = {}) {
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const Placed frame = activeFrame(driver_.app());
        const uint32_t background = commonColour(picture, boxOf(frame));
        auto ink = [&](int left, int top, int right, int bottom) {
            return inkPixels(picture, {left, top, right, bottom}, background);
        };
        const std::vector<Placed> controls = shownControls(driver_.app());
        auto find = [&](int id) {
            return std::find_if(controls.begin(), controls.end(),
                                [id](const Placed& c) { return c.id == id; });
        };
        for (const auto& [px, py] : framePlaces)
            driver_.check(ink(frame.left + px, frame.top + py - kLabelBand,
                              frame.left + px + kPanelLabelWidth, frame.top + py) >= kLabelInk,
                          name + ": the value at (" + std::to_string(frame.left + px) + ", " +
                              std::to_string(frame.top + py) + ") has no name above it");
        for (int id : above) {
            const auto c = find(id);
            if (c == controls.end()) {
                driver_.fail(name + ": no control " + std::to_string(id));
                continue;
            }
            driver_.check(ink(c->left, c->top - kLabelBand, c->right, c->top - 1) >= kLabelInk,
                          name + ": " + describe(*c) + " has no name above it");
        }
        for (int id : left) {
            const auto c = find(id);
            if (c == controls.end()) {
                driver_.fail(name + ": no control " + std::to_string(id));
                continue;
            }
            driver_.check(ink(frame.left + 4, c->top, c->left - 1, c->bottom) >= kLabelInk,
                          name + ": " + describe(*c) + " has no name left of it");
        }
    }

    // The values of a panel the game draws (F2, F3) have their names above
    // them in the picture: `places` are the values' top-left corners from
    // the panels' origin.
    // On the controls page each key's name stands on its action's line: the
    // middle of its letters is the middle of the action's name beside it.
    void checkKeyNamesOnTheirLines(const std::string& name) {
        int checked = 0;
        for (const Placed& c : shownControls(driver_.app())) {
            if (c.id < kControlsEntryFirst || c.id >= kControlsEntryFirst + kControlsEntryRange) continue;
            const TracedText* caption = nullptr;
            const TracedText* key = nullptr;
            for (const TracedText& t : traced) {
                if (!holdsText(c, t)) continue;
                if (t.left < c.left + kKeyNameColumn - 1)
                    caption = &t;
                else if (!key)
                    key = &t;
            }
            if (!caption || !key) continue;
            ++checked;
            const int captionMiddle = caption->top + caption->bottom, keyMiddle = key->top + key->bottom;
            driver_.check(std::abs(captionMiddle - keyMiddle) <= 2,
                          name + ": the key \"" + key->text + "\" stands off the line of \"" + caption->text +
                              "\" (" + std::to_string(key->top) + " against " + std::to_string(caption->top) +
                              ")");
        }
        driver_.check(checked > 0, name + ": no key name was seen beside its action");
    }

    // The pager's line, when it shows one, stands inside its window of the
    // pager's picture: the colour just above and just below the line's
    // letters is the colour under them, not the pager's case.
    void checkPagerLine(const std::string& name) {
        const Pager* pager = currentPager();
        const std::string line = pager ? pager->displayLine() : "";
        if (line.empty()) return;
        const auto t = std::find_if(traced.begin(), traced.end(), [&](const TracedText& text) {
            return line.find(text.text) != std::string::npos && !text.text.empty();
        });
        driver_.check(t != traced.end(), name + ": the pager's line \"" + line + "\" is not drawn");
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const uint32_t under = commonColour(picture, {t->left, t->top, t->right + 1, t->bottom + 1});
        const uint32_t above = commonColour(picture, {t->left, t->top - kPagerMargin, t->right + 1, t->top});
        const uint32_t below =
            commonColour(picture, {t->left, t->bottom + 1, t->right + 1, t->bottom + 1 + kPagerMargin});
        driver_.check(above == under && below == under,
                      name + ": the pager's line \"" + t->text + "\" runs over the edge of its window");
    }

    void checkPanelLabels(const std::string& name, const std::vector<std::pair<int, int>>& places) {
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const PanelOrigin origin = panelOrigin();
        // The panel's background colour: the most frequent one of its
        // left part.
        const uint32_t background = commonColour(picture, {0, 0, kPanelSampleWidth, kPanelSampleHeight});
        for (const auto& [px, py] : places) {
            const int left = origin.x + px, top = origin.y + py;
            const int ink =
                inkPixels(picture, {left, top - kLabelBand, left + kPanelLabelWidth, top}, background);
            driver_.check(ink >= kLabelInk, name + ": the value at (" + std::to_string(left) + ", " +
                                                std::to_string(top) + ") has no name above it");
        }
    }

    // Each line the loading point's order panel shows in its column of
    // values (`column` from the panels' origin) has its name left of it in
    // the picture.
    void checkOrderLabels(const std::string& name, int column) {
        const Picture picture = stopPicture(name);
        if (picture.empty()) return;
        const PanelOrigin origin = panelOrigin();
        const int x = origin.x + column;
        const uint32_t background = picture.at(origin.x + kPanelSampleX, picture.height / 2);
        int values = 0;
        for (const TracedText& t : traced) {
            if (t.left != x) continue;
            ++values;
            const int ink =
                inkPixels(picture, {origin.x + kPanelSampleX, t.top, x - 4, t.bottom + 1}, background);
            driver_.check(ink >= kLabelInk / 2,
                          name + ": the order's value \"" + t.text + "\" has no name left of it");
        }
        driver_.check(values > 0, name + ": the order panel shows no values");
    }

    GameDriver& driver() { return driver_; }
    // Whether the last stop's frame drew the text.
    bool drew(const std::string& text) const {
        return std::any_of(traced.begin(), traced.end(), [&](const TracedText& t) { return t.text == text; });
    }

private:
    GameDriver& driver_;
    StopGallery gallery_;
    std::vector<std::string> unreadable_;
};

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

GameScreen* page(int which) {
    return mainMenu() ? mainMenu()->page(which) : nullptr;
}

void openPage(GameDriver& driver, int button, const std::string& screen) {
    driver.clickControl(mainMenu(), button);
    waitScreen(driver, screen);
}

void backToMenu(GameDriver& driver, int page, int cancelId) {
    driver.clickControl(::e2e::page(page), cancelId);
    driver.waitFor(
        "the main menu",
        [](const GameState& s) { return s.screen == "main menu" || s.screen == "main menu/page"; },
        kScreenFrames);
}

// Main menu, the demo button (its movie ended by a key) and each page
// with its task.
void walkFrontEnd(Walk& walk) {
    GameDriver& d = walk.driver();
    d.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    walk.stop("main menu");
    // The demo plays; a key ends it.
    d.clickControl(mainMenu(), kMenuDemo);
    d.waitFor(
        "the demo", [](const GameState& s) { return s.screen == "demo"; }, kScreenFrames);
    d.press(platform::kVkEscape);
    d.waitFor(
        "the main menu after the demo", [](const GameState& s) { return s.screen == "main menu"; },
        kMenuFrames);
    walk.stop("main menu after demo");

    openPage(d, kMenuDriver, "main menu/driver");
    walk.stop("driver");
    // The logo and the photo stand between the arrows that turn them over.
    walk.checkBetween("driver", kDriverPreviousLogo, kDriverNextLogo);
    walk.checkBetween("driver", kDriverPreviousPhoto, kDriverNextPhoto);
    auto* driverPage = static_cast<DriverScreen*>(page(kPageDriver));
    d.clickControl(driverPage, kDriverName);
    // The shown name gives way to the first typed character.
    d.text(kWalkDriver);
    d.frames(1);
    d.check(std::string(driverPage->nameBuffer) == kWalkDriver,
            "the driver's name field holds \"" + std::string(driverPage->nameBuffer) + "\"");
    d.press(platform::kVkReturn);
    d.frames(2);
    d.check(currentDriverName() == kWalkDriver,
            "the driver page made \"" + currentDriverName() + "\", not \"" + std::string(kWalkDriver) + "\"");

    openPage(d, kMenuControls, "main menu/controls");
    walk.stop("controls");
    walk.checkKeyNamesOnTheirLines("controls");
    auto* controls = static_cast<ControlsScreen*>(page(kPageControls));
    d.clickControl(controls, kControlsEntryFirst + 43);
    d.press('J');
    d.check(controls->primaryCode[43] == 'J', "the controls page did not bind J to the pager");
    walk.stop("controls, a key bound");
    backToMenu(d, kPageControls, kCommandCancel);

    openPage(d, kMenuGraphics, "main menu/graphics");
    walk.stop("graphics");
    d.clickControl(page(kPageGraphics), kGraphicsSizeFirst + 1);
    d.check((displayChoice().videoCode & 0xF0) == 0x20, "the graphics page did not choose 800 x 600");
    auto* graphics = static_cast<GraphicsScreen*>(page(kPageGraphics));
    if (graphics->adapterIndex < graphics->maxAdapterIndex) {
        d.clickControl(graphics, kGraphicsNextAdapter);
        d.frames(2);
    }
    walk.stop("graphics after the next adapter");
    d.check(graphics->isOpen(), "the graphics page closed on the next adapter");

    openPage(d, kMenuRecords, "main menu/records");
    walk.stop("records");
    d.clickControl(page(kPageRecords), kRecordsRecordOn);
    d.check(gameOptions().recordingMode == kRecordRecording, "the records page did not start a record");
    // The record is not wanted for the game the walk plays next.
    d.clickControl(page(kPageRecords), kRecordsRecordOn);
    d.check(gameOptions().recordingMode == kRecordNone, "the records page did not stop the record");

    openPage(d, kMenuMultiplayer, "main menu/multiplayer");
    // The page's layout puts the providers list's lower edge (70 high from
    // y 350, with its arrows) five pixels into the row of Host and Join at
    // y 428.
    walk.stop("multiplayer", kFrontWidth, kFrontHeight,
              {{kMultiplayerProviders, kMultiplayerHost}, {kMultiplayerProviders, kMultiplayerJoin}});
    // Host, its page's Next and the popup that waits for the guests: its
    // message is in the picture; Cancel closes the session again.
    d.clickControl(page(kPageMultiplayer), kMultiplayerHost);
    d.waitFor(
        "the host page", [](const GameState&) { return page(kPageHost) && page(kPageHost)->isOpen(); },
        kScreenFrames);
    walk.stop("host");
    PopupScreen* hosting = mainMenu()->popup(kPopupHosting);
    // Any free port: another program on this machine may hold the usual one.
    setHostingPort(0);
    d.clickControl(page(kPageHost), kHostNext);
    d.waitFor(
        "the host's waiting popup",
        [hosting](const GameState& s) { return hosting->isOpen() && s.hostPort > 0; }, kScreenFrames);
    d.frames(2);
    walk.stop("host waiting for guests");
    const char* waiting = messageText(kHostWaitingMessage);
    walk.checkMessage("host waiting for guests", waiting ? waiting : "", popupArea(*hosting));
    d.clickControl(hosting, kPopupCancel);
    d.waitFor(
        "the main menu",
        [hosting](const GameState& s) {
            return !hosting->isOpen() && s.screen == "main menu" && s.hostPort == 0;
        },
        kScreenFrames);

    openPage(d, kMenuExit, "main menu/exit");
    walk.stop("exit");
    backToMenu(d, kPageExit, kExitCancel);

    openPage(d, kMenuSingle, "main menu/single");
    walk.stop("single game, no saved games");
    auto* single = static_cast<SingleGameScreen*>(page(kPageSingleGame));
    const char* none = messageText(kNoSavedGamesMessage);
    d.check(none && single->games()->count() == 1 && std::string(single->games()->selectedText()) == none,
            "the single game page's empty list does not say so");
    d.check(walk.drew(none), "the single game page does not show \"" + std::string(none ? none : "") + "\"");
}

void openEscMenu(GameDriver& d) {
    d.press(platform::kVkEscape);
    waitScreen(d, "esc menu");
}

GameState waitTruck(GameDriver& d, const std::string& what) {
    d.waitFor(
        what, [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    return d.waitFor(
        "the truck in " + what, [](const GameState& s) { return s.inWorld && s.hasTruck && s.hasPlayer; },
        kTruckFrames);
}

// The room runs its first frames before Esc opens the menu.
void settle(GameDriver& d) {
    d.waitFor(
        "the room's first frames", [](const GameState& s) { return s.roomFrames >= kSettleRoomFrames; },
        kSettleRoomFrames);
}

// A settings page of the Esc menu: opened by its button, seen whole with
// its values' names beside them (`above`, `left` as Walk::checkLabels),
// and closed with OK back into the world.
void walkEscSettingsPage(GameDriver& d, Walk& walk, int escButton, int screen, const std::string& name,
                         const std::vector<int>& above, const std::vector<int>& left) {
    settle(d);
    openEscMenu(d);
    d.clickControl(escMenu(), escButton);
    waitScreen(d, name);
    walk.stop(name, 0);
    walk.checkBackground(name);
    walk.checkLabels(name, above, left);
    d.clickControl(inGameScreen(screen), kSettingsOk);
    waitScreen(d, "world");
}

// The default view while driving: the dashboard board along the top edge
// shows the speed and the engine speed with their units on every frame, not
// only on the frames its values are refreshed.
void walkDriving(Walk& walk) {
    GameDriver& d = walk.driver();
    d.frames(kBoardSettleFrames);
    walk.stop("driving", 0);
    walk.checkOrderLabels("driving", kOrderValueColumn);
    // The load on offer weighs what a lorry carries, not a few kilograms
    // shown as "0.0 T".
    const std::string noMass = formatGameMessage(kOrderMassMessage, {0.0});
    d.check(!walk.drew(noMass), "the order panel's load weighs \"" + noMass + "\"");
    // The loading point's banner (re-sent on every frame the truck stands
    // in the zone, cleared once drawn), a popup at the foot of the screen.
    const GameState s = d.state();
    MessageBanner* banner = currentBanner();
    d.check(banner != nullptr, "no banner in the game");
    if (banner) {
        const MessageBanner::Area a = banner->textArea(s.displayWidth, s.displayHeight);
        walk.checkMessage("driving", banner->text(), {a.left, a.top, a.right, a.bottom, 0, "the banner"});
    }
    for (int unit : {kSpeedUnitMessage, kEngineSpeedUnitMessage}) {
        const char* text = messageText(unit);
        const std::string shown = text ? text : "";
        const int drawing = walk.framesDrawing(shown, kBoardFrames);
        d.check(!shown.empty() && drawing == kBoardFrames, "the board drew \"" + shown + "\" on " +
                                                               std::to_string(drawing) + " of " +
                                                               std::to_string(kBoardFrames) + " frames");
    }
}

// The whole road map: every town of the sample world by its name (none of
// them deals in fuel, which would make it a petrol station drawn without
// one), among them the start town and the loads' destinations, and its
// roads in the map's green, not in a palette entry that the green's pixel
// value happens to index.
void checkRoadMap(Walk& walk, const std::string& name) {
    GameDriver& d = walk.driver();
    int towns = 0;
    for (TownId t = firstTownId(); !t.isNone(); t = nextTownId(t), ++towns) {
        const char* town = getTownName(t);
        d.check(town && walk.drew(town),
                name + ": the map does not name the town \"" + std::string(town ? town : "(none)") + "\"");
    }
    d.check(towns >= 3, name + ": the map's world has " + std::to_string(towns) + " towns");
    const Picture picture = walk.stopPicture(name);
    int green = 0;
    for (uint32_t p : picture.pixels) {
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        green += r < kMapGreenSlack && g > 0xFF - kMapGreenSlack && b > 120 - kMapGreenSlack &&
                 b < 120 + kMapGreenSlack;
    }
    d.check(green >= kMapGreenPixels,
            name + ": " + std::to_string(green) + " pixels of the map's green road colour");
}

// F4's figures: the order count stands inside the panel, and the cash can
// be read on its bar (its text differs from the bar's colour).
void checkStatusFigures(Walk& walk, const std::string& name) {
    GameDriver& d = walk.driver();
    const Picture picture = walk.stopPicture(name);
    if (picture.empty()) return;
    const Placed frame = activeFrame(d.app());
    d.check(frame.right >= frame.left + kStatusOrdersX + kStatusFigureWidth,
            name + ": the order count at x " + std::to_string(frame.left + kStatusOrdersX) +
                " lies outside the panel, which ends at x " + std::to_string(frame.right));
    const PixelBox cash{frame.left + kStatusCashX, frame.top + kStatusBarTop + 1,
                        frame.left + kStatusCashX + kStatusFigureWidth, frame.top + kStatusBarBottom};
    const int ink = inkPixels(picture, cash, commonColour(picture, cash));
    d.check(ink >= kLabelInk,
            name + ": the cash on its bar shows " + std::to_string(ink) + " pixels of text");
}

// The in-game keys' panels, each a stop, each closed again on its key.
void walkPanels(Walk& walk) {
    GameDriver& d = walk.driver();
    struct Key {
        uint32_t key;
        const char* name;
    };
    const Key keys[] = {{platform::kVkF1, "F1 help"},
                        {platform::kVkF1 + 1, "F2 score"},
                        {platform::kVkF1 + 2, "F3 state"},
                        {platform::kVkTab, "Tab map"},
                        {'P', "P pager"}};
    for (const Key& k : keys) {
        d.press(k.key);
        d.frames(kPanelFrames);
        walk.stop(k.name, 0);
        if (k.key == platform::kVkF1 + 1) walk.checkPanelLabels(k.name, kScorePlaces);
        if (k.key == platform::kVkF1 + 2) walk.checkPanelLabels(k.name, kStatePlaces);
        if (k.key == platform::kVkTab) checkRoadMap(walk, k.name);
        if (k.key == 'P') walk.checkPagerLine(k.name);
        d.press(k.key);
        d.frames(kPanelFrames);
    }
    d.press(platform::kVkF1 + 3);
    waitScreen(d, "status");
    walk.stop("F4 truck", 0);
    // The money bar's cash and capital figures, the order count and the
    // staff list.
    walk.checkLabels("F4 truck", {kStatusList}, {}, {{32, 479}, {208, 479}, {kStatusOrdersX, 479}});
    checkStatusFigures(walk, "F4 truck");
    d.press(platform::kVkF1 + 3);
    waitScreen(d, "world");
}

// The Esc menu and each of its pages; a game saved and loaded through them.
void walkEscMenu(Walk& walk) {
    GameDriver& d = walk.driver();
    settle(d);
    openEscMenu(d);
    walk.stop("esc menu", 0);
    walk.checkBackground("esc menu");

    d.clickControl(escMenu(), kEscSave);
    waitScreen(d, "save");
    auto* save = static_cast<SaveScreen*>(inGameScreen(kScreenSave));
    walk.stop("save", 0);
    walk.checkBackground("save");
    d.clickControl(save, kSaveButton);
    waitScreen(d, "world");
    const std::string saved = save->name;
    d.check(!saved.empty() && !currentSavedGames().empty(), "the save page saved no game");

    settle(d);
    openEscMenu(d);
    d.clickControl(escMenu(), kEscLoad);
    waitScreen(d, "load");
    auto* load = static_cast<LoadScreen*>(inGameScreen(kScreenLoad));
    walk.stop("load", 0);
    walk.checkBackground("load");
    d.check(
        std::string(load->list()->selectedText()) == saved,
        "the load page lists \"" + std::string(load->list()->selectedText()) + "\", not \"" + saved + "\"");
    d.check(walk.drew(saved), "the load page does not show the saved game \"" + saved + "\"");
    d.check(load->list()->count() == 1,
            "the load page lists " + std::to_string(load->list()->count()) + " games after one save");
    const int frames = d.state().roomFrames;
    d.clickControl(load, kLoadButton);
    d.waitFor(
        "the room's restart", [frames](const GameState& s) { return s.roomFrames < frames; }, kWorldFrames);
    waitTruck(d, "the game loaded from the Esc menu");

    walkEscSettingsPage(d, walk, kEscSound, kScreenSound, "sound",
                        {kSoundEffectsVolume, kSoundMusicVolume, kSoundEngineVolume, kSoundSkidVolume}, {});
    walkEscSettingsPage(d, walk, kEscControls, kScreenWheel, "wheel",
                        {kWheelSensitivity, kWheelCentring, kWheelForce}, {kWheelAutoGearOn});

    settle(d);
    openEscMenu(d);
    d.clickControl(escMenu(), kEscMainMenu);
    waitScreen(d, "exit save");
    walk.stop("leave for the main menu", 0);
    walk.checkBackground("leave for the main menu");
    d.clickControl(inGameScreen(kScreenExitSave), kExitNoSave);
    d.waitFor(
        "the main menu",
        [](const GameState& s) { return s.screen == "main menu" || s.screen == "main menu/page"; },
        kMenuFrames);
    walk.stop("main menu after the game");
}

}  // namespace

int frontEndWalkScenario(GameDriver& driver, const ScenarioArgs& args) {
    setKeepPresentedFrame(true);
    Walk walk(driver, args);
    walkFrontEnd(walk);
    // The single game page's New: the game's panels and its Esc menu.
    driver.clickControl(page(kPageSingleGame), kSingleNew);
    waitTruck(driver, "the new game");
    walkDriving(walk);
    walkPanels(walk);
    walkEscMenu(walk);
    // The single game page's Load of the game saved on the way.
    openPage(driver, kMenuSingle, "main menu/single");
    auto* single = static_cast<SingleGameScreen*>(page(kPageSingleGame));
    walk.stop("single game, a saved game");
    driver.check(savedGameSelected(*single->games()), "the single game page lists no saved game");
    driver.clickControl(single, kSingleLoad);
    waitTruck(driver, "the game loaded from the single game page");
    walk.checkAllReadable();
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
