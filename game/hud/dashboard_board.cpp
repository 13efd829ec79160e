// The dashboard board.
#include "game/hud/dashboard_board.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/world/ai_player.h"
#include "ai/world/message_format.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "render/font.h"

namespace {

// The picture is drawn this far left of the base x.
constexpr int kTabloOffset = 469;
// Board text is drawn in palette colour 0 (the fonts carry their colours)
// and never clipped by width.
constexpr int kBoardTextColour = 0;
constexpr int kNoClip = 4096;
// Codes of the icon font's number glyphs start 16 above the characters.
constexpr int kIconDigitShift = 16;
constexpr double kMetresPerSecondToKmh = 3.6;
constexpr double kKmhPerMph = 1.6;
// Race proximity: warns between these, blinks above the first, shows up to
// the last.
constexpr double kProximityBlink = 60.0;
constexpr double kProximityWarn = 80.0;
constexpr double kProximityShown = 100.0;
constexpr int kBallWorld = 2;
constexpr int kRaceWorld = 1;
constexpr double kCompassNear = 10.0;

// Draws nothing for a missing font or for null or empty text, so the callers below pass fonts and
// messages on without checking them.
void text(ViewSurface& s, const Font* font, int x, int y, const char* t) {
    if (font && t && *t) s.drawTextClipped(*font, x, y, kNoClip, kBoardTextColour, t);
}

int width(const Font* font, const char* t) {
    return font && t ? font->textWidth(t) : 0;
}

// A number in the icon font: every character moved up by 16.
void iconNumber(ViewSurface& s, const Font* icon, int x, int y, const char* digits, bool rightAligned) {
    char shifted[32];
    // The loop stops one short of the buffer to keep room for the terminator, so digits past 31
    // are cut. '7' (55) becomes 'G' (71), and the colon of a time is shifted the same way.
    size_t n = 0;
    for (; digits[n] && n + 1 < sizeof shifted; ++n)
        shifted[n] = static_cast<char>(static_cast<unsigned char>(digits[n]) + kIconDigitShift);
    shifted[n] = 0;
    // Measured on the shifted text, since those are the glyphs drawn.
    if (rightAligned) x -= width(icon, shifted);
    text(s, icon, x, y, shifted);
}

void iconInt(ViewSurface& s, const Font* icon, int x, int y, int value, bool rightAligned = false) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    iconNumber(s, icon, x, y, digits, rightAligned);
}

void iconTime(ViewSurface& s, const Font* icon, int x, int y, double seconds) {
    // Negative or not-a-number times show as 00:00. Minutes are not carried into hours: 3725 s
    // reads 62:05.
    const int total = std::max(0, clampReadout(seconds));
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02d:%02d", total / 60, total % 60);
    iconNumber(s, icon, x, y, digits, false);
}

}  // namespace

HudLayout hudLayout(int w) {
    // Each bound is inclusive. Only the widest layout puts the picture's left edge at 0 (469 -
    // 469); the others start it off the screen's left side.
    if (w <= 640) return {-10, 170, 50};
    if (w <= 800) return {70, 250, 50};
    if (w <= 1204) return {-10, 682, 11};
    return {469, 1161, 11};
}

