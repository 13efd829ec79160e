/*
 * Asks whether to keep the largest display mode and goes on to a game with either answer. The
 * constructor builds a centred picture with two buttons, activate notes the time, and execute
 * draws the countdown against it. A button and the run-out time both end in onScreenCommand, which
 * either begins the prepared game or tears the session down and starts again in a smaller mode.
 * activate must run before execute, since the countdown is measured from openedAt_.
 */
#include "game/session/confirm_popup.h"

#include <string>
#include <tuple>

#include "engine/control_measures.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/view_surface.h"
#include "game/app/checked_message.h"
#include "game/app/truck_settings.h"
#include "game/front_end/screen_factories.h"
#include "game/session/game_session.h"

namespace {

constexpr int kConfirmTextColour = 4;
constexpr int kTextX = 550;
constexpr int kLineY[3] = {560, 575, 590};
constexpr int kLineMessage[3] = {123, 124, 125};

double (*clockOverride)() = nullptr;

double nowMs() {
    // The game clock counts milliseconds already.
    return clockOverride ? clockOverride() : gameTime();
}

std::string picturePath(const char* name) {
    return std::string(displayPixelMode() == 2 ? "m15\\" : "m16\\") + name;
}

}  // namespace

void setConfirmClock(double (*now)()) {
    clockOverride = now;
}

ConfirmPopup::ConfirmPopup(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    auto group = makeGroup(kControlMask, picturePath(kConfirmPicture).c_str());
    int w = 0, h = 0;
    if (Mask* picture = group->states[0].mask) maskSizeOf(picture, w, h);
    pictureWidth_ = w;
    for (auto [name, id, x, y] :
         {std::tuple{"5yes", kConfirmYes, 128, 96}, std::tuple{"5no", kConfirmNo, 266, 96}}) {
        auto button = makeTextureButton(name, id);
        placeControl(*button, x, y);
        group->addChild(std::move(button));
    }
    group->fitToContent();
    placeControl(*group, (rect.right - rect.left) / 2 - w / 2, (rect.bottom - rect.top) / 2 - h / 2);
    panel.addChild(std::move(group));
}

void ConfirmPopup::activate() {
    GameScreen::activate();
    openedAt_ = nowMs();
}

// The cast cuts towards zero: after 4200 ms, 15 - 4.2 = 10.8 shows as 10.
int ConfirmPopup::secondsLeft() const {
    return static_cast<int>(15.0 - (nowMs() - openedAt_) * 0.001);
}

std::string ConfirmPopup::line(int which) const {
    if (which == 2) return formatGameMessage(kLineMessage[2], {secondsLeft()});
    return formatGameMessage(kLineMessage[which], {});
}

void ConfirmPopup::execute() {
    GameScreen::execute();
    Font* font = menuFonts().menu.get();
    Font* measure = menuFonts().large.get();
    if (font && measure && surface()) {
        for (int i = 0; i < 3; ++i) {
            const std::string text = line(i);
            // Centres the line over the picture's width: a 400-wide picture and a 300-wide text
            // give 550 + 50 = 600.
            const int x = kTextX + (static_cast<int>(pictureWidth_) - textWidthOf(measure, text.c_str())) / 2;
            surface()->drawTextClipped(*font, x, kLineY[i] + fontHeightOf(font), width() - x, kConfirmTextColour,
                                       text.c_str());
        }
    }
    // Comes last because the answer closes this popup and restarts the game.
    if (nowMs() - openedAt_ > kConfirmWaitMs) onScreenCommand(kConfirmNo);
}

void ConfirmPopup::onScreenCommand(int id) {
    if (id == kConfirmYes) {
        // largeModeAsked reads this entry, so later starts in this mode go ahead without the
        // question.
        writeIniInt("EFFECTS", "slarge", 0, kTruckIni);
        close();
        beginNewGame(wantsNewGameMovie() ? 1 : 0);
    } else if (id == kConfirmNo) {
        close();
        // The group changes before startGame, which would otherwise find the largest mode again
        // and ask once more.
        setDisplayModeGroup(kGroup1024);
        leaveGame();
        startGame(nullptr, 0);
    }
}
