// The host page.
#include "game/network_pages/host_screen.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/ini.h"
#include "engine/scroll_bar.h"
#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/app/truck_settings.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/screen_factories.h"

namespace {

// Builds the host page, holds the choices made on it and passes them between the controls, the
// settings file and the session setup. The constructor reads the sliders' values from the file and
// builds the controls on them; each opening remembers those values, Cancel restores them, and
// "next" writes them out and goes on to the hosting popup. The free functions at the end reach the
// page through one shared pointer, so they also have an answer while no page exists.
constexpr int kHostSliderLength = 187;
constexpr int kSliderX = 356;
constexpr int kSliderY[3] = {306, 336, 366};
constexpr int kSliderIds[3] = {113, 114, 115};

// Points to the page built last and does not own it.
HostScreen* theHostPage = nullptr;

// Clamped before narrowing, so 70000 becomes 100 and not the 4464 a bare cast would give. Values
// from the file and from a received setup both pass through here.
int16_t sliderValue(int value) {
    return static_cast<int16_t>(std::clamp(value, 0, 100));
}

int readEffect(const char* key, int fallback) {
    return readIniInt("EFFECTS", key, fallback, kTruckIni);
}

// A picture-less group around its children (given in page coordinates):
// placed at their top-left corner so that it takes the pointer only over
// them.
std::unique_ptr<ControlContainer> wrapped(std::unique_ptr<ControlContainer> group) {
    // Starts at the far corner of the page so that any child on it lowers both values. The world
    // buttons, placed at x 324, 402 and 473 and y 202, give the corner (324, 202).
    int left = kFrontEndWidth, top = kFrontEndHeight;
    for (Control* c = group->firstChild(); c; c = c->nextSibling()) {
        left = std::min(left, c->left);
        top = std::min(top, c->top);
    }
    // The group is shrunk to an empty rectangle at that corner before it is fitted around its
    // children.
    group->left = group->right = left;
    group->top = group->bottom = top;
    group->fitToContent();
    return group;
}

}  // namespace

