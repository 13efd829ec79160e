/*
 * Checks the dashboard board on two levels: small functions that turn truck state into glyphs,
 * digits and places, and whole drawings of the board into a recording surface. A draw test sets
 * fields of `values`, calls draw(), which empties the recorded calls and draws again, then looks
 * texts up by their pixel position. Values stay set from one draw to the next within a test, so
 * later steps build on earlier ones. draw() passes on drawBoard's result, which is expected to be
 * true on very low fuel and on a high race proximity.
 */
#include "game/hud/dashboard_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/world/ai_player.h"
#include "game/tests/hud_fixture.h"

namespace {

TEST(DashboardGlyphs, FuelAndDamageLevels) {
    struct Case {
        double state;
        int fuel;    // 80 + b is the glyph
        int damage;  // for a damage level equal to the state
    };
    // The two scales run in opposite directions: a full tank and an undamaged truck both give 9,
    // an empty tank and full damage both give 0.
    const Case cases[] = {{0.0, 0, 9}, {0.02, 2, 8}, {0.5, 6, 4}, {1.0, 9, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fuelLevel(c.state), c.fuel) << c.state;
        EXPECT_EQ(damageLevelGlyph(c.state), c.damage) << c.state;
    }
    // NaN gives 0 on both scales, the reading of an empty tank and of full damage, while finite
    // values out of range take the nearer end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fuelLevel(nan), 0);
    EXPECT_EQ(fuelLevel(-3.0), 0);
    EXPECT_EQ(damageLevelGlyph(nan), 0);
    EXPECT_EQ(damageLevelGlyph(-5.0), 9);
    EXPECT_EQ(damageLevelGlyph(7.0), 0);
}

TEST(DashboardGlyphs, GearsSpeedAndReadouts) {
    // Gear numbers start at reverse, so a forward gear shows one less than its number: 6 reads
    // '5'. Numbers beyond either end stay at '9' or 'R', which keeps the result one character.
    EXPECT_EQ(gearCharacter(0), 'R');
    EXPECT_EQ(gearCharacter(1), 'N');
    EXPECT_EQ(gearCharacter(2), '1');
    EXPECT_EQ(gearCharacter(6), '5');
    EXPECT_EQ(gearCharacter(40), '9');
    EXPECT_EQ(gearCharacter(-4), 'R');
    EXPECT_EQ(boardSpeed(10.0, true), 36);
    // 10 m/s is 36 km/h, and the fraction of 22.5 is dropped, not rounded up to 23.
    EXPECT_EQ(boardSpeed(10.0, false), 22);  // 36 / 1.6 = 22.5
    EXPECT_EQ(boardSpeed(-10.0, true), -36);
    EXPECT_EQ(boardSpeed(std::numeric_limits<double>::quiet_NaN(), true), 0);
    // Converting a double that an int can't hold is undefined in C++, so the value has to be
    // limited before the conversion.
    EXPECT_EQ(clampReadout(1e30), 1000000000);
    EXPECT_EQ(clampReadout(-std::numeric_limits<double>::infinity()), -1000000000);
}

TEST(DashboardGlyphs, CompassIcons) {
    struct Case {
        double c, s;
        const char* icon;
    };
    // The sign of the sine picks between two icons at a cosine of 0.5, 0 or -0.5. Near the ends,
    // at 0.9 and -0.9, both signs share one icon.
    const Case cases[] = {{0.9, 0.1, "de"},   {0.5, 0.5, "bc"},  {0.0, 1.0, "`a"},  {-0.5, 0.5, "no"},
                          {-0.9, 0.1, "lm"},  {0.9, -0.1, "de"}, {0.5, -0.5, "fg"}, {0.0, -1.0, "hi"},
                          {-0.5, -0.5, "jk"}, {-0.9, -0.1, "lm"}};
    for (const Case& c : cases) EXPECT_STREQ(compassIcon(c.c, c.s), c.icon) << c.c << " " << c.s;
    // The result is the check point minus the given position: 31 + 4500 and 372 - 6000 put the
    // first one at (4531, -5628). The compass test below places its truck around that point.
    const qvVector first = compassDirection(0, 31, 372);
    EXPECT_FLOAT_EQ(first.x, 4500);
    EXPECT_FLOAT_EQ(first.y, -6000);
    const qvVector second = compassDirection(1, 196, 241);
    EXPECT_FLOAT_EQ(second.x, 2000);
    EXPECT_FLOAT_EQ(second.y, -4000);
    // Index 2 has no check point to aim at and gives the zero vector, even from the origin.
    const qvVector none = compassDirection(2, 0, 0);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(DashboardGlyphs, LayoutByWidth) {
    struct Case {
        int width, board, pagerX, pagerY;
    };
    // Board and pager move together. At 640 and 800 the pager is 180 right of the board, and the
    // 160 extra pixels shift both by half, 80. From 1024 on the distance is 692 and the pager sits
    // higher, at 11.
    const Case cases[] = {{640, -10, 170, 50},
                          {800, 70, 250, 50},
                          {1024, -10, 682, 11},
                          {1204, -10, 682, 11},
                          {1600, 469, 1161, 11}};
    for (const Case& c : cases) {
        const HudLayout l = hudLayout(c.width);
        EXPECT_EQ(l.boardX, c.board) << c.width;
        EXPECT_EQ(l.pagerX, c.pagerX) << c.width;
        EXPECT_EQ(l.pagerY, c.pagerY) << c.width;
    }
}

class DashboardDrawTest : public hud::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // Without this flag the board draws nothing, as NothingWithoutATruck checks.
        values.truck.present = true;
        values.truck.physical = true;
    }
    bool draw() {
        // Old calls must go first, or the lookups below could find a text of the previous drawing.
        surface.calls.clear();
        return drawBoard(surface, {matrix.get(), icon.get()}, nullptr, 0, values);
    }
    // The icon-font text drawn at (x, y), "" when none.
    std::string iconAt(int x, int y) {
        // The space at the end keeps y 38 from matching 380. A recorded call ends in its quoted
        // text, so cutting after the first quote and dropping two characters leaves the bare text.
        const std::string prefix = "text2 " + std::to_string(x) + " " + std::to_string(y) + " ";
        for (const auto& c : surface.calls)
            if (c.rfind(prefix, 0) == 0) return c.substr(c.find('\'') + 1, c.size() - c.find('\'') - 2);
        return "";
    }
    std::string labelAt(int x, int y) {
        // The space after "text" keeps icon-font calls, recorded as "text2", out of this lookup.
        const std::string prefix = "text " + std::to_string(x) + " " + std::to_string(y) + " ";
        for (const auto& c : surface.calls)
            if (c.rfind(prefix, 0) == 0) return c.substr(c.find('\'') + 1, c.size() - c.find('\'') - 2);
        return "";
    }
    // Digits drawn in the icon font come 16 codes up.
    static std::string shifted(const std::string& digits) {
        std::string s = digits;
        // '3' (51) becomes 'C' (67), so "36" is expected as "CF". The colon of a time moves up as
        // well, to 'J'.
        for (char& c : s) c = static_cast<char>(c + 16);
        return s;
    }
    BoardValues values;
};

