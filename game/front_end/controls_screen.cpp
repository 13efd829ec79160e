// The key-binding page.
#include "game/front_end/controls_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/control_measures.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/window_messages.h"
#include "viewer/bindings_record.h"
#include "viewer/input_config.h"

namespace {

constexpr int kEntryWidth = 180, kEntryHeight = 20;
constexpr int kListX = 221, kListY = 199;
constexpr int kEntriesPerColumn = 11;
constexpr int kPrimaryColumn = 107, kSecondaryColumn = 145;
constexpr int kTextColour = 4;
constexpr double kBlinkMs = 500;
constexpr int kConfigNameX = 299, kConfigNameY = 178, kConfigNameWidth = 204;
constexpr size_t kConfigNameCut = 30, kConfigNameKept = 27;
constexpr int kShiftKey = 16;
constexpr int kGermanLanguage = 2;
constexpr int kKeyY = 89;
constexpr int kFirstJoystickCode = 259;

// The actions whose controls count as held.
constexpr int kHeldActions[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 21, 24, 25, 26, 27};
// The shifter wheel's buttons 1, 2, 6 and 7 and its hat cannot be bound.
constexpr int kShifterRefused[] = {259, 260, 264, 265, kHatUp, kHatLeft, kHatDown, kHatRight};

struct ControlsEntry {
    int action;
    int label;
};
constexpr ControlsEntry kControlsEntries[kListedActionCount] = {
    {VVK_CARV_LEFT, 41},
    {VVK_CARV_RIGHT, 40},
    {VVK_CARV_ACCEL, 39},
    {VVK_CARV_BRAKE, 38},
    {VVK_CARV_HANDBRAKE, 37},
    {VVK_CARV_GEARUP, 36},
    {VVK_CARV_GEARDOWN, 35},
    {VVK_START_ENGINE, 63},
    {VVK_BEAMS, 62},
    {VVK_ATTACH_SEMITRAILER, 64},
    {VVK_HORN, 30},
    {VVK_WIPER, 29},
    {VVK_PAGER_NEXT, 65},
    {VVK_VIEWER_OUTSIDEVIEWMODE, 26},
    {VVK_CAM_LEFT, 25},
    {VVK_CAM_RIGHT, 24},
    {VVK_CAM_NEAR, 23},
    {VVK_CAM_FAR, 22},
    {VVK_MAP, 21},
    {VVK_BUY, 18},
    {VVK_SELL, 17},
    {VVK_TV, 102},
};

struct DisplayNames {
    char text[kDisplayNameCount][8] = {};
    DisplayNames() {
        auto set = [this](int code, const char* name) {
            std::snprintf(text[code], sizeof text[code], "%s", name);
        };
        set(9, "Tab");
        set(13, "Enter");
        set(32, "Space");
        set(33, "PgUp");
        set(34, "PgDn");
        set(35, "End");
        set(36, "Home");
        // The menu font's arrow glyphs: left, up, right, down.
        set(37, "\x82");
        set(38, "\x80");
        set(39, "\x83");
        set(40, "\x81");
        set(45, "Ins");
        set(46, "Del");
        for (int c = 'A'; c <= 'Z'; ++c) {
            if (c == 'X') continue;
            text[c][0] = static_cast<char>(c);
        }
        set(106, "Num *");
        set(107, "Num +");
        set(109, "Num -");
        set(111, "Num /");
        set(188, "<");
        set(190, ">");
        set(kMouseLeftButton, "LMouse");
        for (int b = 0; b < kJoystickButtonCodes; ++b)
            std::snprintf(text[kFirstJoystickCode + b], 8, "J B%d", b + 1);
        for (int h = 0; h < 4; ++h) std::snprintf(text[kHatUp + h], 8, "POV %d", h + 1);
        static const char* const variants[kAxisVariants] = {"+", "-", "+F", "-F"};
        for (int a = 0; a < kCaptureAxes; ++a)
            for (int v = 0; v < kAxisVariants; ++v)
                std::snprintf(text[kAxisCodeFirst + kAxisVariants * a + v], 8, "J A%d%s", a + 1, variants[v]);
    }
};

const DisplayNames& controlDisplayNames() {
    static const DisplayNames names;
    return names;
}

int entryOf(int action) {
    for (int i = 0; i < kListedActionCount; ++i)
        if (kControlsEntries[i].action == action) return i;
    return -1;
}

// The axis's reading as the capture compares it (inverted axes negated).
float axisReading(const InputState& state, int axis) {
    const AxisInput& a = state.axes[joystickAxisEntry(axis)];
    return a.invert ? -a.value : a.value;
}

void openMainMenu() {
    if (MainMenuScreen* menu = mainMenu()) menu->open();
}

void clearCurrentPage() {
    if (MainMenuScreen* menu = mainMenu()) menu->currentPage = nullptr;
}

}  // namespace

