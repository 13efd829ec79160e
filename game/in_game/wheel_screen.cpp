// The wheel page of the Esc menu.
#include "game/in_game/wheel_screen.h"

#include "engine/button.h"
#include "engine/scroll_bar.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/still_picture.h"
#include "game/front_end/screen_factories.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/settings_page_layout.h"
#include "game/world/game_world.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// Builds the wheel page, keeps its values for the session and carries the gearbox and cab motion
// to the truck and the viewer. The constructor reads the settings into `values`, gives the sliders
// the addresses of its fields, and later button presses arrive through onScreenCommand. Opening
// the page copies `values` to `saved`; OK keeps the edits, Cancel and Escape put the copy back,
// and both ways end in applyToTruck. The free functions at the end reach the page through
// theWheelScreen and have fixed answers for when there is none.
WheelScreenSteps theWheelSteps;
WheelScreen* theWheelScreen = nullptr;

constexpr int kAutoGearX = 141, kAutoGearY = 700;

// ---- the game's own answers: the viewer's truck and options

void viewerTruckAutoGear(int on) {
    // The viewer, its vehicle and the vehicle's model can each be absent; the switch is then
    // dropped and the choice lives on only in the page's values.
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    if (_Car_V* model = vehicle ? vehicle->physicalModel() : nullptr) model->setAutoGear(on);
}

// Hands out the address of the viewer's own options, so the callers change them in place and must
// test for null first.
int* viewerOwnOptions() {
    return theViewer ? &theViewer->options : nullptr;
}

// ---- the steps where installed

void setAutoGear(int on) {
    (theWheelSteps.setAutoGear ? theWheelSteps.setAutoGear : viewerTruckAutoGear)(on);
}

int* viewerOptions() {
    return (theWheelSteps.viewerOptions ? theWheelSteps.viewerOptions : viewerOwnOptions)();
}

}  // namespace

const WheelScreenSteps& installedWheelScreenSteps() {
    return theWheelSteps;
}

void installWheelScreenSteps(const WheelScreenSteps& steps) {
    theWheelSteps = steps;
}

void installWheelScreenAnswers() {
    fillEmptyHook(&WheelScreenSteps::setAutoGear, theWheelSteps, viewerTruckAutoGear);
    fillEmptyHook(&WheelScreenSteps::viewerOptions, theWheelSteps, viewerOwnOptions);
}

WheelScreen::WheelScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    theWheelScreen = this;
    values.sensitivity = static_cast<int16_t>(settingsPercent("sens", kWheelDefault));
    values.centring = static_cast<int16_t>(settingsPercent("power", kWheelDefault));
    values.force = static_cast<int16_t>(settingsPercent("force", kWheelDefault));
    values.autoGear = settingsSwitch("autgb", true) ? 1 : 0;
    values.cabMotion = settingsSwitch("mhor", true) ? 1 : 0;
    saved = values;
    setCursor(newMenuCursor());

    SettingsPageLayout page("BackEscCtrl.txr");
    auto toggle = makeToggleButton("agear", kWheelAutoGearOn, values.autoGear != 0);
    placeControl(*toggle, kAutoGearX, kAutoGearY);
    // Ownership leaves with the button, so autoGear_ is only a borrowed pointer, kept to set the
    // pressed flag at each opening.
    autoGear_ = static_cast<CheckBox*>(page.add(std::move(toggle)));
    page.addSlider(makeTextureSlider("sensl", "sensr", &values.sensitivity, nullptr, kSettingsSliderLength),
                   kWheelSensitivity);
    page.addSlider(makeTextureSlider("centerl", "centerr", &values.centring, nullptr, kSettingsSliderLength),
                   kWheelCentring);
    page.addSlider(makeTextureSlider("forcel", "forcer", &values.force, nullptr, kSettingsSliderLength),
                   kWheelForce);
    page.finish(panel, kWheelSliderColumnY);
}

WheelScreen::~WheelScreen() {
    // Cleared only if it still names this page: when a newer page was built before this one goes,
    // the newer one stays reachable.
    if (theWheelScreen == this) theWheelScreen = nullptr;
    writeSettingsPercent("sens", values.sensitivity);
    writeSettingsPercent("power", values.centring);
    writeSettingsSwitch("autgb", values.autoGear != 0);
}

void WheelScreen::openReturningTo(qvView* returnTo) {
    returnTo_ = returnTo;
    open();
    // Cancel restores the values but not the button, so the pressed flag is set again here;
    // otherwise the button could show an abandoned choice.
    if (values.autoGear)
        autoGear_->stateFlags |= kControlPressed;
    else
        autoGear_->stateFlags &= ~kControlPressed;
    // Taken at every opening, so Cancel returns to the last accepted values. A sensitivity moved
    // from 50 to 70 with OK, then from 70 to 90 with Cancel, ends at 70.
    saved = values;
}

void WheelScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
}

void WheelScreen::applyToTruck() {
    setAutoGear(values.autoGear ? 1 : 0);
    if (int* options = viewerOptions()) {
        *options &= ~kViewerFollowCab;
        // The bit was cleared just before, so it ends up equal to the switch and the other bits
        // survive: 0x103 with the cab motion off becomes 0x003.
        if (values.cabMotion) *options |= kViewerFollowCab;
    }
}

void WheelScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandCancel:
        case kCommandEscape:
            // The restore must come before applyToTruck, which reads `values`, or the abandoned
            // edits would reach the truck.
            values = saved;
            close();
            showEscMenu();
            applyToTruck();
            return;
        case kWheelAutoGearOn:
            values.autoGear = 1;
            return;
        case kWheelAutoGearOff:
            values.autoGear = 0;
            return;
        case kSettingsOk:
            close();
            returnToGame(returnTo_);
            applyToTruck();
            return;
        default:
            return;
    }
}

GameScreen* makeWheelScreen(qvView* parent, const SurfaceRect& rect, int) {
    return new WheelScreen(parent, rect);
}

WheelScreen* wheelScreen() {
    return theWheelScreen;
}

void openWheelScreen() {
    if (theWheelScreen) theWheelScreen->openReturningTo(gameWorld());
}

int wheelScreenSensitivity() {
    // This fallback is 100, not the kWheelDefault of 50 that the page hands to settingsPercent.
    return theWheelScreen ? theWheelScreen->values.sensitivity : 100;
}

int wheelScreenCentring() {
    return theWheelScreen ? theWheelScreen->values.centring : 100;
}

int wheelScreenAutoGear() {
    return theWheelScreen ? theWheelScreen->values.autoGear : 1;
}

void applyWheelOption() {
    // The options are fetched only when the page exists, so one null test below covers both the
    // page and the viewer.
    int* options = theWheelScreen ? viewerOptions() : nullptr;
    if (!options) return;
    *options &= ~kViewerFollowCab;
    if (theWheelScreen->values.cabMotion) *options |= kViewerFollowCab;
}