int clampReadout(double value) {
    // Clamping would let not-a-number through, and converting that to int is undefined. The limit
    // below fits an int, so even infinities convert; fractions are cut towards zero.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

int boardSpeed(double metresPerSecond, bool kmph) {
    // 25 m/s gives 90 km/h, or 56.25 and so 56 in miles per hour.
    double v = metresPerSecond * kMetresPerSecondToKmh;
    if (!kmph) v /= kKmhPerMph;
    return clampReadout(v);
}

char gearCharacter(int gear) {
    if (gear <= 0) return 'R';
    if (gear == 1) return 'N';
    return static_cast<char>('1' + std::min(gear - 2, 8));
}

int fuelLevel(double fuelState) {
    // Written as a negated test so that not-a-number counts as empty, along with zero and negative
    // states.
    if (!(fuelState > 0.0)) return 0;
    // Any fuel at all shows at least level 2; half a tank gives 6, and from 0.875 up the level is
    // held at 9.
    return std::min(9, clampReadout(2.0 + 8.0 * fuelState));
}

int damageLevelGlyph(double damageLevel) {
    if (std::isnan(damageLevel)) return 0;
    // The factor 9.1 keeps the top level through slight damage: 0.01 still gives 9, while 0.5
    // gives 4.
    return std::clamp(clampReadout((1.0 - damageLevel) * 9.1), 0, 9);
}

char raceIndicatorGlyph(int type) {
    switch (type) {
        case 1:
            return '<';
        case 2:
            return ']';
        case 3:
            return ';';
        case 4:
            return '=';
        default:
            return 0;
    }
}

const char* compassIcon(double c, double s) {
    // For a unit direction c is the cosine of its angle from the truck's x axis, and the sign of s
    // picks the side. The two end icons are shared by both sides: c 0.5 gives "bc" or "fg", but c
    // 0.9 gives "de" either way.
    if (s > 0) {
        if (c > 0.85) return "de";
        if (c > 0.35) return "bc";
        if (c > -0.35) return "`a";
        if (c > -0.85) return "no";
        return "lm";
    }
    if (c > 0.85) return "de";
    if (c > 0.35) return "fg";
    if (c > -0.35) return "hi";
    if (c > -0.85) return "jk";
    return "lm";
}

qvVector compassDirection(int lastCheckPoint, double x, double y) {
    if (lastCheckPoint == 0) return {static_cast<float>(4531 - x), static_cast<float>(-5628 - y), 0};
    if (lastCheckPoint == 1) return {static_cast<float>(2196 - x), static_cast<float>(-3759 - y), 0};
    // A zero vector fails the length test in drawBoard, so no compass appears.
    return {0, 0, 0};
}

std::string formatCharacterMessage(int number, char c) {
    const char* t = messageText(number);
    std::string out;
    bool filled = false;
    const bool fits = walkMessageText(t, out, [&](const char* p, std::string& o) -> const char* {
        // Null refuses the conversion; a second "%c" is refused too, as there is only one
        // character to give.
        if (filled || p[1] != 'c') return nullptr;
        o += c;
        filled = true;
        return p + 2;
    });
    return fits ? out : std::string(t ? t : "");
}

bool drawBoard(ViewSurface& s, const HudFonts& f, const Texture* tablo, int bx, const BoardValues& v) {
    // Without a truck nothing is drawn and no warning is raised, whatever the other values hold.
    if (!v.truck.present) return false;
    bool warn = false;
    if (tablo) s.drawTextureAt(bx - kTabloOffset, 0, *tablo);
    const HudPlayer& p = v.player;
    if (p.competing) {
        text(s, f.matrix, bx + 26, 23, messageText(89));
        iconInt(s, f.icon, bx + 26, 43, p.place);
        const char* of = messageText(95);
        text(s, f.matrix, bx + 50 - width(f.matrix, of) / 2, 38, of);
        iconInt(s, f.icon, bx + 63, 43, p.racers);
    }
    if (p.attached) {
        text(s, f.matrix, bx + 85, 23, messageText(90));
        iconTime(s, f.icon, bx + 85, 43, p.raceTime);
    }
    if (p.orders > 0) {
        text(s, f.matrix, bx + 154, 23, messageText(101));
        char count[16];
        std::snprintf(count, sizeof count, "%d", p.orders);
        text(s, f.matrix, bx + 210, 23, count);
        iconTime(s, f.icon, bx + 158, 43, p.orderTime);
    }
    iconInt(s, f.icon, bx + 287, 38, boardSpeed(v.truck.speed, v.kmph), true);
    text(s, f.matrix, bx + 291, 40, v.kmph ? messageText(93) : "MpH");
    if (v.truck.physical && v.truck.warning != 0 && v.blink) text(s, f.icon, bx + 315, 40, "[\\");
    const std::string gear = formatCharacterMessage(v.truck.automatic ? 91 : 92, gearCharacter(v.truck.gear));
    text(s, f.matrix, bx + 361 + (v.truck.automatic ? 15 : 0), 23, gear.c_str());
    iconInt(s, f.icon, bx + 386, 43, clampReadout(v.truck.engineSpeed * 0.6), true);
    text(s, f.matrix, bx + 386, 40, messageText(94));

    // State 1 shows "MN" steadily and state 2 alternates the icons and warns; any other state
    // shows "KL".
    const char* trailer = v.trailerState == 1 ? "MN" : "KL";
    if (v.trailerState == 2) {
        trailer = v.blink ? "MN" : "KL";
        warn = true;
    }
    text(s, f.icon, bx + 458, 40, trailer);

    const int b = fuelLevel(v.truck.fuelState);
    // Levels 0 to 3, less than a quarter tank, show only in the blink's on phase. The sound starts
    // much later, below kFuelWarning.
    if (b > 3 || v.blink) {
        const char fuel[3] = {'?', static_cast<char>(80 + b), 0};
        text(s, f.icon, bx + 512, 40, fuel);
    }
    if (v.truck.fuelState < kFuelWarning) warn = true;
    const int h = damageLevelGlyph(v.truck.damageLevel);
    if (h > 3 || v.blink) {
        const char damage[3] = {'O', static_cast<char>(80 + h), 0};
        text(s, f.icon, bx + 553, 40, damage);
    }

    const bool racing = (p.flags & kPlayerRacing) != 0 && v.networkWorldKind != kBallWorld;
    const double proximity = p.raceProximity;
    // Negative distances pass too, so the glyph stays steady on the road. A racer beyond the limit
    // falls through to the compass in the race world.
    if (racing && proximity <= kProximityShown) {
        if (proximity > kProximityWarn && proximity < kProximityShown) warn = true;
        bool visible = true;
        if (proximity > kProximityBlink) {
            // The glyph shows while the whole part of the phase is odd, so it flips faster further
            // out: about 0.5 times a second just past 60, 1.5 at 80 and 2.5 at 100.
            const double phase = ((proximity - kProximityBlink) * 0.05 + 0.5) * v.worldTime;
            visible = (static_cast<long long>(clampReadout(phase)) & 1) != 0;
        }
        const char glyph[2] = {raceIndicatorGlyph(p.indicator), 0};
        if (visible && glyph[0]) text(s, f.icon, bx + 608, 40, glyph);
    } else if (v.networkWorldKind == kRaceWorld) {
        const qvMatrix& m = v.truck.matrix;
        qvVector d = compassDirection(p.lastCheckPoint, m.row[3].x, m.row[3].y);
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Close to the check point the compass is left out, which also keeps the division below
        // away from zero.
        if (length > kCompassNear) {
            d /= static_cast<float>(length);
            // Turned into the truck's frame, so the icon changes as the truck steers even when it
            // stays in place.
            const qvVector local = rotate(d, inverse(m));
            text(s, f.icon, bx + 608, 40, compassIcon(local.x, local.y));
        }
    }
    return warn;
}
