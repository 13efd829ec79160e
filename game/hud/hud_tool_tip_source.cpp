// The mouse's tool tip.
#include "game/hud/hud_tool_tip_source.h"

#include <climits>
#include <string>

#include "engine/control.h"
#include "engine/game_clock.h"
#include "engine/sys_appl.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_panels.h"

namespace {

constexpr const char* kTipCaps[3] = {"tip1_left.msk", "tip1_midd.msk", "tip1_right.msk"};

// Where the mouse last moved, and when.
struct MouseRest {
    int x = INT_MIN, y = INT_MIN;
    double movedAt = 0;
};
MouseRest mouseRest;

}  // namespace

int toolTipIdOf(const Control* control) {
    if (!control) return 0;
    const int id = control->id;
    return id == 2 || id >= 101 ? id : 0;
}

void drawMouseToolTip(ViewSurface& screen) {
    const qvSysAppl* app = application();
    if (!app) return;
    const double now = gameTime();
    if (app->cursorX != mouseRest.x || app->cursorY != mouseRest.y) {
        mouseRest.x = app->cursorX;
        mouseRest.y = app->cursorY;
        mouseRest.movedAt = now;
    }
    // The rest time is the mouse's own: a tip cleared when it went keeps
    // no time of its own.
    ToolTipState& tip = toolTipState();
    tip.tipId = toolTipIdOf(hoveredControl);
    tip.movedAt = mouseRest.movedAt;
    Mask* caps[3];
    for (int i = 0; i < 3; ++i)
        caps[i] = findMask((std::string(pictureFolder()) + "\\" + kTipCaps[i]).c_str());
    drawToolTip(screen, tip, app->cursorX, app->cursorY, now, caps, menuFonts().menu.get());
}
