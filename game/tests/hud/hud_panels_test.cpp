/*
 * Checks the panels drawn over the game, from help rows and score tables to race results, the
 * truck diagram and tool tips. The rules behind them (order, ranking, lengths, places) are tested
 * as plain functions on hand-made rows, and the drawing functions run against a recording surface
 * whose call strings are compared, so a moved pixel or a changed number format fails. Two tests
 * instead fill the simulation's player list or the session's station tables and let the panels
 * gather their own rows. Those tables outlive a test, so both tests reset them before use and
 * again at the end.
 */
#include "game/hud/hud_panels.h"
#include "game/front_end/game_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/world_registries.h"
#include "game/app/station_names.h"
#include "game/app/still_picture.h"
#include "game/hud/hud_overlays.h"
#include "game/network/score_counters.h"
#include "game/tests/hud_fixture.h"
#include "render/mask.h"
#include "testkit/recording_game_link.h"

namespace hud_panels_test {

class HudPanelsTest : public hud::HudFixture {};

TEST(HudPanelRules, HelpRowPlaces) {
    struct Case {
        int index;
        bool fixed;
        int x, y;
    };
    // A column holds 18 rows, 20 pixels apart, and columns are 170 apart. Index 37 is 2 * 18 + 1:
    // x 25 + 340 = 365, y 472 + 20 = 492. The fixed rows here follow the same arithmetic.
    const Case cases[] = {{0, false, 25, 472},   {17, false, 25, 812}, {18, false, 195, 472},
                          {37, false, 365, 492}, {0, true, 25, 472},   {19, true, 195, 492}};
    for (const Case& c : cases) {
        const PanelPoint p = helpRowPlace(c.index, c.fixed);
        EXPECT_EQ(p.x, c.x) << c.index;
        EXPECT_EQ(p.y, c.y) << c.index;
    }
}

// Sets just name, kind and share; a test that needs staff, capacity or a logo fills them in on the
// returned rows, the rest keep their defaults.
std::vector<ScoreRow> players(std::initializer_list<std::tuple<const char*, int, double>> list) {
    std::vector<ScoreRow> rows;
    for (const auto& [name, kind, share] : list) {
        ScoreRow r;
        r.name = name;
        r.kind = kind;
        r.share = share;
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> names(const std::vector<ScoreRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

TEST(HudPanelRules, ScoreOrderPutsLivePlayersFirstAmongEquals) {
    // Three rows tie at 0.1. "me" is live (kind 1) and moves ahead of both, while "c1" and "c4"
    // keep their list order, so the sort has to be stable for full ties.
    auto rows = players(
        {{"c1", 2, 0.1}, {"live", 1, 0.2}, {"c2", 2, 0.2}, {"c3", 2, 0.3}, {"c4", 2, 0.1}, {"me", 1, 0.1}});
    sortScoreRows(rows);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"c3", "live", "c2", "me", "c1", "c4"}));
}

TEST(HudPanelRules, CurrentPlayerIsAppendedUnderTheTenth) {
    std::vector<ScoreRow> rows;
    for (int i = 0; i < 14; ++i) {
        ScoreRow r;
        r.name = "p" + std::to_string(i);
        r.kind = 2;
        // Shares fall from 1.0 to 0.35, so the sort leaves the rows in place and p12 stays at
        // index 12, outside the first ten.
        r.share = 1.0 - i * 0.05;
        r.current = i == 12;
        rows.push_back(r);
    }
    sortScoreRows(rows);
    // The result holds indexes into the sorted rows, not copies, so it must be read against the
    // same, unchanged vector.
    std::vector<int> shown = shownScoreRows(rows, 10);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(rows[static_cast<size_t>(shown.back())].name, "p12");
    rows[12].current = false;
    // Row 3 is already among the ten, so the current player is not added a second time.
    rows[3].current = true;
    EXPECT_EQ(shownScoreRows(rows, 10).size(), 10u);
    EXPECT_TRUE(shownScoreRows({}, 10).empty());
}

TEST_F(HudPanelsTest, ScoreTableRows) {
    auto rows = players({{"Ann", 1, 0.25}, {"Bob", 2, 0.5}});
    rows[0].staff = 3;
    rows[0].capacity = 42.25;
    rows[0].current = true;
    // The rows go in unsorted and the table puts Bob's 50% first, so it does its own ordering.
    // Rows are 33 pixels apart. 42.25 is exact in binary, a tie at one decimal, and prints as
    // 42.2; a zero capacity is padded to four characters.
    drawScoreTable(surface, 17, 471, 10, rows, matrix.get());
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"text 62 494 w70 c0 'Bob'", "text 152 494 w4096 c0 '50%'",
                                        "text 237 494 w4096 c0 '0'", "text 287 494 w4096 c0 ' 0.0'",
                                        "text 62 527 w70 c0 'Ann'", "text 152 527 w4096 c0 '25%'",
                                        "text 237 527 w4096 c0 '3'", "text 287 527 w4096 c0 '42.2'"}));
}

