// The dashboard board along the top edge of the screen: race place and
// times, the orders, speed, gear, engine speed, semitrailer, fuel and damage
// gauges and the race indicator or the compass of the race world. Its values
// are a snapshot the pager refreshes about once a second; the glyph rules
// are pure functions so each can be checked on its own.
#pragma once

#include <string>

#include "game/hud/hud_link.h"

class Font;
class Texture;
class ViewSurface;

// Where the board and the pager stand for a screen width.
struct HudLayout {
    int boardX = 0;  // the board's base x (items are placed from it)
    int pagerX = 0;
    int pagerY = 0;
};
HudLayout hudLayout(int screenWidth);

// The board's fonts: labels in the matrix font, numbers and icons in the
// icon font (numbers with 16 added to every character code).
struct HudFonts {
    const Font* matrix = nullptr;
    const Font* icon = nullptr;
};

// A readout as an int for "%d": not-a-number is 0, huge values are held
// inside ±1e9.
int clampReadout(double value);
// The speed shown: km/h from m/s, or miles per hour (km/h / 1.6) when
// [CAR] `kmph` is 0.
int boardSpeed(double metresPerSecond, bool kmph);
// 'R' for gear 0, 'N' for gear 1, '1' upwards from gear 2 (up to '9').
char gearCharacter(int gear);
// The fuel level b (0 to 9, 0 for an empty tank) and the damage level h
// (0 to 9, 9 intact); each glyph is the character 80 + level.
int fuelLevel(double fuelState);
int damageLevelGlyph(double damageLevel);
// A fuel state below this sounds the warning.
constexpr double kFuelWarning = 0.02;
// The race indicator's glyph for the player's indicator type (0: none).
char raceIndicatorGlyph(int type);
// The compass's two characters for the direction to the check point in the
// truck's frame (c ahead-right component, s its second).
const char* compassIcon(double c, double s);
// The direction from the truck at (x, y) to the next check point of the
// race world: by the last check point passed (0 or 1), else zero.
qvVector compassDirection(int lastCheckPoint, double x, double y);

// The board's snapshot.
struct BoardValues {
    HudTruck truck;
    HudPlayer player;
    int trailerState = 0;  // the pager's semitrailer state
    bool blink = false;
    bool kmph = true;
    int networkWorldKind = -1;
    double worldTime = 0.0;
};

// Draws the board at the layout's base x (`tablo` at base − 469, 0); true
// when something raised the warning (the caller then plays the warning
// sound looped).
bool drawBoard(ViewSurface& surface, const HudFonts& fonts, const Texture* tablo, int baseX,
               const BoardValues& values);

// Message `number` with its one "%c" filled with the character (any other
// conversion: the text as it stands).
std::string formatCharacterMessage(int number, char c);
