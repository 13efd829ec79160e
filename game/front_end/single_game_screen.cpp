// The single game page.
#include "game/front_end/single_game_screen.h"

#include <cstring>

#include "engine/ini.h"
#include "engine/list_box.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "platform/fs.h"
#include "platform/storage.h"

namespace {

// Runs the page that starts a new game or loads a saved one. The constructor reads three slider
// values from the settings file and gives their addresses to the sliders, so the members follow
// what the user drags. Each activation shows the current driver's saved games and remembers the
// slider values for Cancel. A new game writes the settings back before calling the start hook,
// while a saved game has to pass a check first. Other code gets the slider values from
// singleGameSliders, whether or not the page exists.
constexpr int kSinglePreviewX = 487, kSinglePreviewY = 382;
constexpr int kSingleDateX = 490, kSingleDateY = 454;
constexpr int kSliderLength = 187;
// The saved games' list reaches to the preview at x 487.
constexpr int kGamesListWidth = 120;

// Set by the newest page and cleared when that page is destroyed; null means the settings file has
// to be asked instead.
SingleGameScreen* theSinglePage = nullptr;

// Accepts a null control and does nothing with it. The bit changed is the one the radio button
// factory sets for a checked button.
void setChecked(Control* control, bool checked) {
    if (!control) return;
    if (checked)
        control->stateFlags |= kControlPressed;
    else
        control->stateFlags &= ~kControlPressed;
}

}  // namespace

SingleGameScreen::SingleGameScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    // The fallbacks 50, 50 and 60 must agree with those in singleGameSliders, or the values would
    // depend on whether the page has been built.
    traffic = readIniShort("EFFECTS", "trafs", 50, kTruckIni);
    timeOfDay = readIniShort("EFFECTS", "days", 50, kTruckIni);
    weather = readIniShort("EFFECTS", "weats", 60, kTruckIni);
    setBackgroundPicture(findTexture("s\\backSing.txr"), nullptr);
    setCursor(makeCursor(kCursorName));

    auto all = makeGroup(kPanelNoPicture, nullptr);
    all->addChild(makePlacedButton("s\\canc", kCommandCancel, 323, 485));
    auto load = makeGroup(kControlTexture, "s\\backSingLoad.txr");
    // addChild's result is kept as a plain pointer. Moving the group into its parent later moves
    // only the ownership, not the object, so games_, arcade_ and simulation_ stay valid as long as
    // the panel keeps the groups.
    games_ = load->addChild(makeNameList(kSingleGames, 356, 378, 80, 80, kGamesListWidth));
    load->addChild(makePlacedButton("s\\load", kSingleLoad, 323, 325));
    placeControl(*load, 300, 323);
    load->fitToContent();
    all->addChild(std::move(load));

    auto fresh = makeGroup(kControlTexture, "s\\backSingNew.txr");
    fresh->addChild(makePlacedButton("s\\new", kSingleNew, 323, 125));
    arcade_ = fresh->addChild(makeRadioButton("s\\arcad", kSingleArcade, 334, 181, false));
    // Simulation is only the starting look; activate sets both buttons from the game options.
    simulation_ = fresh->addChild(makeRadioButton("s\\simul", kSingleSimulation, 444, 181, true));
    fresh->addChild(makeMaskSlider("aleft", "aright", &traffic, 350, 218, nullptr, kSliderLength));
    fresh->addChild(makeMaskSlider("aleft", "aright", &timeOfDay, 350, 248, nullptr, kSliderLength));
    fresh->addChild(makeMaskSlider("aleft", "aright", &weather, 350, 278, nullptr, kSliderLength));
    placeControl(*fresh, 300, 92);
    fresh->fitToContent();
    all->addChild(std::move(fresh));
    // The outer group is fitted last, when both inner groups have their final places and sizes.
    all->fitToContent();
    panel.addChild(std::move(all));
    theSinglePage = this;
}

SingleGameScreen::~SingleGameScreen() {
    // An older page going away must not clear the pointer to a newer one.
    if (theSinglePage == this) theSinglePage = nullptr;
}

GameScreen* makeSingleGameScreen(qvView* parent, const SurfaceRect& rect) {
    return new SingleGameScreen(parent, rect);
}