TEST_F(DashboardDrawTest, SpeedGearAndUnits) {
    values.truck.speed = 10.0;
    values.truck.gear = 0;
    draw();
    // Right-aligned to 287: two 6-pixel glyphs start at 275.
    EXPECT_EQ(iconAt(275, 38), shifted("36"));
    EXPECT_EQ(labelAt(291, 40), "km/h");
    EXPECT_EQ(labelAt(361, 23), "GR");
    values.kmph = false;
    values.truck.gear = 1;
    values.truck.automatic = true;
    draw();
    EXPECT_EQ(iconAt(275, 38), shifted("22"));
    EXPECT_EQ(labelAt(291, 40), "MpH");
    // An automatic gearbox shows "A" for "G" and has its text 15 pixels further right, so the
    // lookup position changes too.
    EXPECT_EQ(labelAt(376, 23), "AN");
    values.truck.gear = 2;
    values.truck.automatic = false;
    draw();
    EXPECT_EQ(labelAt(361, 23), "G1");
}

TEST_F(DashboardDrawTest, FuelAndDamageGaugesBlinkWhenLow) {
    struct Case {
        double fuel;
        bool blink;
        const char* glyph;  // "" when hidden
        bool warns;
    };
    // The last glyph character is 80 plus the fuel level: 0.5 gives level 6, 86, 'V'. At 0.02 the
    // gauge shows in the lit blink phase alone but does not warn yet; at 0.01 it warns. The
    // warning at 0.0 comes with the gauge hidden, so it does not depend on the phase.
    const Case cases[] = {{1.0, false, "?Y", false}, {0.5, false, "?V", false}, {0.02, false, "", false},
                          {0.02, true, "?R", false}, {0.01, true, "?R", true},  {0.0, false, "", true}};
    for (const Case& c : cases) {
        values.truck.fuelState = c.fuel;
        values.blink = c.blink;
        EXPECT_EQ(draw(), c.warns) << c.fuel;
        EXPECT_EQ(iconAt(512, 40), c.glyph) << c.fuel;
    }
    values.truck.fuelState = 1.0;
    values.truck.damageLevel = 0.0;
    values.blink = false;
    draw();
    EXPECT_EQ(iconAt(553, 40), "OY");
    // Full damage is glyph 0, 'P', and blinks like low fuel: hidden in the dark phase, drawn in
    // the lit one.
    values.truck.damageLevel = 1.0;
    draw();
    EXPECT_EQ(iconAt(553, 40), "");
    values.blink = true;
    draw();
    EXPECT_EQ(iconAt(553, 40), "OP");
}

