// The pager and the board it draws.
#include "game/hud/pager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/game_state.h"
#include "game/front_end/game_screen.h"
#include "platform/fs.h"
#include "render/font.h"

namespace {

// Types queued lines onto the pager picture and draws the dashboard board beside it. `print` fills
// the input ring, `step` moves one line at a time into `display_`, and `revealCount_` then drives
// it from typing through showing to the history ring. The two halves share that counter: `step`
// advances it by the clock, while `drawPager` jumps it to `kRevealComplete` once the whole line is
// visible, so the usual showing time needs both to run. The free functions reach the pager through
// this pointer, which the constructor sets, and do nothing without one.
Pager* thePager = nullptr;

// Typing: one character per 50 ms; a line shows for 100 steps once whole.
constexpr double kStepMs = 50.0;
// The reciprocal of `kStepMs` (1 / 50); the two must change together, because `step` counts steps
// with this one and takes the remainder with the other.
constexpr double kStepsPerMs = 0.02;
// The board refreshes on the first frames after a reset.
constexpr int kBoardFreshFrames = 10;
// The pager's text window: from (34, 23) of its picture, 247 pixels wide.
constexpr int kPagerTextX = 34;
constexpr int kTextY = 23;
constexpr int kTextWidth = 247;
constexpr int kLightX = 5;
constexpr int kLightY = 6;
// The light blinks while `revealCount_` is below this, so for at most the first 18 counts of a
// line.
constexpr int kLightUntil = 20;
constexpr int kPagerTextColour = 0;
constexpr float kBeepVolume = 0.2f;
constexpr float kWarningVolume = 0.6f;

void copyLine(char* to, const char* from) {
    // `strncpy` writes no terminator when the source fills the space, so the last byte is set by
    // hand.
    std::strncpy(to, from, kPagerLineLength - 1);
    to[kPagerLineLength - 1] = 0;
}

}  // namespace

std::string hudPicturePath(const char* name) {
    return std::string(displayPixelMode() == 2 ? "m15\\" : "m16\\") + name;
}

Pager::Pager() : Task(kPagerPriority, "pager") {
    thePager = this;
}

Pager::~Pager() {
    // A newer pager may already have taken the pointer over; clearing it unconditionally would
    // disconnect that one.
    if (thePager == this) thePager = nullptr;
}

void Pager::start(TaskManager& manager) {
    manager.add(this);
    activate(1);
}

void Pager::loadResources() {
    // Without its fonts the board draws no label and no number at all, so
    // a missing one is named in the warning log.
    ownMatrix_ = loadFont(platform::resolvePath("matrix.fon"));
    if (!ownMatrix_) warning("matrix.fon is absent: the board and the pager show no text", 0);
    ownIcon_ = loadFont(platform::resolvePath("icon.fon"));
    if (!ownIcon_) warning("icon.fon is absent: the board shows no numbers", 0);
    // `fonts_` holds plain pointers into the two owned fonts, so it must be set again whenever
    // those are reloaded.
    fonts_ = {ownMatrix_.get(), ownIcon_.get()};
    pagerMask_ = findMask(hudPicturePath("pager_a.msk").c_str());
    lightMask_ = findMask(hudPicturePath("pager_p.msk").c_str());
    tablo_ = findTexture(hudPicturePath("tablo.txr").c_str());
}

void Pager::setResources(const HudFonts& fonts, Mask* pager, Mask* light, const Texture* tablo) {
    fonts_ = fonts;
    pagerMask_ = pager;
    lightMask_ = light;
    tablo_ = tablo;
}

int Pager::print(const char* text) {
    if (!text || std::strlen(text) >= kPagerLineLength) return 0;
    char* slot = input_[inputWrite_];
    // A non-empty slot is one `step` has not taken yet, so the ring is full here. The first byte
    // is the slot's only "in use" mark.
    if (slot[0]) return 0;
    copyLine(slot, text);
    inputWrite_ = (inputWrite_ + 1) % kPagerLines;
    return 1;
}

