// The system view's menu (QUIT, RESTART) and its pause box.
#include <memory>
#include <utility>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/screen_panel.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "platform/fs.h"
#include "render/font.h"
#include "render/surface.h"

namespace {

// The system menu's panel: its commands go to the view.
class MenuPanel : public ScreenPanel {
public:
    // Keeps a reference to the view and a plain pointer to the font, so both must outlive the
    // panel.
    MenuPanel(qvSystem& view, Font* font) : ScreenPanel("", 0, font, 0), view_(view) {}
    int onCommand(int command) override { return view_.menuCommand(command); }

private:
    qvSystem& view_;
};

ControlState menuState(int fill, int text, int light, int dark) {
    ControlState s;
    s.fillColour = fill;
    s.textColour = text;
    s.lightColour = light;
    s.darkColour = dark;
    s.translucency = 0.5f;
    return s;
}

}  // namespace

// Loads the font once and keeps it. The .sft file is tried first and the .fon file only if that
// fails; false means that neither could be loaded.
bool qvSystem::loadMenuFont() {
    if (menuFont_) return true;
    menuFont_ = loadFont(platform::resolvePath("menu.sft"));
    if (!menuFont_) menuFont_ = loadFont(platform::resolvePath("menu.fon"));
    return menuFont_ != nullptr;
}

void qvSystem::createMenu() {
    const ControlState normal = menuState(2, 0, 4, 0);
    const ControlState focused = menuState(2, 5, 4, 0);
    // The pressed states swap the light and dark colours, which turns the button's relief round.
    const ControlState pressed = menuState(2, 0, 0, 4);
    const ControlState focusedPressed = menuState(2, 5, 0, 4);
    if (!loadMenuFont()) fatalExit("menu.sft(fon) is absent.");
    auto panel = std::make_unique<MenuPanel>(*this, menuFont_.get());
    auto column = std::make_unique<ControlColumn>("MENU");
    for (auto [name, id] : {std::pair{"QUIT", kCommandQuit}, std::pair{"RESTART", kCommandRestart}}) {
        auto button = std::make_unique<Button>(name, kControlFillTranslucent | kControlFrameTranslucent, id);
        button->states[kStateNormal] = normal;
        button->states[kStateFocused] = focused;
        button->states[kStatePressed] = pressed;
        button->states[kStateFocusedPressed] = focusedPressed;
        column->addChild(std::move(button));
    }
    // Must come before the edges are read below, as it settles the column's size.
    column->layout();
    const int w = width(), h = height();
    // Half of the free width goes to the left and a third of the free height above. For a view of
    // 640 by 480 and a column of 100 by 60 starting at 0, dx is 270 and dy is 140.
    const int dx = (w + column->left - column->right) / 2;
    const int dy = (h + column->top - column->bottom) / 3;
    column->left += dx;
    column->right += dx;
    column->top += dy;
    column->bottom += dy;
    panel->addChild(std::move(column));
    panel->left = panel->top = panel->right = panel->bottom = 0;
    qvSysAppl* app = application();
    // With an application the panel's view is made there; without one this view owns it.
    // dropMenuView tells the two apart by whether ownedMenuView_ is set.
    if (app) {
        menuView_ = app->createPanelView(std::move(panel));
    } else {
        ownedMenuView_ = std::make_unique<PanelView>(parent_, std::move(panel));
        menuView_ = ownedMenuView_.get();
    }
    // The menu starts hidden; onKey activates it.
    menuView_->deactivate();
}

void qvSystem::dropMenuView() {
    if (!menuView_) return;
    if (ownedMenuView_)
        ownedMenuView_.reset();
    else if (qvSysAppl* app = application())
        app->deleteViewLater(menuView_);
    menuView_ = nullptr;
}

// Restart and quit are only noted here, and execute() acts on them after the tasks have run.
// Escape just closes the menu. Any other command returns 0 and changes nothing.
int qvSystem::menuCommand(int command) {
    if (command == kCommandRestart) restartRequest = 1;
    if (command == kCommandQuit) quitRequest = 1;
    if (command == kCommandRestart || command == kCommandQuit || command == kCommandEscape) {
        if (menuView_) menuView_->deactivate();
        if (qvSysAppl* app = application()) app->setActiveView(this);
        return 1;
    }
    return 0;
}

void qvSystem::drawPauseBox() {
    if (!menuFont_) return;
    Surface* s = renderSurface();
    if (!s) return;
    const int w = menuFont_->textWidth("PAUSE");
    const int h = menuFont_->glyphHeight();
    // The box lies 5 pixels outside the text to the left and right, and its lower edge is 5 below
    // the y passed to drawString.
    drawPicture(*s, {130, 90, w + 140, h + 100}, kControlFillTranslucent | kControlFrameTranslucent,
                menuState(2, 0, 4, 0));
    drawString(*s, 135, h + 95, menuFont_.get(), "PAUSE", 5, false);
    // Shows the box at once, without waiting for the end of a frame.
    s->present();
}