void singleGameSliders(int& trafficValue, int& weatherValue, int& timeOfDayValue) {
    // An open page wins over the file, so values dragged but not yet written count. The results
    // come as traffic, weather, time of day, while saved_ holds time of day second; all are plain
    // integers, so the compiler will not notice a swap.
    if (theSinglePage) {
        trafficValue = theSinglePage->traffic;
        weatherValue = theSinglePage->weather;
        timeOfDayValue = theSinglePage->timeOfDay;
        return;
    }
    trafficValue = readIniInt("EFFECTS", "trafs", 50, kTruckIni);
    weatherValue = readIniInt("EFFECTS", "weats", 60, kTruckIni);
    timeOfDayValue = readIniInt("EFFECTS", "days", 50, kTruckIni);
}

void SingleGameScreen::activate() {
    // Only the value 1 means arcade; anything else shows as simulation.
    const bool arcade = gameOptions().arcadeOption == 1;
    setChecked(arcade_, arcade);
    setChecked(simulation_, !arcade);
    // A profile that cannot be read shows no games (the page goes on). One
    // that is there but does not open (cut, overwritten, held by another
    // program) is reported with its path, not as missing.
    const std::string driver = currentDriverName();
    auto profile = openDriverFile(driver, kProfileRead);
    if (!profile) {
        const std::string path = profilePath(driver);
        if (platform::fileExists(path))
            warning(("Unable open file for player. " + path).c_str(), 0);
        else
            warning((driver + ".pl1 file not found").c_str(), 0);
    }
    // Without a profile the list is filled with no names, which also removes the games of the
    // driver shown before.
    fillSavedGames(*games_, profile ? savedGameNames(profile->root()) : std::vector<std::string>{});
    games_->select(0);
    // The order traffic, time of day, weather has to match the Cancel command, which reads the
    // array back by index.
    saved_[0] = traffic;
    saved_[1] = timeOfDay;
    saved_[2] = weather;
    preview_.forget();
    GameScreen::activate();
}

void SingleGameScreen::execute() {
    GameScreen::execute();
    // No preview is drawn until a saved game is selected and the cache has a picture for this
    // driver and game.
    if (!savedGameSelected(*games_)) return;
    if (!preview_.savedGame(currentDriverName(), games_->selectedText())) return;
    if (ViewSurface* s = surface()) preview_.draw(*s, kSinglePreviewX, kSinglePreviewY, kSingleDateX, kSingleDateY);
}

int SingleGameScreen::filterEvent(const InputEvent& event) {
    return frontEndFilterEvent(*this, event);
}

void SingleGameScreen::onScreenCommand(int id) {
    GameOptions& options = gameOptions();
    const FrontEndHooks& h = frontEndHooks();
    switch (id) {
        case kCommandCancel:
            leavePage(*this);
            // Traffic opened at 50 and dragged to 80 returns to 50. The saved values are read
            // after leavePage, so the page must still exist then.
            traffic = saved_[0];
            timeOfDay = saved_[1];
            weather = saved_[2];
            return;
        case kSingleNew:
            // Everything is written before the hook runs, so a starting game that reads the file
            // finds the new values. The writes happen even when no hook is set.
            writeIniInt("EFFECTS", "arcad", options.arcadeOption, kTruckIni);
            writeIniInt("EFFECTS", "cartruck", options.carTruckOption, kTruckIni);
            writeIniInt("EFFECTS", "trafs", traffic, kTruckIni);
            writeIniInt("EFFECTS", "days", timeOfDay, kTruckIni);
            writeIniInt("EFFECTS", "weats", weather, kTruckIni);
            if (h.startGame) h.startGame(nullptr, 1);
            return;
        case kSingleLoad: {
            if (!savedGameSelected(*games_)) return;
            // Cut to the longest storage name before the check, so the check and the start use the
            // same name. The string lives until the hook returns; a hook that needs the name later
            // must copy it.
            const std::string name = std::string(games_->selectedText()).substr(0, platform::kStorageNameMax);
            // A damaged game is refused here, before anything of the game
            // starts.
            if (!checkCurrentSavedGame(name)) return;
            if (h.startGame) h.startGame(name.c_str(), 1);
            return;
        }
        case kSingleArcade:
            // Takes effect in the options at once, but reaches the settings file only with the
            // next new game.
            options.arcadeOption = 1;
            return;
        case kSingleSimulation:
            options.arcadeOption = 0;
            return;
        default:
            return;
    }
}