// Recall has its own index, independent of where `step` writes, and moves one slot on with each
// call, wrapping after four. A slot not yet written gives an empty line.
void Pager::next() {
    copyLine(display_, history_[historyRecall_]);
    historyRecall_ = (historyRecall_ + 1) % kPagerLines;
    recallShown_ = true;
    // The recall time is measured from here against the `now` of `step`, so both must come from
    // the same clock.
    lastTick = hudLink().gameTimeMs();
}

void Pager::run() {
    step(hudLink().gameTimeMs());
    activate(1);
}

// State 0 means nothing to report, 1 a coupled semitrailer, 2 one just lost. Only the change from
// 1 to 2 calls `looseSemitrailer`, so it happens once per loss; coupling again during the 10 s
// returns to 1, and leaving the tractor resets to 0 without the call.
void Pager::watchSemitrailer(const HudTruck& truck, double now) {
    if (!truck.present || truck.kind != kVehicleKindTractor) {
        trailerState_ = 0;
        return;
    }
    if (truck.trailerCoupled) {
        trailerState_ = 1;
    } else if (trailerState_ == 1) {
        hudLink().looseSemitrailer();
        trailerState_ = 2;
        trailerStamp_ = now;
    } else if (trailerState_ == 2 && now - trailerStamp_ > kTrailerLostMs) {
        trailerState_ = 0;
    }
}

void Pager::step(double now) {
    watchSemitrailer(hudLink().truck(), now);
    // A new line is taken only in the ready state, so a line being typed or shown is never cut
    // short by the queue. A recalled line does give way to it.
    if (revealCount_ == kRevealReady) {
        char* slot = input_[inputRead_];
        if (slot[0]) {
            copyLine(display_, slot);
            // Emptying the first byte hands the slot back to `print`.
            slot[0] = 0;
            inputRead_ = (inputRead_ + 1) % kPagerLines;
            lastTick = now;
            // Starting at 2 makes the first character visible at once, since `drawPager` shows
            // `revealCount_ - 1` characters.
            revealCount_ = 2;
            recallShown_ = false;
            hudLink().playSound("pagerSound", kBeepVolume, kBeepVolume, false);
        } else if (recallShown_ && now - lastTick > kRecallShownMs) {
            recallShown_ = false;
        }
    }
    if (revealCount_ != kRevealReady && now - lastTick > kStepMs) {
        // The time left over from the previous step is added so that typing keeps its speed at any
        // frame rate. For example 120 ms gives 120 * 0.02 = 2 whole steps and carries 20 ms.
        const double elapsed = now - lastTick + carry_;
        // Idle lasts a little over 50 ms and separates two lines. Leaving it also restarts the
        // board's fresh frames and drops the carried time.
        if (revealCount_ == kRevealIdle) {
            revealCount_ = kRevealReady;
            boardFrame_ = 0;
            carry_ = 0.0;
        } else {
            revealCount_ += static_cast<int>(elapsed * kStepsPerMs);
            carry_ = static_cast<double>(static_cast<long long>(elapsed) % static_cast<long long>(kStepMs));
        }
        lastTick = now;
    }
    // A complete line counts from 1000 to 1101, that is 101 steps or about 5 s.
    if (revealCount_ > kRevealDone) {
        revealCount_ = kRevealIdle;
        lastTick = now;
        // The line must reach the history before `display_` is emptied below.
        copyLine(history_[historyWrite_], display_);
        historyWrite_ = (historyWrite_ + 1) % kPagerLines;
        display_[0] = 0;
    }
}

// Copies everything except `blink`, which `draw` toggles itself and which must survive a refresh.
void Pager::refreshBoard() {
    HudLink& link = hudLink();
    board_.truck = link.truck();
    board_.player = link.player();
    board_.trailerState = trailerState_;
    board_.kmph = gameState().settings.kmph != 0;
    board_.networkWorldKind = link.networkWorldKind();
    board_.worldTime = link.worldTime();
}