TEST_F(DashboardDrawTest, RaceItemsAndOrders) {
    values.player.attached = true;
    values.player.competing = true;
    values.player.place = 2;
    values.player.racers = 4;
    values.player.raceTime = 125.0;
    values.player.orders = 3;
    // An order time that is not a number must still print as a time, here 00:00.
    values.player.orderTime = std::numeric_limits<double>::quiet_NaN();
    draw();
    EXPECT_EQ(labelAt(26, 23), "Pl");
    EXPECT_EQ(iconAt(26, 43), shifted("2"));
    EXPECT_EQ(labelAt(44, 38), "of");  // centred on 50
    EXPECT_EQ(iconAt(63, 43), shifted("4"));
    EXPECT_EQ(iconAt(85, 43), shifted("02:05"));
    EXPECT_EQ(labelAt(210, 23), "3");
    EXPECT_EQ(iconAt(158, 43), shifted("00:00"));
}

TEST_F(DashboardDrawTest, RaceIndicatorAndCompass) {
    values.player.flags = static_cast<int>(kPlayerRacing);
    values.player.indicator = 2;
    // Proximity 50 draws the indicator without a warning; 90 makes the same drawing return true.
    values.player.raceProximity = 50;
    EXPECT_FALSE(draw());
    EXPECT_EQ(iconAt(608, 40), "]");
    values.player.raceProximity = 90;
    EXPECT_TRUE(draw());
    // Not racing: the race world's compass points at the first check point.
    values.player.flags = 0;
    values.networkWorldKind = 1;
    values.player.lastCheckPoint = 0;
    values.truck.matrix.row[3] = {4531, -6628, 0};  // 1000 south of it
    draw();
    EXPECT_EQ(iconAt(608, 40), "`a");               // straight ahead (+y)
    values.truck.matrix.row[3] = {4531, -5625, 0};  // within 10: none
    draw();
    EXPECT_EQ(iconAt(608, 40), "");
    // Past the last check point there is no direction, so no icon appears although the truck is
    // far from both points.
    values.player.lastCheckPoint = 2;
    values.truck.matrix.row[3] = {0, 0, 0};
    draw();
    EXPECT_EQ(iconAt(608, 40), "");
}

TEST_F(DashboardDrawTest, NothingWithoutATruck) {
    values.truck.present = false;
    EXPECT_FALSE(draw());
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(DashboardDrawTest, GearMessageWithAForeignConversionShowsRaw) {
    // The one argument passed is a character. "%d" before "%c", or a second "%c", would make a
    // printf call read an argument that was never given, so such a text comes back unformatted. A
    // number the table lacks gives an empty text.
    loadTable({{92, "G%d%c"}});
    EXPECT_EQ(formatCharacterMessage(92, 'N'), "G%d%c");
    loadTable({{92, "%c%c"}});
    EXPECT_EQ(formatCharacterMessage(92, 'N'), "%c%c");
    EXPECT_EQ(formatCharacterMessage(500, 'N'), "");
}

}  // namespace