const char* listedActionLabel(int action) {
    for (const ControlsEntry& e : kControlsEntries)
        if (e.action == action) {
            const char* label = messageText(e.label);
            return label && *label ? label : nullptr;
        }
    return nullptr;
}

const int kListedActions[kListedActionCount] = {
    VVK_CARV_LEFT,
    VVK_CARV_RIGHT,
    VVK_CARV_ACCEL,
    VVK_CARV_BRAKE,
    VVK_CARV_HANDBRAKE,
    VVK_CARV_GEARUP,
    VVK_CARV_GEARDOWN,
    VVK_START_ENGINE,
    VVK_BEAMS,
    VVK_ATTACH_SEMITRAILER,
    VVK_HORN,
    VVK_WIPER,
    VVK_PAGER_NEXT,
    VVK_VIEWER_OUTSIDEVIEWMODE,
    VVK_CAM_LEFT,
    VVK_CAM_RIGHT,
    VVK_CAM_NEAR,
    VVK_CAM_FAR,
    VVK_MAP,
    VVK_BUY,
    VVK_SELL,
    VVK_TV,
};

bool actionListed(int action) {
    return entryOf(action) >= 0;
}

const char* controlDisplayName(int code) {
    if (code < 0 || code >= kDisplayNameCount) return nullptr;
    const char* text = controlDisplayNames().text[code];
    return text[0] ? text : nullptr;
}

std::string shownConfigName(const char* name) {
    const std::string text = name ? name : "";
    if (text.size() < kConfigNameCut) return text;
    return text.substr(0, kConfigNameKept) + "...";
}

