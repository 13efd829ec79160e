// The screen pair, its templates, pictures, fonts and cursors.
#include "game/front_end/game_screen.h"

#include <algorithm>
#include <vector>

#include "engine/control.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "platform/fs.h"
#include "render/font.h"
#include "render/node.h"

namespace {

// Gives the 2-D screens their common base and the state they share: the picture lookup, the chosen
// display, the state templates, the fonts and a list of living screens. A screen enters that list
// in its constructor and leaves it in its destructor, which also clears the pointers to it held by
// the application, the main menu and the in-game registry. The fonts are handed out as plain
// pointers, so loadMenuFonts has to run before a screen takes one from menuFonts().
PictureLookup pictureLookup = nullptr;

// The list holds plain pointers and owns nothing; being local to the function, it exists before
// the first screen is made, whatever the start-up order.
std::vector<const GameScreen*>& liveScreens() {
    static std::vector<const GameScreen*> screens;
    return screens;
}

constexpr int kDepthCodeMask = 0xF;
constexpr int kScreenPixelFormat555 = 3;

}  // namespace

void setPictureLookup(PictureLookup lookup) {
    pictureLookup = lookup;
}

void* findPicture(const char* name) {
    return pictureLookup ? pictureLookup(name) : findObject(name);
}

// The cast is unchecked: the name has to belong to a texture, as nothing here would notice another
// kind of picture.
Texture* findTexture(const char* name) {
    return static_cast<Texture*>(findPicture(name));
}

Mask* findMask(const char* name) {
    return static_cast<Mask*>(findPicture(name));
}

DisplayChoice& displayChoice() {
    static DisplayChoice choice;
    return choice;
}

// The default code 290 is 0x122, whose depth code is 2, so the pixel format decides: code 3 gives
// mode 2 and the folder m_15, another code gives mode 3 and m_16.
int displayPixelMode() {
    const DisplayChoice& c = displayChoice();
    if ((c.videoCode & kDepthCodeMask) == 1) return 1;
    return c.pixelFormat == kScreenPixelFormat555 ? 2 : 3;
}

const char* pictureFolder() {
    return displayPixelMode() == 2 ? "m_15" : "m_16";
}

StateTemplates& stateTemplates() {
    static StateTemplates templates;
    return templates;
}

void setStateTemplates() {
    stateTemplates() = StateTemplates{};
}

void applyButtonTemplates(Control& control) {
    const StateTemplates& t = stateTemplates();
    control.states[kStateNormal] = t.passive;
    control.states[kStateFocused] = t.active;
    control.states[kStatePressed] = t.pressed;
    control.states[kStateFocusedPressed] = t.activePressed;
    control.states[kStateDisabled] = t.pressed;
    control.states[kStateHighlighted] = t.pressed;
}

void applyTemplate(Control& control, const ControlState& state) {
    for (ControlState& s : control.states) s = state;
}

void applyBackground(Control& control, Texture* texture, Mask* mask) {
    ControlState state = stateTemplates().background;
    state.texture = texture;
    state.mask = mask;
    applyTemplate(control, state);
}

MenuFonts& menuFonts() {
    static MenuFonts fonts;
    return fonts;
}

void loadMenuFonts() {
    MenuFonts& fonts = menuFonts();
    if (!fonts.large) fonts.large = loadFont(platform::resolvePath("large.fon"));
    if (!fonts.menu) fonts.menu = loadFont(platform::resolvePath("menu.fon"));
    if (!fonts.menu) fatalExit("menu.fon is absent.");
    // The popups' messages and the pages' names are written in the large
    // font: without it they would be left out, so the menu font stands in.
    if (!fonts.large) {
        warning("large.fon is absent: the menu font stands in", 0);
        // A second Font is loaded from the file, since both members own what they hold and could
        // not share one object.
        fonts.large = loadFont(platform::resolvePath("menu.fon"));
    }
}

void releaseMenuFonts() {
    MenuFonts& fonts = menuFonts();
    // Controls made later take the panel's fonts as their defaults: those
    // must not be left pointing at the fonts freed here.
    for (Font* font : {fonts.large.get(), fonts.menu.get()}) {
        if (font && (defaultControlFont() == font || defaultSecondControlFont() == font))
            setDefaultControlFonts(nullptr, nullptr);
    }
    fonts.large.reset();
    fonts.menu.reset();
}

std::unique_ptr<CursorRecord> makeCursor(const char* maskName) {
    auto cursor = std::make_unique<CursorRecord>();
    cursor->mask = findMask(maskName);
    return cursor;
}

std::unique_ptr<CursorRecord> newMenuCursor() {
    return makeCursor(displayPixelMode() == 2 ? "m_15\\cursor.msk" : "m_16\\cursor.msk");
}

GameScreen::GameScreen(qvView* parent, const SurfaceRect& rect, uint32_t panelKind, Font* font)
    : ScreenController(parent, rect.left, rect.top, rect.right, rect.bottom, panelKind, font, 0) {
    liveScreens().push_back(this);
}

void dropScreen(qvView* view) {
    if (!view) return;
    if (qvSysAppl* app = application())
        app->removeView(view);
    else
        delete view;
}

// The pointer is only compared, never followed, so one to a screen already deleted may be asked
// about.
bool isLiveScreen(const qvView* view) {
    const auto& live = liveScreens();
    return view && std::find(live.begin(), live.end(), view) != live.end();
}

GameScreen::~GameScreen() {
    auto& live = liveScreens();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Views go one by one at the end of the program: nothing may keep
    // pointing at this one (the hover callback reads both).
    if (qvSysAppl* app = application(); app && app->activeView == this) app->activeView = nullptr;
    if (MainMenuScreen* menu = mainMenu(); menu && menu->currentPage == this) menu->currentPage = nullptr;
    forgetGameScreen(this);
}

int GameScreen::onCommand(int command) {
    // A press only shows the button pressed; a release outside ends it.
    if (command & (kButtonPressed | kButtonReleasedOutside)) return 0;
    onScreenCommand(command);
    return 0;
}

bool GameScreen::isActiveView() const {
    qvSysAppl* app = application();
    return app && app->activeView == this;
}

void GameScreen::setBackgroundPicture(Texture* texture, Mask* mask) {
    applyBackground(panel, texture, mask);
}

// Replacing the owned record frees the old one, so cursor is pointed at the new one straight
// after; an empty record leaves cursor null.
void GameScreen::setCursor(std::unique_ptr<CursorRecord> record) {
    ownedCursor = std::move(record);
    cursor = ownedCursor.get();
}

// Comparing squares avoids a root. A point exactly on the circle is neither farther nor closer:
// (500, 327) with radius 100 gives 10000 on both sides.
bool fartherThan(int x, int y, int radius) {
    const long dx = x - kCentreX, dy = y - kCentreY;
    return dx * dx + dy * dy > static_cast<long>(radius) * radius;
}

bool closerThan(int x, int y, int radius) {
    const long dx = x - kCentreX, dy = y - kCentreY;
    return dx * dx + dy * dy < static_cast<long>(radius) * radius;
}

// A 1024 by 768 display gives 112, 84, 911, 683; on 640 by 480 the offsets clamp to 0 and the far
// edges to 639 and 479.
SurfaceRect frontEndRectangle(int width, int height) {
    const int left = std::max(0, (width - kFrontEndWidth) / 2);
    const int top = std::max(0, (height - kFrontEndHeight) / 2);
    return {left, top, std::min(width, left + kFrontEndWidth) - 1,
            std::min(height, top + kFrontEndHeight) - 1};
}