TEST_F(HudPanelsTest, ACompanyWithStaffShowsItsLogoBesideItsRow) {
    // Static, because the lookup below is a lambda without captures and can reach no ordinary
    // local.
    static fakes::FakePicture icon{30, 30};
    surface.name(&icon, "icon3");
    setPictureLookup(
        [](const char* name) -> void* { return std::string(name) == "m_16\\icon3.msk" ? &icon : nullptr; });
    auto rows = players({{"Ann", 1, 0.25}, {"Bob", 2, 0.5}});
    rows[0].hasLogo = true;
    // Logo numbers start at 0 and picture names at 1, so logo 2 is looked up as icon3.
    rows[0].logo = 2;
    rows[1].logo = 2;  // no staff: no logo
    drawScoreTable(surface, 17, 471, 10, rows, matrix.get());
    // The lookup is shared state and would otherwise stay in place for the tests that follow.
    setPictureLookup(nullptr);
    std::vector<std::string> masks;
    for (const std::string& c : surface.calls)
        if (c.rfind("mask", 0) == 0) masks.push_back(c);
    // Ann is in the second row, whose text is at 527; her logo starts 23 pixels higher, at 504.
    EXPECT_EQ(masks, (std::vector<std::string>{"mask icon3 17 504"}));
}

TEST(HudPanelRules, RaceRanking) {
    // Cy's 9.5 is too short to count as a race time and drops out, or he would win. The others are
    // ranked with the shortest time first: Bob, Ann, Dee.
    const std::vector<RaceEntry> racers = {{"Ann", 300}, {"Bob", 250.5}, {"Cy", 9.5}, {"Dee", 400}};
    RaceResults r = rankRace(racers, false, "Driver", "Ann");
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].name, "Bob");
    EXPECT_EQ(r.entries[2].name, "Dee");
    EXPECT_EQ(r.outcome, kRaceLost);
    EXPECT_EQ(rankRace(racers, false, "Driver", "Bob").outcome, kRaceWon);
    EXPECT_EQ(rankRace({}, false, "Driver", "Bob").outcome, kRaceNoResult);
    // Nine finishers: the first eight in list order are ranked.
    std::vector<RaceEntry> many;
    // Times fall from 100 to 92, so r8 is the fastest but ninth in the list. The cut to eight
    // comes before the sorting, which leaves r7 with 93 in the lead.
    for (int i = 0; i < 9; ++i) many.push_back({"r" + std::to_string(i), 100.0 - i});
    r = rankRace(many, false, "", "");
    ASSERT_EQ(r.entries.size(), 8u);
    EXPECT_EQ(r.entries[0].name, "r7");
    // Ball world: points descending, counted only beyond 1, won by the
    // local driver's name.
    r = rankRace({{"Ann", 1}, {"Driver", 5}, {"Bob", 3}}, true, "Driver", "Ann");
    EXPECT_EQ(r.entries[0].name, "Driver");
    EXPECT_EQ(r.outcome, kRaceWon);
    // Ann leads and is the local driver, yet neither score is beyond 1, so there is no winner to
    // announce.
    EXPECT_EQ(rankRace({{"Ann", 1}, {"Bob", 0}}, true, "Ann", "Ann").outcome, kRaceNoResult);
}

