// The question before a game in the largest display mode (1600 by 1200):
// "yes" (160) keeps the mode and never asks again ([EFFECTS] `slarge` 0),
// "no" (161) or 15 seconds without an answer restarts the game in the
// 1024 by 768 group. Its texts are messages 123, 124 and 125, the last
// filled with the whole seconds left.
#pragma once

#include "game/front_end/game_screen.h"

constexpr int kConfirmYes = 160;
constexpr int kConfirmNo = 161;
constexpr double kConfirmWaitMs = 15000;
constexpr const char* kConfirmPicture = "MenuPopupA5.msk";

class ConfirmPopup : public GameScreen {
public:
    ConfirmPopup(qvView* parent, const SurfaceRect& rect);

    // Shows the popup and notes the time.
    void activate() override;
    // The controls, the texts, and the answer "no" once the time is up.
    void execute() override;
    void onScreenCommand(int id) override;

    // The whole seconds left to answer (message 125's number).
    int secondsLeft() const;
    // The three texts as drawn (message 125 through the checked formatter).
    std::string line(int which) const;

private:
    double openedAt_ = 0;
    double pictureWidth_ = 0;
};

// The game clock the popup counts with, in milliseconds (null restores the
// game clock).
void setConfirmClock(double (*now)());
