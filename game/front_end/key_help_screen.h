// The key help page of the front end: the default keys in one column, what
// they do in the other, and "OK" below (command 1: back to the main menu).
// The main menu builds it; no command of the menu opens it.
#pragma once

#include <array>
#include <string>

#include "game/front_end/game_screen.h"

struct KeyHelpRow {
    const char* key;
    const char* action;
};
// Top row first. "TV Director", "Rear Camera" and "Choose Camera" name no
// bound action: they are text only.
constexpr std::array<KeyHelpRow, 16> kKeyHelpRows{{
    {"<Home><End><Del><PgDn>", "Chase Camera Control"},
    {" >", "Right View"},
    {" <", "Left  View"},
    {"<V>", "Cockpit Toggle"},
    {"<W>", "Wipers"},
    {"<H>", "Horn"},
    {"<0>", "Recover and Continue"},
    {"<U>", "TV Director"},
    {"<N>", "Rear Camera"},
    {"<C>", "Choose   Camera"},
    {"<M>", "Switch   Camera On/Off"},
    {"<Z>", "Change Gear Down"},
    {"<A>", "Change Gear Up"},
    {"<Left>,<Right>", "Turn"},
    {"<Down>", "Brake"},
    {"<Up>", "Accelerate"},
}};
// The key padded with blanks to 25 characters and ending in "- "; the
// action padded to 22.
constexpr size_t kKeyColumnWidth = 25;
constexpr size_t kActionColumnWidth = 22;
std::string keyHelpKeyText(const char* key);
std::string keyHelpActionText(const char* action);

constexpr int kKeyHelpColumnGap = 4;
constexpr int kKeyHelpRowGap = -5;
constexpr int kKeyHelpOkGap = 30;
constexpr int kKeyHelpShiftRight = 150;

class KeyHelpScreen : public GameScreen {
public:
    KeyHelpScreen(qvView* parent, const SurfaceRect& rect);
    void onScreenCommand(int id) override;
    // The block of the two columns and the OK text.
    ControlContainer* block() const { return block_; }

private:
    ControlContainer* block_ = nullptr;
};

GameScreen* makeKeyHelpScreen(qvView* parent, const SurfaceRect& rect);