// People read the drivers' shown names: the players' own names are the
// simulation's unique keys and never reach the score table, the state
// panel or the race results.
class CurrentPlayerLink : public testkit::RecordingGameLink {
public:
    // Stays without a player until a test has added one, since the id comes from the added record.
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

TEST_F(HudPanelsTest, TheTablesAndTheStatePanelNameTheDriversNotTheSimulationsKeys) {
    // Two links are in play: this one answers the simulation's question about the current player,
    // while the fixture's `link` answers the display's, such as the world kind.
    CurrentPlayerLink game;
    installGameLink(&game);
    resetAI();
    setAiTime(1000.0);
    worldTables().vehicleModels.clear();
    worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
    worldTables().vehicleModels.back()->index = VehicleId(0);
    // The reference return type is written out because a lambda would otherwise deduce a plain
    // AI_Player and hand back a copy of the record.
    auto trucker = [](const char* key, int kind, const char* shown, double raceTime) -> AI_Player& {
        AI_Player& p = addPlayer(key);
        p.kind = kind;
        p.driverName = shown;
        p.raceTime = raceTime;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        return p;
    };
    // The live player's 95 seconds lose to the other driver's 80, which decides the order and the
    // outcome checked at the end.
    AI_Player& live = trucker("$$$_LIVE_0_0", kKindLive, "Driver 97182", 95);
    trucker("$$$_AI_1", kKindAI, "Sergei Popov", 80);
    game.current = live.selfId;

    // The panels write in the screens' font.
    menuFonts().menu = hud::fixedFont();
    // Unlike drawScoreTable, this gets no rows: it collects them from the simulation's players,
    // the step where a key could slip in for a shown name.
    drawScoreRows(surface, 17, 471, 10);
    EXPECT_EQ(callsWith("Driver 97182").size(), 1u);
    EXPECT_EQ(callsWith("Sergei Popov").size(), 1u);
    EXPECT_TRUE(callsWith("$$$").empty());

    surface.calls.clear();
    drawStatePanel(surface);
    EXPECT_FALSE(callsWith("Driver 97182").empty());
    EXPECT_TRUE(callsWith("$$$").empty());

    // World kind 0 ranks by race time; the ball world's test uses 2 and ranks by score counters.
    link.worldKind = 0;
    buildRaceResults();
    const RaceResults& r = raceResults();
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].name, "Sergei Popov");
    EXPECT_EQ(r.entries[1].name, "Driver 97182");
    EXPECT_EQ(r.outcome, kRaceLost);
    menuFonts().menu.reset();
    resetAI();
    worldTables().vehicleModels.clear();
    setAiTime(0.0);
    // `game` is a local object, so the link has to be taken out before the test returns.
    installGameLink(nullptr);
}

// The ball world's table: every station of the session's name table with
// its score counter, the best first, won by the local driver's station;
// drawn in points.
TEST_F(HudPanelsTest, BallWorldResultsListTheStationsByTheirCounters) {
    clearStationNames();
    resetScoreCounters();
    // Counters are addressed by the order of adding: Ann is 0, Bob 1 and Cy 2.
    for (const char* name : {"Ann", "Bob", "Cy"}) addStationName(name);
    link.worldKind = 2;
    link.driver = "Bob";
    // Nothing scored yet (no counter beyond 1): no result.
    buildRaceResults();
    EXPECT_TRUE(raceResults().entries.empty());
    EXPECT_EQ(raceResults().outcome, kRaceNoResult);

    // One counter beyond 1 is enough for a result, and then the whole name table is listed: Ann
    // appears last although she has not scored.
    setScoreCounter(1, 300);
    setScoreCounter(2, 100);
    buildRaceResults();
    const RaceResults& r = raceResults();
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].name, "Bob");
    EXPECT_EQ(r.entries[0].value, 300);
    EXPECT_EQ(r.entries[1].name, "Cy");
    EXPECT_EQ(r.entries[2].name, "Ann");
    EXPECT_EQ(r.outcome, kRaceWon);
    drawRaceResults(surface, 17, 545, r, matrix.get());
    EXPECT_EQ(callsWith("'$300'"), (std::vector<std::string>{"text 129 560 w4096 c0 '$300'"}));
    // Another station ahead: lost here.
    setScoreCounter(0, 500);
    buildRaceResults();
    EXPECT_EQ(raceResults().entries[0].name, "Ann");
    EXPECT_EQ(raceResults().outcome, kRaceLost);
    clearStationNames();
    resetScoreCounters();
}

