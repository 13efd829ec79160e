// The key help page.
#include "game/front_end/key_help_screen.h"

#include <memory>

#include "engine/button.h"
#include "engine/control_container.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"

namespace {

// Text already at or over the width comes back whole, never cut; the test also keeps the unsigned
// subtraction from wrapping.
std::string padded(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// A plain text in the label template.
std::unique_ptr<Control> label(const std::string& text, Font* font) {
    auto c = std::make_unique<Control>(text.c_str(), kControlNoKeyStop);
    applyTemplate(*c, stateTemplates().label);
    c->font = font;
    c->measure();
    return c;
}

}  // namespace

// "<V>" gets 22 blanks and then "- ", 27 characters in all, so the dashes fall at the same
// character position in each row.
std::string keyHelpKeyText(const char* key) {
    return padded(key, kKeyColumnWidth) + "- ";
}

std::string keyHelpActionText(const char* action) {
    return padded(action, kActionColumnWidth);
}

KeyHelpScreen::KeyHelpScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(makeCursor(kCursorName));
    Font* font = menuFonts().menu.get();
    auto keys = std::make_unique<ControlContainer>("MENU", 0);
    auto actions = std::make_unique<ControlContainer>("MENU", 0);
    // Children are added in front: the last row first.
    for (auto row = kKeyHelpRows.rbegin(); row != kKeyHelpRows.rend(); ++row) {
        keys->addChild(label(keyHelpKeyText(row->key), font));
        actions->addChild(label(keyHelpActionText(row->action), font));
    }
    keys->arrangeColumn(kKeyHelpRowGap);
    actions->arrangeColumn(kKeyHelpRowGap);
    auto columns = std::make_unique<ControlContainer>("MENU", 0);
    // Added in front like the rows, so the keys, added last, come before the actions.
    columns->addChild(std::move(actions));
    columns->addChild(std::move(keys));
    columns->arrangeRow(kKeyHelpColumnGap);

    auto block = std::make_unique<ControlContainer>("MENU", 0);
    // Read once arrangeRow has placed the columns and before `columns` is moved into the block,
    // which leaves the pointer null.
    const int columnsHeight = columns->bottom - columns->top;
    auto ok = std::make_unique<Button>("OK", 0, kCommandAccept);
    applyButtonTemplates(*ok);
    ok->font = font;
    ok->measure();
    placeControl(*ok, 0, columnsHeight + kKeyHelpOkGap);
    block->addChild(std::move(ok));
    block->addChild(std::move(columns));
    block->measure();
    const int height = rect.bottom - rect.top + 1;
    // The rectangle's bottom is inclusive, hence the + 1 above: rows 0 to 599 give 600, and a
    // block 400 high starts at 100.
    placeControl(*block, kKeyHelpShiftRight, (height - (block->bottom - block->top)) / 2);
    // The panel takes ownership; block_ only points at the block.
    block_ = panel.addChild(std::move(block));
}

void KeyHelpScreen::onScreenCommand(int id) {
    if (id != kCommandAccept) return;
    close();
    if (MainMenuScreen* menu = mainMenu()) {
        // While currentPage is set, the menu skips its background and passes events on to that
        // page, so it is cleared before the menu opens. A different current page is left alone.
        if (menu->currentPage == this) menu->currentPage = nullptr;
        menu->open();
    }
}

GameScreen* makeKeyHelpScreen(qvView* parent, const SurfaceRect& rect) {
    return new KeyHelpScreen(parent, rect);
}
