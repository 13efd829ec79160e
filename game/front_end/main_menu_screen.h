// The main menu: the first screen of the program and the hub of the front
// end, eight round buttons around a central area in which one page at a
// time is shown. It builds the front-end pages (through the page registry,
// so each page joins when it exists), the popups and the video screen, plays
// the intro on its first drawing and the demo on request, and adds the
// game's step to the release chain.
//
// Switching pages (`switchScreen`): pages that store their settings get the
// accept command when the menu switches away from them, and may refuse by
// clearing `switchAllowed` (the graphics page does so for a size the display
// cannot show); the page then stays current.
#pragma once

#include <memory>

#include "game/front_end/game_screen.h"

class AviScreen;
class PopupScreen;

// The front-end pages, in the order the main menu builds them.
enum FrontEndPage : int {
    kPageControls = 0,
    kPageGraphics,
    kPageKeyHelp,
    kPageExit,
    kPageRecords,
    kPageMultiplayer,
    kPageHost,
    kPageDriver,
    kPageSingleGame,
    kFrontEndPageCount
};

// Builds a page over the front-end rectangle (null when it cannot).
using PageFactory = GameScreen* (*)(qvView* parent, const SurfaceRect& rect);
void registerFrontEndPage(int page, PageFactory factory);
PageFactory frontEndPageFactory(int page);

// The main menu's buttons.
constexpr int kMenuRecords = 101;
constexpr int kMenuSingle = 102;
constexpr int kMenuControls = 103;
constexpr int kMenuMultiplayer = 104;
constexpr int kMenuDriver = 105;
constexpr int kMenuDemo = 106;
constexpr int kMenuGraphics = 107;
constexpr int kMenuExit = 108;

constexpr const char* kVersionText = "v 7.0 18.06.03";
constexpr const char* kIntroMovie = "\\Korsend.avi";
constexpr const char* kDemoMovie = "\\KorsendDemo.avi";
// The radius of the centre pages' round area around (400, 327).
constexpr int kCentreRadius = 240;

class MainMenuScreen : public GameScreen {
public:
    // Builds the menu over the rectangle of the base view, its pages, and
    // registers them all with the application.
    MainMenuScreen(qvView* base, const SurfaceRect& rect);
    ~MainMenuScreen() override;

    // Closes the current page (sending the accept command to the pages that
    // store their settings) unless it is the target; a refusal keeps it.
    // Then opens the target and makes it current, or opens the menu itself.
    void switchScreen(GameScreen* target);

    GameScreen* page(int which) const;
    PopupScreen* popup(int kind) const;
    AviScreen* videoScreen() const { return video_; }
    bool firstShowDone() const { return firstShowDone_; }

    // The first drawing creates the popups and the video screen and plays
    // the intro; later ones draw the background and the buttons.
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    GameScreen* currentPage = nullptr;
    int switchAllowed = 1;

private:
    void mainMenuFirstShow();

    GameScreen* pages_[kFrontEndPageCount] = {};
    PopupScreen* popups_[6] = {};
    AviScreen* video_ = nullptr;
    Texture* background_ = nullptr;
    bool firstShowDone_ = false;
};

// The one main menu (null before it is built and after it is gone).
MainMenuScreen* mainMenu();

// The normal cursor on the active view (and the main menu's page) in place
// of the one shown over a control.
void restoreNormalPointer();

// The event filter of the centre pages: a pointer move outside the round
// area goes to the main menu; what the page does not take, while it is the
// active view, goes there too.
int frontEndFilterEvent(GameScreen& page, const InputEvent& event);

// The check after the intro (or at once without one): without a readable
// profile of the current driver the keyboard becomes the input device
// and the driver page stores its settings; then the driver's bindings load.
void afterIntroCheck();

// Switches the display for the movies and the front end.
void switchDisplay(int width, int height, int depthCode, int flags);
// The application's display mode now, and a switch back to one taken so
// (nothing for an empty one: no application or window yet).
struct SavedVideoMode {
    int width = 0, height = 0, bytesPerPixel = 0, flags = 0;
};
SavedVideoMode currentVideoMode();
void restoreVideoMode(const SavedVideoMode& mode);
// Back to the front end's 800 by 600 with depth code 1 and the accelerated
// flags; a display that cannot give that mode with them first takes it
// without the accelerator's and the z-buffer's bits. Returns the depth code
// of the display the menu now shows.
int returnToMenuDisplay();