TEST_F(HudPanelsTest, RaceResultColumns) {
    std::vector<RaceEntry> racers;
    // The times are 61, 121 and so on up to 361 seconds; the fifth, 301, reads 5:01.
    for (int i = 0; i < 6; ++i) racers.push_back({"r" + std::to_string(i), 61.0 + i * 60});
    const RaceResults r = rankRace(racers, false, "", "r0");
    drawRaceResults(surface, 17, 545, r, matrix.get());
    // Six entries with three texts apiece: place, name and time. Entry n, counted from 0,
    // therefore starts at call 3 * n, and the fifth at call 12.
    ASSERT_EQ(surface.calls.size(), 18u);
    EXPECT_EQ(surface.calls[0], "text 22 560 w4096 c0 '1'");
    EXPECT_EQ(surface.calls[1], "text 55 560 w70 c0 'r0'");
    EXPECT_EQ(surface.calls[2], "text 129 560 w4096 c0 '1:01'");
    // The fifth entry starts the second column.
    EXPECT_EQ(surface.calls[12], "text 203 560 w4096 c0 '5'");
    EXPECT_EQ(surface.calls[14], "text 310 560 w4096 c0 '5:01'");
}

TEST(HudPanelRules, BarLengths) {
    struct Case {
        double value, scale;
        int length;
    };
    // 50 of 100 fills half of 158, which is 79, and values beyond the scale stop at the full
    // length. A scale of zero or less gives no bar. NaN needs its own care, because comparisons
    // such as "less than or equal to 0" are false for it.
    const Case cases[] = {{50, 100, 79}, {100, 100, 158}, {300, 100, 158},        {-5, 100, 0},
                          {50, 0, 0},    {50, -100, 0},   {std::nan(""), 100, 0}, {50, std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(panelBarLength(c.value, c.scale, 158), c.length) << c.value << " " << c.scale;
}

TEST_F(HudPanelsTest, StatePanelOpensForTenSeconds) {
    panelSwitches().score = 1;
    // Opening the state panel closes the score panel, so the two are not shown together.
    showStatePanel(1000);
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_EQ(panelSwitches().score, 0);
    // The time runs from the opening at 1000 ms: at 10999 the panel stays, at 11000 it is due. The
    // call both closes it and reports that it did.
    EXPECT_FALSE(closeStatePanelWhenDue(10999));
    EXPECT_TRUE(closeStatePanelWhenDue(11000));
    EXPECT_EQ(panelSwitches().state, 0);
}

TEST(HudPanelRules, TruckDiagramFromAFixtureRecord) {
    TruckDiagramInput in;
    for (int e : {0, 4, 9, 10, 14}) in.slots[e] = 1.0;
    // Overrides the 1.0 set by the loop, so slot 9 holds level 2 while the other listed slots hold
    // 1.
    in.slots[9] = 2.0;
    in.techState[0] = 0.7;
    in.techState[3] = 0.4;
    in.tyreDamage = 0x0C;
    in.damageCounters[1] = 2;
    in.zoneSteps = 4;
    std::vector<std::string> drawn;
    for (const auto& p : truckDiagram(in))
        drawn.push_back(p.name + " " + std::to_string(p.picture) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    // The comparison covers the order as well: engine picture 0 follows picture 1 at the same
    // 30,804, and tire2 follows the tire at 103,776.
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"scan 1 76,732", "tire 1 41,776", "tire 1 103,776", "tire 1 126,776",
                                        "engine 1 30,804", "engine 0 30,804", "vbrake 0 44,781",
                                        "tire2 0 103,776", "wheel 0 32,754", "shassis 0 27,742"}));
    // Worn tyres (state below 0.5) are not drawn as fitted.
    in.techState[2] = 0.3;
    for (const auto& p : truckDiagram(in)) EXPECT_FALSE(p.name == "tire" && p.picture == 1);
}