ControlsScreen::ControlsScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    setBackgroundPicture(findTexture("c\\backCtrl.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    panel.addChild(makePlacedButton("c\\canc", kCommandCancel, 323, 490));

    auto options = makeGroup(kControlTexture, "c\\backCtrlOpt.txr");
    options->left = 200;
    options->top = 153;
    options->addChild(makePlacedButton("c\\def", kControlsDefault, 350, 443));
    options->addChild(makeMaskButton("aleft", kControlsPreviousDevice, 259, 157));
    options->addChild(makeMaskButton("aright", kControlsNextDevice, 514, 157));
    auto list = makeGroup(kPanelNoPicture, nullptr);
    list->left = kListX;
    list->top = kListY;
    // Filled column by column; each entry goes after the one before it.
    Control* previous = nullptr;
    for (int i = 0; i < kListedActionCount; ++i) {
        const char* label = messageText(kControlsEntries[i].label);
        auto entry = std::make_unique<RadioButton>(label ? label : "", kControlCaptionLeft,
                                                   kControlsEntryFirst + kControlsEntries[i].action);
        applyButtonTemplates(*entry);
        entry->left = kListX + kEntryWidth * (i / kEntriesPerColumn);
        entry->top = kListY + kEntryHeight * (i % kEntriesPerColumn);
        entry->right = entry->left + kEntryWidth - 1;
        entry->bottom = entry->top + kEntryHeight - 1;
        previous = list->addChild(std::move(entry), previous);
    }
    list->fitToContent();
    list->setFocus(list->firstChild());
    list_ = options->addChild(std::move(list));
    options->fitToContent();
    options_ = panel.addChild(std::move(options));
    loadBindingsFromConfig();
}

GameScreen* makeControlsScreen(qvView* parent, const SurfaceRect& rect) {
    return new ControlsScreen(parent, rect);
}

void ControlsScreen::takeBaseline(const InputState& state) {
    for (int a = 0; a < kCaptureAxes; ++a) baseline_[a] = axisReading(state, a);
}

void ControlsScreen::activate() {
    GameScreen::activate();
    gameOptions().savedInputConfigIndex = gameOptions().inputConfigIndex;
    savedPrimary_ = primaryCode;
    savedSecondary_ = secondaryCode;
    takeBaseline(inputState);
    for (int b = 0; b < kCaptureButtons; ++b)
        buttonsDown_[b] = inputState.controls[kFirstJoystickCode + b].down;
    for (int h = 0; h < 4; ++h) hatDown_[h] = inputState.controls[kHatUp + h].down;
}

void ControlsScreen::loadBindingsFromConfig() {
    selectInputDevice(gameOptions().inputConfigIndex);
    qvSysAppl* app = application();
    if (app && app->language == kGermanLanguage) currentInputConfig.primary[VVK_CARV_GEARDOWN] = kKeyY;
    const std::vector<uint8_t> record = encodeBindingsRecord(currentInputConfig, inputState);
    platform::ByteReader r(record.data(), record.size());
    for (int& code : primaryCode) code = r.i32();
    for (int& code : secondaryCode) code = r.i32();
}

void ControlsScreen::applyBindingsToConfig() {
    platform::ByteWriter w;
    for (int code : primaryCode) w.i32(code);
    for (int code : secondaryCode) w.i32(code);
    InputDeviceConfig& config = currentInputConfig;
    decodeBindingsRecord(w.data().data(), w.size(), config);
    const int onAxis = gameOptions().inputConfigIndex != 0 ? 1 : 0;
    config.pedalsOnAxis = onAxis;
    config.steerOnAxis = onAxis;
    for (auto [axis, invert] : {std::pair{config.steerAxis, config.steerInvert},
                                {config.accelAxis, config.accelInvert},
                                {config.brakeAxis, config.brakeInvert}})
        if (axis != kNoAxis) inputState.axes[axis].invert = invert;
    for (ControlSlot& slot : inputState.controls) slot.held = 0;
    inputState.controls[kShiftKey].held = 1;
    for (int action : kHeldActions) {
        for (int code : {config.primary[action], config.secondary[action]})
            if (isSlotCode(code)) inputState.controls[code].held = 1;
    }
    const int index = gameOptions().inputConfigIndex;
    if (index >= 0 && index < inputConfigCount) inputConfigs[index] = config;
}

int ControlsScreen::captureControl(int code) {
    if (captureAction < 0 || !controlDisplayName(code)) return kCaptureIgnored;
    if (shifterActive(currentInputConfig, 0))
        for (int refused : kShifterRefused)
            if (code == refused) return kCaptureIgnored;
    const int entry = entryOf(captureAction);
    if (entry < 0) return kCaptureIgnored;
    const int ownSecondary = secondaryCode[static_cast<size_t>(captureAction)];
    for (int i = 0; i < kGameActionCount; ++i) {
        if (i == captureAction || actionListed(i)) continue;
        const size_t a = static_cast<size_t>(i);
        // A control that an action off the list uses stays with it: the
        // player cannot reach that action here to bind it anew.
        if (primaryCode[a] == code || secondaryCode[a] == code ||
            (ownSecondary != -1 && secondaryCode[a] == ownSecondary))
            return kCaptureIgnored;
    }
    const size_t a = static_cast<size_t>(captureAction);
    if (code < kFirstJoystickCode)
        primaryCode[a] = code;
    else
        secondaryCode[a] = code;
    if (Control* c = list_ ? list_->findById(kControlsEntryFirst + captureAction) : nullptr)
        c->stateFlags &= ~(kControlPressed | kControlArmed);
    captureAction = -1;
    return kCaptureBound;
}

void ControlsScreen::offer(int code) {
    const int result = captureControl(code);
    if (result >= 0) captureAction = result;
}

void ControlsScreen::pollJoystickCapture(const InputState& state) {
    for (int b = 0; b < kCaptureButtons; ++b) {
        const uint8_t down = state.controls[kFirstJoystickCode + b].down;
        if (down && !buttonsDown_[b]) offer(kFirstJoystickCode + b);
        buttonsDown_[b] = down;
    }
    for (int h = 0; h < 4; ++h) {
        const uint8_t down = state.controls[kHatUp + h].down;
        if (down && !hatDown_[h]) offer(kHatUp + h);
        hatDown_[h] = down;
    }
    int moved = -1;
    float largest = 0;
    for (int a = 0; a < kCaptureAxes; ++a) {
        const float change = std::fabs(axisReading(state, a) - baseline_[a]);
        if (change > largest) {
            largest = change;
            moved = a;
        }
    }
    if (moved < 0) return;
    const float change = axisReading(state, moved) - baseline_[moved];
    const bool resting = std::fabs(baseline_[moved]) < kAxisRestLimit;
    const float needed = resting ? kAxisSmallChange : kAxisLargeChange;
    if (std::fabs(change) <= needed) return;
    const int variant = (resting ? 0 : 2) + (change > 0 ? 0 : 1);
    offer(kAxisCodeFirst + kAxisVariants * moved + variant);
    takeBaseline(state);
}

void ControlsScreen::execute() {
    if (gameOptions().inputConfigIndex != 0) pollJoystickCapture(inputState);
    GameScreen::execute();
    const double now = gameTime();
    if (now - lastBlink_ >= kBlinkMs) {
        lastBlink_ = now;
        blink_ = !blink_;
    }
    drawNames();
}

void ControlsScreen::drawNames() {
    Font* font = menuFonts().menu.get();
    if (font && list_) {
        for (Control* c = list_->firstChild(); c; c = c->nextSibling()) {
            const int action = c->id - kControlsEntryFirst;
            if (action == captureAction && blink_) continue;
            // The entries lie in the list, the list in the options group.
            const int groupX = panel.left + (options_ ? options_->left : 0);
            const int groupY = panel.top + (options_ ? options_->top : 0);
            const int x = groupX + list_->left + c->left;
            // On the line of the entry's own name, which the entry centres
            // in its height.
            const int m = c->margin;
            const int y =
                groupY + list_->top + c->top + (c->bottom - 2 * m - c->top) / 2 + fontHeightOf(font) / 2 + m;
            if (const char* n = controlDisplayName(primaryCode[static_cast<size_t>(action)]))
                surface()->drawTextClipped(*font, x + kPrimaryColumn, y, kSecondaryColumn - kPrimaryColumn,
                                           kTextColour, n);
            if (const char* n = controlDisplayName(secondaryCode[static_cast<size_t>(action)]))
                surface()->drawTextClipped(*font, x + kSecondaryColumn, y, kEntryWidth, kTextColour, n);
        }
    }
    Font* large = menuFonts().large.get();
    if (!large) return;
    const std::string name = shownConfigName(currentInputConfig.name);
    const int x = kConfigNameX + (kConfigNameWidth - textWidthOf(large, name.c_str())) / 2;
    surface()->drawTextClipped(*large, x, kConfigNameY + fontHeightOf(large), kConfigNameWidth, kTextColour,
                               name.c_str());
}

int ControlsScreen::filterEvent(const InputEvent& event) {
    MainMenuScreen* menu = mainMenu();
    const bool move = event.message == platform::kWmMouseMove;
    if (menu && move && fartherThan(event.x, event.y, kCentreRadius)) return menu->filterEvent(event);
    if (!isActiveView()) return GameScreen::filterEvent(event);
    if (event.message == platform::kWmKeyDown) {
        if (captureAction >= 0) {
            offer(event.key);
            return 1;
        }
        if (event.key == platform::kVkTab) {
            onScreenCommand(kControlsNextEntry);
            return 1;
        }
    }
    if (GameScreen::filterEvent(event) || move || !menu) return 1;
    return menu->filterEvent(event);
}

void ControlsScreen::onScreenCommand(int id) {
    GameOptions& options = gameOptions();
    const FrontEndHooks& h = frontEndHooks();
    switch (id) {
        case kCommandAccept:
            if (captureAction >= 0) return;
            if (isActiveView()) openMainMenu();
            close();
            clearCurrentPage();
            if (h.saveDeviceControls) h.saveDeviceControls();
            applyBindingsToConfig();
            writeIniInt("EFFECTS", "control", options.inputConfigIndex, kTruckIni);
            return;
        case kCommandCancel:
            if (captureAction >= 0) return;
            close();
            clearCurrentPage();
            openMainMenu();
            options.inputConfigIndex = options.savedInputConfigIndex;
            primaryCode = savedPrimary_;
            secondaryCode = savedSecondary_;
            return;
        case kControlsNextEntry: {
            if (!list_) return;
            Control* next = list_->focusedChild() ? list_->focusedChild()->nextSibling() : nullptr;
            list_->setFocus(next ? next : list_->firstChild());
            return;
        }
        case kControlsDefault:
            captureAction = -1;
            loadBindingsFromConfig();
            return;
        case kControlsPreviousDevice:
        case kControlsNextDevice: {
            const int step = id == kControlsNextDevice ? 1 : -1;
            const int index = options.inputConfigIndex + step;
            if (index < 0 || index >= inputConfigCount) return;
            if (h.saveDeviceControls) h.saveDeviceControls();
            options.inputConfigIndex = index;
            loadBindingsFromConfig();
            if (h.loadDeviceControls) h.loadDeviceControls();
            applyBindingsToConfig();
            return;
        }
        default:
            if (id >= kControlsEntryFirst && id < kControlsEntryFirst + kGameActionCount &&
                captureAction < 0 && actionListed(id - kControlsEntryFirst)) {
                captureAction = id - kControlsEntryFirst;
                takeBaseline(inputState);
            }
            return;
    }
}