void Pager::draw(ViewSurface& surface, int screenWidth) {
    HudLink& link = hudLink();
    const HudLayout layout = hudLayout(screenWidth);
    ++boardFrame_;
    int perSecond = 1;
    if (!link.serviceScreenActive()) {
        // The average frame length since the world started; the added 1 avoids a division by zero
        // before the first frame.
        const double frameLength = link.worldTime() / (link.worldFrameCount() + 1.0);
        // At an average of 0.04 s this gives 25, so the board refreshes every 25th frame. The
        // lower bound of 1 keeps the modulo below valid. With the service screen active it stays 1
        // and every frame refreshes.
        perSecond = std::max(1, clampReadout(1.0 / std::max(frameLength, 0.001)));
    }
    const int phase = boardFrame_ % perSecond;
    // The counter was raised above, so after a reset the next draw is frame 1.
    const bool fresh = boardFrame_ < kBoardFreshFrames;
    if (phase == 0) board_.blink = !board_.blink;
    if (phase == 0 || fresh) refreshBoard();
    // The values change once a second, but the board is drawn on every
    // frame: the 3-D picture under it is drawn anew each frame, so a board
    // left alone in between would be seen only on the frames it is drawn.
    warning_ = drawBoard(surface, fonts_, tablo_, layout.boardX, board_);
    if (warning_ && board_.truck.present)
        link.playSound("emptytankSound", kWarningVolume, kWarningVolume, true);
    drawPager(surface, layout);
}

void Pager::drawPager(ViewSurface& s, const HudLayout& at) {
    const Font* font = fonts_.matrix;
    // In the ready state the pager is drawn just for a recalled line, which appears whole, without
    // typing or scrolling.
    if (revealCount_ == kRevealReady) {
        if (!recallShown_) return;
        if (pagerMask_) s.drawMaskAt(at.pagerX, at.pagerY, *pagerMask_);
        if (font)
            s.drawTextClipped(*font, at.pagerX + kPagerTextX, at.pagerY + kTextY, kTextWidth, kPagerTextColour,
                              display_);
        return;
    }
    if (pagerMask_) s.drawMaskAt(at.pagerX, at.pagerY, *pagerMask_);
    // Halving the count gives two steps lit and two dark: 2 and 3 are lit, 4 and 5 dark, 6 and 7
    // lit. A line that completes earlier ends the blinking, as its count jumps past the limit.
    if (revealCount_ > kRevealReady && revealCount_ < kLightUntil && (revealCount_ / 2) % 2 == 1 &&
        lightMask_)
        s.drawMaskAt(at.pagerX + kLightX, at.pagerY + kLightY, *lightMask_);
    const int length = static_cast<int>(std::strlen(display_));
    int shown = std::clamp(revealCount_ - 1, 0, length);
    if (revealCount_ >= kRevealComplete) shown = length;
    // Ends typing as soon as the last character is visible: a line of 5 characters gets there at
    // count 6. Without this jump the count would climb through all the steps up to 1000 first.
    if (shown == length && revealCount_ > kRevealReady && revealCount_ < kRevealComplete)
        revealCount_ = kRevealComplete;
    if (!font || shown == 0) return;
    char visible[kPagerLineLength];
    std::memcpy(visible, display_, static_cast<size_t>(shown));
    visible[shown] = 0;
    const char* start = visible;
    const int width = font->textWidth(visible);
    // A line too wide for the window loses characters at its start, so the newest ones stay in
    // view. With a width of 300 and cells of 8, (300 - 247) / 8 + 1 = 7 characters go. The bound
    // by `shown` keeps `start` within the string.
    if (width > kTextWidth) {
        const int cell = std::max(1, font->cellWidth());
        start += std::min(shown, (width - kTextWidth) / cell + 1);
    }
    s.drawTextClipped(*font, at.pagerX + kPagerTextX, at.pagerY + kTextY, kTextWidth + 1, kPagerTextColour, start);
}

Pager* currentPager() {
    return thePager;
}

int pagerPrint(const char* text) {
    return thePager ? thePager->print(text) : 0;
}

void pagerNext() {
    if (thePager) thePager->next();
}

void pagerResetBoard() {
    if (thePager) thePager->resetBoard();
}

// Null also when the pager has no such font, so callers must check the result.
const Font* pagerFont() {
    return thePager ? thePager->fonts().matrix : nullptr;
}