HostScreen::HostScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    setBackgroundPicture(findTexture("h\\backHost.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    // These must be set before the sliders are built, which are given the addresses of the three
    // members.
    traffic = sliderValue(readEffect("trafm", kDefaultTraffic));
    timeOfDay = sliderValue(readEffect("daym", kDefaultTimeOfDay));
    weather = sliderValue(readEffect("weatm", kDefaultWeather));

    panel.addChild(makePlacedButton("h\\cancel", kCommandCancel, 323, 477));
    auto choices = makeGroup(kControlTexture, "h\\backHostNext.txr");

    auto modes = makeGroup(kPanelNoPicture, nullptr);
    arcade_ = modes->addChild(makeRadioButton("h\\arcad", kHostArcade, 348, 254, false));
    // Pressed only as a starting state: activate sets both mode buttons from the arcade option.
    simulation_ = modes->addChild(makeRadioButton("h\\simul", kHostSimulation, 450, 254, true));
    choices->addChild(wrapped(std::move(modes)));

    auto worlds = makeGroup(kPanelNoPicture, nullptr);
    // The first world starts pressed, in step with worldKind starting at 0.
    worlds->addChild(makeRadioButton("h\\circ", kHostWorldFirst, 324, 202, true));
    worlds->addChild(makeRadioButton("h\\trial", kHostWorldFirst + 1, 402, 202, false));
    worlds->addChild(makeRadioButton("h\\tball", kHostWorldFirst + 2, 473, 202, false));
    choices->addChild(wrapped(std::move(worlds)));

    auto settings = makeGroup(kPanelNoPicture, nullptr);
    // The order traffic, time of day, weather is shared with setSliders, which finds each slider
    // by the same index.
    int16_t* values[3] = {&traffic, &timeOfDay, &weather};
    for (int i = 0; i < 3; ++i) {
        auto slider =
            makeMaskSlider("aleft", "aright", values[i], kSliderX, kSliderY[i], nullptr, kHostSliderLength);
        slider->id = kSliderIds[i];
        // The group takes ownership of the slider; the pointer kept here is only for moving its
        // thumb later.
        sliders_[i] = settings->addChild(std::move(slider));
    }
    settings->addChild(makePlacedButton("h\\next", kHostNext, 372, 412));
    choices->addChild(wrapped(std::move(settings)));

    placeControl(*choices, 310, 182);
    choices->fitToContent();
    panel.addChild(std::move(choices));
    theHostPage = this;
}

HostScreen::~HostScreen() {
    // A newer page may have taken the pointer over; destroying the older one must not clear it.
    if (theHostPage == this) theHostPage = nullptr;
}

GameScreen* makeHostScreen(qvView* parent, const SurfaceRect& rect) {
    return new HostScreen(parent, rect);
}

HostScreen* hostScreen() {
    return theHostPage;
}

void HostScreen::activate() {
    GameScreen::activate();
    const bool arcade = gameOptions().arcadeOption == 1;
    // The flags are written directly on both buttons, so exactly one ends up pressed whatever was
    // shown before.
    for (auto [button, checked] : {std::pair{arcade_, arcade}, std::pair{simulation_, !arcade}}) {
        if (checked)
            button->stateFlags |= kControlPressed;
        else
            button->stateFlags &= ~kControlPressed;
    }
    // Saved at every opening, so Cancel returns to the values of this visit and not to those in
    // the file.
    savedTraffic_ = traffic;
    savedTimeOfDay_ = timeOfDay;
    savedWeather_ = weather;
}

int HostScreen::filterEvent(const InputEvent& event) {
    return frontEndFilterEvent(*this, event);
}

void HostScreen::setSliders(int newTraffic, int newTimeOfDay, int newWeather) {
    traffic = sliderValue(newTraffic);
    timeOfDay = sliderValue(newTimeOfDay);
    weather = sliderValue(newWeather);
    // Read back from the members after clamping, so that a thumb never stands at a value the page
    // does not hold.
    const int16_t values[3] = {traffic, timeOfDay, weather};
    for (int i = 0; i < 3; ++i)
        if (sliders_[i]) sliders_[i]->setThumb(values[i]);
}

void HostScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandCancel:
            leavePage(*this);
            setSliders(savedTraffic_, savedTimeOfDay_, savedWeather_);
            break;
        case kHostArcade:
        case kHostSimulation:
            // Takes effect at the click, before "next" is pressed.
            gameOptions().arcadeOption = id == kHostArcade ? 1 : 0;
            break;
        case kHostWorldFirst:
        case kHostWorldFirst + 1:
        case kHostWorldFirst + 2:
            // The ids run in step with the world kinds: 151 - 150 gives 1.
            worldKind = id - kHostWorldFirst;
            break;
        case kHostNext: {
            // The file is written only on this path, so a cancelled page leaves the stored
            // settings alone.
            writeIniInt("EFFECTS", "arcad", gameOptions().arcadeOption, kTruckIni);
            writeIniInt("EFFECTS", "trafm", traffic, kTruckIni);
            writeIniInt("EFFECTS", "daym", timeOfDay, kTruckIni);
            writeIniInt("EFFECTS", "weatm", weather, kTruckIni);
            gameOptions().networkRole = kRoleHost;
            leavePage(*this, false);
            MainMenuScreen* menu = mainMenu();
            showPopup(menu ? menu->popup(kPopupHosting) : nullptr, 0);
            break;
        }
        default:
            break;
    }
}

void hostChoices(SessionSetup& setup) {
    if (const HostScreen* page = hostScreen()) {
        setup.worldKind = page->worldKind;
        setup.traffic = page->traffic;
        setup.timeOfDay = page->timeOfDay;
        setup.weather = page->weather;
        return;
    }
    // Without a page the built-in defaults are used; the settings file is not consulted.
    setup.worldKind = 0;
    setup.traffic = kDefaultTraffic;
    setup.timeOfDay = kDefaultTimeOfDay;
    setup.weather = kDefaultWeather;
}

void takeHostChoices(const SessionSetup& setup) {
    HostScreen* page = hostScreen();
    if (!page) return;
    // The setup comes from another station: a world kind outside the three
    // falls back to the first.
    page->worldKind = setup.worldKind >= 0 && setup.worldKind < kHostWorlds ? setup.worldKind : 0;
    // setSliders brings the received values into range, so a traffic of 250 arrives as 100.
    page->setSliders(setup.traffic, setup.timeOfDay, setup.weather);
}
