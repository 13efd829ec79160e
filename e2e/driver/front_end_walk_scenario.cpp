// The front-end walk: from the main menu through its pages by clicks and
// keys only (the demo button, the driver, controls, graphics and records
// pages). At each stop the shown screens are checked as a person would look
// at them: the display has the page's own size; every control and every
// text drawn lies inside the window; no control covers another control or
// a text it does not hold; and the page's task is done (a driver made, a
// key bound, a size chosen and the next adapter tried, a record started).
// "gallery=<folder>" keeps each stop's picture there with an index.html.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/stop_pictures.h"
#include "engine/control_container.h"
#include "engine/display_device.h"
#include "engine/list_box.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "game/controls_screen.h"
#include "game/driver_profile.h"
#include "game/driver_screen.h"
#include "game/esc_menu.h"
#include "game/game_app.h"
#include "game/game_options.h"
#include "game/game_screen.h"
#include "game/game_screens.h"
#include "game/graphics_screen.h"
#include "game/main_menu_screen.h"
#include "game/records_screen.h"
#include "platform/window_messages.h"
#include "render/text_trace.h"

namespace e2e {

namespace {

constexpr int kFrontWidth = 800, kFrontHeight = 600;
// Where the pointer rests at a stop: above the pages, between the buttons.
constexpr int kRestX = 400, kRestY = 30;
constexpr const char* kWalkDriver = "Walker";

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
        gallery_.save(name);
    }

    GameDriver& driver() { return driver_; }

private:
    GameDriver& driver_;
    StopGallery gallery_;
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

// Main menu, the demo button (no movie in the sample world) and each page
// with its task.
void walkFrontEnd(Walk& walk) {
    GameDriver& d = walk.driver();
    d.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    walk.stop("main menu");
    d.clickControl(mainMenu(), kMenuDemo);
    d.frames(2);
    walk.stop("main menu after demo");

    openPage(d, kMenuDriver, "main menu/driver");
    walk.stop("driver");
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
}

}  // namespace

int frontEndWalkScenario(GameDriver& driver, const ScenarioArgs& args) {
    setKeepPresentedFrame(true);
    Walk walk(driver, args);
    walkFrontEnd(walk);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