TEST_F(HudPanelsTest, ToolTipTexts) {
    // Message 128 is left out and 1025 is empty on purpose, to reach both ways a text can be
    // lacking.
    loadTable({{126, "Two"}, {127, "First"}, {170, "Big"}, {1025, ""}});
    // Null means that the id has no tip at all, unlike the placeholder, which stands in for a text
    // that could not be found.
    EXPECT_EQ(toolTipText(1), nullptr);
    EXPECT_STREQ(toolTipText(2), "Two");
    // Ids 101, 102 and 999 take the message 26 higher: 127, 128 and 1025. Ids 2 and 1000 fall
    // outside that rule and have messages 126 and 170.
    EXPECT_STREQ(toolTipText(101), "First");
    EXPECT_STREQ(toolTipText(1000), "Big");
    EXPECT_STREQ(toolTipText(50), kToolTipPlaceholder);
    EXPECT_STREQ(toolTipText(102), kToolTipPlaceholder);  // missing message
    EXPECT_STREQ(toolTipText(999), kToolTipPlaceholder);  // empty message 1025
}

TEST_F(HudPanelsTest, ToolTipBoxRestsAboveTheMouseInsideTheScreen) {
    loadTable({{127, "Hello"}});
    Mask left, middle, right;
    // The masks get just a header; the end pieces are 8 wide and the middle piece 10, which the
    // positions below add up from.
    left.setHeader(0, 8, 20);
    middle.setHeader(0, 10, 20);
    right.setHeader(0, 8, 20);
    surface.name(&left, "left");
    surface.name(&middle, "mid");
    surface.name(&right, "right");
    Mask* caps[3] = {&left, &middle, &right};
    ToolTipState tip{101, 1000, false};
    // Not yet rested, then rested: "Hello" is 30 pixels, four middle pieces.
    EXPECT_FALSE(drawToolTip(surface, tip, 100, 200, 1500, caps, matrix.get()));
    EXPECT_TRUE(drawToolTip(surface, tip, 100, 200, 1501, caps, matrix.get()));
    // The box is 8 + 4 * 10 + 8 = 56 wide and starts 30 above the mouse. The text runs from 113 to
    // 143, which leaves 5 pixels to either end piece.
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"mask left 100 170", "mask mid 108 170", "mask mid 118 170",
                                        "mask mid 128 170", "mask mid 138 170", "mask right 148 170",
                                        "text 113 185 w4096 c0 'Hello'"}));
    // At the top right corner: below the mouse, 20 pixels inside the edge.
    surface.calls.clear();
    EXPECT_TRUE(drawToolTip(surface, tip, 790, 5, 1600, caps, matrix.get()));
    // Limited to the right edge: 800 - 20 - 56 = 724. Thirty pixels above y 5 would be off the
    // screen, so the box goes 10 below the mouse, to 15.
    EXPECT_EQ(surface.calls.front(), "mask left 724 15");
    // Id 1 has no tip: a shown one is cleared.
    tip.tipId = 1;
    EXPECT_FALSE(drawToolTip(surface, tip, 100, 200, 5000, caps, matrix.get()));
    // The state itself is reset, so the next tip starts from no id and not shown.
    EXPECT_EQ(tip.tipId, 0);
    EXPECT_FALSE(tip.shown);
}

}  // namespace hud_panels_test
