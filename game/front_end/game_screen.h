// GameScreen: the pair of a screen controller and its embedded panel from
// which every 2-D screen of the game is built (the panel is a member of the
// controller, so the two are made and destroyed as one object). Alongside:
// the state templates new controls copy, the picture folder of the chosen
// display, the lookup that finds pictures by name, the menu fonts and
// cursors, and the command filter that turns the panel's result words into
// the screen's commands.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/control.h"
#include "engine/view.h"

class Font;
class Mask;
class Texture;

// Kinds of a screen panel's own picture.
constexpr uint32_t kPanelNoPicture = 0;
constexpr uint32_t kPanelTexture = kControlTexture;
constexpr uint32_t kPanelMask = kControlMask;

// The command of Esc when no control takes it, and the two every page knows.
constexpr int kCommandAccept = 1;
constexpr int kCommandCancel = 2;
constexpr int kCommandEscape = 27;

// The front end's layout: an 800 by 600 area (start-up places it on the
// display).
constexpr int kFrontEndWidth = 800;
constexpr int kFrontEndHeight = 600;
// The front end's rectangle on a display of the size (inclusive edges).
SurfaceRect frontEndRectangle(int width, int height);

// ---- Pictures by name

// Where pictures are found: the engine's name table unless a test or a tool
// installs another lookup (null restores the name table).
using PictureLookup = void* (*)(const char* name);
void setPictureLookup(PictureLookup lookup);
void* findPicture(const char* name);
Texture* findTexture(const char* name);
Mask* findMask(const char* name);

// ---- The chosen display

// What the graphics page chose, which every screen's picture folder follows:
// the video code (bits 0-3 the depth code) and the display's pixel format
// code its probe found.
struct DisplayChoice {
    int videoCode = 290;
    int pixelFormat = 0;
};
DisplayChoice& displayChoice();

// 1 when the depth code is 1; else 2 for the 15-bit pixel format (code 3),
// else 3.
int displayPixelMode();
// "m_15" for pixel mode 2, else "m_16".
const char* pictureFolder();

// ---- State templates

struct StateTemplates {
    ControlState passive{2, 6, 4, 0};
    ControlState active{2, 7, 4, 0};
    ControlState activePressed{2, 7, 0, 4};
    ControlState pressed{2, 6, 0, 4};
    ControlState label{2, 3, 0, 4};
    ControlState raisedFrame{0, 4, 3, 0};
    ControlState sunkenFrame{0, 4, 0, 3};
    ControlState background{0, 0, 0, 0};
};
StateTemplates& stateTemplates();
// Back to the colours above (the main menu does this once when built).
void setStateTemplates();
// A new control's six states: passive, active, pressed, active pressed,
// then pressed for the disabled and held states.
void applyButtonTemplates(Control& control);
// All six states from one template.
void applyTemplate(Control& control, const ControlState& state);
// The background template with the picture in all six states.
void applyBackground(Control& control, Texture* texture, Mask* mask);

// ---- Fonts and cursors

struct MenuFonts {
    std::unique_ptr<Font> large;  // "large.fon": popups and headings
    std::unique_ptr<Font> menu;   // "menu.fon": every screen
};
MenuFonts& menuFonts();
// Loads both fonts once; a missing "menu.fon" ends the program.
void loadMenuFonts();
// Drops both fonts (end of the program, tests).
void releaseMenuFonts();

constexpr const char* kCursorName = "cursor.msk";
constexpr const char* kActiveCursorName = "cursor_a.msk";
// A cursor of the named mask with the hot spot at 0, 0 (no mask when the
// picture is missing).
std::unique_ptr<CursorRecord> makeCursor(const char* maskName);
// The in-game cursor: "m_15\cursor.msk" or "m_16\cursor.msk".
std::unique_ptr<CursorRecord> newMenuCursor();

// ---- The screen pair

class GameScreen : public ScreenController {
public:
    // A screen over the rectangle of the parent (the front end's layout
    // rectangle), its panel of the kind with the menu font.
    GameScreen(qvView* parent, const SurfaceRect& rect, uint32_t panelKind, Font* font);
    ~GameScreen() override;

    // Opens the screen (shown, active, the application's active view) and
    // closes it.
    void open() { activate(); }
    void close() override { deactivate(); }
    bool isOpen() const { return (flags & kViewActive) != 0; }
    // True for the pages that store their settings when the main menu
    // switches away from them (they receive the accept command then).
    virtual bool acceptsOnSwitch() const { return false; }
    // Whether this screen is the application's active view.
    bool isActiveView() const;

    // The panel's result words become commands here: a press or a release
    // outside is not a command.
    int onCommand(int command) final;
    // A command of the screen's controls or keys.
    virtual void onScreenCommand(int id) { (void)id; }

    // The screen's picture as the background of its panel.
    void setBackgroundPicture(Texture* texture, Mask* mask);
    // The screen's normal cursor (owned).
    void setCursor(std::unique_ptr<CursorRecord> record);
};

// True while the view is a game screen that has not been deleted.
bool isLiveScreen(const qvView* view);

// Ends a screen the application may list: removed from the application's
// views (which deletes it), or deleted without an application.
void dropScreen(qvView* view);

// The distance test of the front end's round centre: true when (x, y) lies
// farther than `radius` pixels from (400, 327).
constexpr int kCentreX = 400;
constexpr int kCentreY = 327;
bool fartherThan(int x, int y, int radius);
bool closerThan(int x, int y, int radius);
