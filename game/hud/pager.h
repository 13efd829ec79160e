// The pager: a small device in a screen corner that types incoming one-line
// messages (money, orders, races, police, fines) character by character,
// keeps the last four shown lines for recall and beeps; it also keeps the
// dashboard board's snapshot and draws the board with itself.
//
// Lines wait in a ring of four; a fifth line arriving before the first was
// taken is dropped, as is any line of 128 characters or more. A taken line
// types at 20 characters per second, stays about 5 s once complete and then
// goes into the history ring that `pagerNext` recalls.
//
// The pager is a task of the room ("pager", priority 11) re-armed every
// frame; it reads the clocks and the truck through the HUD link, so tests
// drive `step` with a fake clock.
#pragma once

#include <memory>

#include "engine/task_manager.h"
#include "game/hud/dashboard_board.h"

class Mask;
class Texture;
class ViewSurface;

constexpr int kPagerPriority = 11;
constexpr int kPagerLines = 4;
constexpr int kPagerLineLength = 128;
// A lost semitrailer blinks this long.
constexpr double kTrailerLostMs = 10000.0;
// A recalled line shows this long.
constexpr double kRecallShownMs = 10000.0;

// `revealCount` values: idle, ready for the next line, and the whole line
// visible (it then counts on to the end of showing).
constexpr int kRevealIdle = 0;
constexpr int kRevealReady = 1;
constexpr int kRevealComplete = 1000;
constexpr int kRevealDone = 1100;

class Pager : public Task {
public:
    Pager();
    ~Pager() override;
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // Joins the manager and runs from the next frame.
    void start(TaskManager& manager);
    // Loads the fonts, pictures and board texture by the display's picture
    // mode; anything missing is left out of the drawing.
    void loadResources();
    // Tests and tools set the fonts and pictures themselves.
    void setResources(const HudFonts& fonts, Mask* pager, Mask* light, const Texture* tablo);

    // Queues a line; 0 when it was dropped.
    int print(const char* text);
    // Shows the next history line (the pager-next action).
    void next();
    // The board refreshes and redraws on the next 10 frames.
    void resetBoard() { boardFrame_ = 0; }

    void run() override;
    // One frame's work at the game time `nowMs`.
    void step(double nowMs);
    // The board and the pager on a screen of that width.
    void draw(ViewSurface& surface, int screenWidth);

    const HudFonts& fonts() const { return fonts_; }
    int revealCount() const { return revealCount_; }
    bool recallShown() const { return recallShown_; }
    const char* displayLine() const { return display_; }
    int trailerState() const { return trailerState_; }
    int boardFrame() const { return boardFrame_; }
    const BoardValues& boardValues() const { return board_; }

private:
    void watchSemitrailer(const HudTruck& truck, double nowMs);
    void refreshBoard();
    void drawPager(ViewSurface& surface, const HudLayout& layout);

    char input_[kPagerLines][kPagerLineLength] = {};
    int inputWrite_ = 0;
    int inputRead_ = 0;
    char display_[kPagerLineLength] = {};
    char history_[kPagerLines][kPagerLineLength] = {};
    int historyWrite_ = 0;
    int historyRecall_ = 0;
    int revealCount_ = kRevealIdle;
    bool recallShown_ = false;
    double lastTick = 0.0;
    double carry_ = 0.0;
    int boardFrame_ = 0;
    int trailerState_ = 0;
    double trailerStamp_ = 0.0;
    BoardValues board_;
    bool warning_ = false;

    std::unique_ptr<Font> ownMatrix_;
    std::unique_ptr<Font> ownIcon_;
    HudFonts fonts_;
    Mask* pagerMask_ = nullptr;
    Mask* lightMask_ = nullptr;
    const Texture* tablo_ = nullptr;
};

// The current pager (null outside play).
Pager* currentPager();

// Hands the text to the current pager; 0 without one.
int pagerPrint(const char* text);
void pagerNext();
void pagerResetBoard();
// The pager's "matrix.fon" (null without a pager).
const Font* pagerFont();

// "m15\<name>" in picture mode 2, else "m16\<name>".
std::string hudPicturePath(const char* name);
