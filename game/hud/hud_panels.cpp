// The toggled panels' rules and drawing.
#include "game/hud/hud_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/world_walkers.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/station_names.h"
#include "game/app/still_picture.h"
#include "game/hud/dashboard_board.h"
#include "game/hud/hud_link.h"
#include "game/hud/picture_set.h"
#include "game/network/score_counters.h"
#include "render/font.h"
#include "render/mask.h"

namespace {

// Works out what the toggled panels, the race table, the truck diagram and the tool tip show, then
// draws it on a surface the caller passes in. Layout and ranking are computed from plain records
// first, and the drawing functions walk the result. Race results, the state panel's opening time
// and the tip are kept here between calls, so buildRaceResults has to run before raceResults holds
// a table, and showStatePanel before the closing check has a fresh time.
constexpr int kPanelTextColour = 0;
constexpr int kPanelNoClip = 4096;
constexpr int kHelpX = 25;
constexpr int kHelpColumn = 170;
constexpr int kHelpY = 472;
constexpr int kFixedHelpY = 462;
// The fixed rows' text stands this far below their row's top, so they go
// on one row below the last binding (not half a row, over it).
constexpr int kFixedHelpDrop = 10;
// Row pitch of the help grid in pixels; the fixed rows share it with the bindings.
constexpr int kHelpRow = 20;
// A race time must exceed this many seconds to count as a result.
constexpr int kRaceResultMinTime = 10;
constexpr int kRaceColumnRows = 4;
constexpr int kRaceColumn = 181;

RaceResults theResults;
// Has to come from the same millisecond clock that closeStatePanelWhenDue is given, since the two
// are subtracted.
double theStateStamp = 0.0;

// A missing font or a null or empty string draws nothing, so callers pass looked-up messages
// straight in.
void text(ViewSurface& s, const Font* font, int x, int y, int width, const char* t) {
    if (font && t && *t) s.drawTextClipped(*font, x, y, width, kPanelTextColour, t);
}

}  // namespace

// Each pair is a number for messageText and a key text drawn as it stands. The help panel numbers
// these rows on from the last binding, so the order here is the order on screen.
const HelpRow kFixedHelpRows[14] = {
    {97, "0,1-9"}, {32, "X"},   {31, "Ctrl \x80"}, {84, "Ctrl L"}, {16, "F1"},  {20, "F2"},  {19, "F3"},
    {66, "F4"},    {106, "F5"}, {107, "F6"},       {104, "F8"},    {105, "F9"}, {14, "Esc"}, {108, "Pause"}};

// Fills a column downwards before starting the next. Both tops come to 472, so bindings and fixed
// rows share one grid: index 19 gives column 1, row 1, which is x 195 and y 492.
PanelPoint helpRowPlace(int index, bool fixedRow) {
    const int top = fixedRow ? kFixedHelpY + kFixedHelpDrop : kHelpY;
    return {kHelpX + (index / kHelpRowsPerColumn) * kHelpColumn,
            top + (index % kHelpRowsPerColumn) * kHelpRow};
}

void drawHelpLine(ViewSurface& s, int ox, int oy, int messageNumber, const char* keyText, int index,
                  bool fixedRow, const Font* font) {
    const PanelPoint at = helpRowPlace(index, fixedRow);
    text(s, font, ox + at.x, oy + at.y, kPanelNoClip, messageText(messageNumber));
    text(s, font, ox + at.x + kHelpKeyOffset, oy + at.y, kPanelNoClip, keyText);
}

void sortScoreRows(std::vector<ScoreRow>& rows) {
    auto before = [](const ScoreRow& a, const ScoreRow& b) {
        if (a.share != b.share) return a.share > b.share;
        return a.kind == 1 && b.kind != 1;
    };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < rows.size(); ++i)
            if (before(rows[i], rows[i - 1])) {
                std::swap(rows[i], rows[i - 1]);
                swapped = true;
            }
    }
}

// Returns indices into the sorted list, at most `rows` + 1 of them; a negative `rows` counts as 0.
// With 14 players, 10 rows and the current player at index 12, the result is 0 to 9 and then 12.
std::vector<int> shownScoreRows(const std::vector<ScoreRow>& sorted, int rows) {
    std::vector<int> shown;
    const int n = std::min(static_cast<int>(sorted.size()), std::max(rows, 0));
    bool currentShown = false;
    for (int i = 0; i < n; ++i) {
        shown.push_back(i);
        currentShown |= sorted[static_cast<size_t>(i)].current;
    }
    if (!currentShown)
        for (size_t i = static_cast<size_t>(n); i < sorted.size(); ++i)
            if (sorted[i].current) {
                shown.push_back(static_cast<int>(i));
                break;
            }
    return shown;
}

void drawScoreRow(ViewSurface& s, int x, int y, const ScoreRow& row, const Font* font) {
    // The logo picture is the in-game picture set's; without it the row is
    // text.
    if (row.hasLogo)
        if (Mask* logo = logoIcon(row.logo)) s.drawMaskAt(x, y, *logo);
    char t[32];
    text(s, font, x + 45, y + 23, 70, row.name.c_str());
    // The share is a fraction, so 0.25 reads as 25%.
    std::snprintf(t, sizeof t, "%d%c", clampReadout(row.share * 100.0), '%');
    text(s, font, x + 135, y + 23, kPanelNoClip, t);
    std::snprintf(t, sizeof t, "%d", row.staff);
    text(s, font, x + 220, y + 23, kPanelNoClip, t);
    // NaN is replaced first because std::clamp would let it through; the limits then keep the text
    // well within the buffer.
    const double capacity = std::isnan(row.capacity) ? 0.0 : std::clamp(row.capacity, -1e9, 1e9);
    std::snprintf(t, sizeof t, "%4.1f", capacity);
    text(s, font, x + 270, y + 23, kPanelNoClip, t);
}

void drawScoreTable(ViewSurface& s, int x, int y, int rows, std::vector<ScoreRow> players, const Font* font) {
    // The cut comes before the sort, so beyond the limit it is the last players in the caller's
    // order that go, not those with the lowest share.
    if (players.size() > static_cast<size_t>(kScorePlayersMax)) players.resize(kScorePlayersMax);
    sortScoreRows(players);
    int line = 0;
    // Lines are counted separately from the indices, so a current player from further down the
    // list stands directly under the last shown row.
    for (int i : shownScoreRows(players, rows))
        drawScoreRow(s, x, y + kScoreRowStep * line++, players[static_cast<size_t>(i)], font);
}

RaceResults& raceResults() {
    return theResults;
}

// Filters, caps, sorts and then judges the first entry by name. Race times 95, 8 and 80 become 80,
// 95, since 8 is not above the minimum.
RaceResults rankRace(std::vector<RaceEntry> candidates, bool ballWorld, const std::string& localDriver,
                     const std::string& currentPlayer) {
    RaceResults r;
    r.ballWorld = ballWorld;
    if (ballWorld) {
        // One counter above 1 keeps the whole list, including entries at 0; otherwise there is no
        // result at all.
        const bool counts =
            std::any_of(candidates.begin(), candidates.end(), [](const RaceEntry& e) { return e.value > 1; });
        if (!counts) candidates.clear();
    } else {
        // Written as a negated "greater than" so that a NaN time is dropped too.
        std::erase_if(candidates, [](const RaceEntry& e) { return !(e.value > kRaceResultMinTime); });
    }
    // Capped in list order before sorting, so a ninth candidate is left out even with a better
    // value.
    if (candidates.size() > static_cast<size_t>(kRaceResultsMax)) candidates.resize(kRaceResultsMax);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < candidates.size(); ++i) {
            // Strict comparisons keep ties in list order, so the earlier of two equal leaders
            // takes first place and decides the outcome.
            const bool out = ballWorld ? candidates[i].value > candidates[i - 1].value
                                       : candidates[i].value < candidates[i - 1].value;
            if (out) {
                std::swap(candidates[i], candidates[i - 1]);
                swapped = true;
            }
        }
    }
    r.entries = std::move(candidates);
    if (r.entries.empty())
        r.outcome = kRaceNoResult;
    else
        r.outcome =
            r.entries.front().name == (ballWorld ? localDriver : currentPlayer) ? kRaceWon : kRaceLost;
    return r;
}

void drawRaceResults(ViewSurface& s, int x, int y, const RaceResults& r, const Font* font) {
    char t[32];
    for (size_t i = 0; i < r.entries.size(); ++i) {
        // Four entries to a column: entry 5 goes to column 1, row 1, at x + 181 and y + 35.
        const int column = static_cast<int>(i) / kRaceColumnRows;
        const int cx = x + column * kRaceColumn;
        const int cy = y + static_cast<int>(i % kRaceColumnRows) * 20 + 15;
        std::snprintf(t, sizeof t, "%d", static_cast<int>(i) + 1);
        text(s, font, cx + 5, cy, kPanelNoClip, t);
        text(s, font, cx + 38, cy, 70, r.entries[i].name.c_str());
        // Times are shown as minutes and seconds, 95 as 1:35. The absolute value below keeps a
        // negative time from printing a second minus sign.
        const int value = clampReadout(r.entries[i].value);
        if (r.ballWorld)
            std::snprintf(t, sizeof t, "$%d", value);
        else
            std::snprintf(t, sizeof t, "%d:%02d", value / 60, std::abs(value % 60));
        text(s, font, cx + 112, cy, kPanelNoClip, t);
    }
}

int panelBarLength(double value, double scale, int full) {
    // A NaN scale passes the first test, as NaN differs from 0, and is caught by the last one.
    if (!(scale != 0.0) || std::isnan(value) || std::isnan(scale)) return 0;
    const double length = value * full / scale;
    // Also catches a NaN quotient, such as infinity over infinity.
    if (!(length > 0)) return 0;
    // Limited before the cast, so a huge quotient cannot overflow the int. The fraction is cut
    // off: 50 on a scale of 200 with 158 pixels gives 39.5, drawn as 39.
    return static_cast<int>(std::min(length, static_cast<double>(full)));
}

// Calling it while the panel is open restarts the full ten seconds.
void showStatePanel(double nowMs) {
    PanelSwitches& p = panelSwitches();
    p.state = 1;
    p.score = 0;
    p.help = 0;
    theStateStamp = nowMs;
}

double statePanelStamp() {
    return theStateStamp;
}

bool closeStatePanelWhenDue(double nowMs) {
    PanelSwitches& p = panelSwitches();
    if (!p.state || nowMs - theStateStamp < kStatePanelMs) return false;
    p.state = 0;
    return true;
}

// Pictures are drawn in the order they are added, so later ones cover earlier ones; the warnings
// come last for that reason.
std::vector<DiagramPicture> truckDiagram(const TruckDiagramInput& in) {
    std::vector<DiagramPicture> out;
    auto set = [&](int entry) { return in.slots[entry] != 0.0; };
    // Adds the fitted picture when the slot is non-zero and the extra condition holds. The entry
    // must be a valid index into the 16 slots.
    auto fitted = [&](int entry, const char* name, int x, int y, bool also = true) {
        if (set(entry) && also) out.push_back({name, 1, x, y});
    };
    const bool tyresGood = in.techState[2] >= 0.5;
    fitted(12, "fire", 86, 804);
    fitted(10, "scan", 76, 732);
    fitted(11, "signal", 38, 727);
    fitted(13, "ftank", 71, 775);
    // Entry 9 holds which of the two tyre kinds is fitted.
    const int tyres[3][2] = {{41, 776}, {103, 776}, {126, 776}};
    const char* tyreName = in.slots[9] == 2.0 ? "tire" : in.slots[9] == 1.0 ? "tire2" : nullptr;
    if (tyreName && tyresGood)
        for (const auto& at : tyres) out.push_back({tyreName, 1, at[0], at[1]});
    fitted(8, "navig", 104, 732);
    fitted(7, "glass", 28, 745);
    fitted(6, "shassis", 27, 732);
    fitted(5, "ebrake", 47, 782);
    fitted(4, "vbrake", 44, 781, in.techState[3] >= 0.5);
    fitted(3, "susp", 114, 804);
    fitted(2, "abs", 132, 732);
    fitted(1, "oil", 58, 804);
    fitted(0, "engine", 30, 804, in.techState[0] >= 0.5);
    fitted(15, "radar", 21, 735);
    // Overlaps with the fitted engine's limit of 0.5: at 0.7 both pictures are added at the same
    // place and the warning lies on top. The brake's two limits meet at 0.5, so only one of its
    // pictures can show.
    if (in.techState[0] < 0.9) out.push_back({"engine", 0, 30, 804});
    if (in.techState[3] < 0.5) out.push_back({"vbrake", 0, 44, 781});
    // Two flag bits belong to each tyre place, and either one raises its warning: 0x4 falls in the
    // second pair and marks the place at x 103. The warning picture is the same whichever tyre
    // kind is fitted.
    const unsigned pairs[3] = {0x3, 0xC, 0x30};
    for (int i = 0; i < 3; ++i)
        if (in.tyreDamage & pairs[i]) out.push_back({"tire2", 0, tyres[i][0], tyres[i][1]});
    if (in.damageCounters[0] > 0) out.push_back({"transmiss", 0, 34, 763});
    if (in.damageCounters[1] > 0) out.push_back({"wheel", 0, 32, 754});
    if (in.zoneSteps > 3) out.push_back({"shassis", 0, 27, 742});
    return out;
}

const char* const kToolTipPlaceholder = "Tool Tips Tool Tips Tool Tips Tool Tips Tool Tips Tool Tips ";

// Ids 101 to 999 map by offset, so 101 gives message 127. Those from 1000 up share one message,
// and the rest, such as 0 or 50, give 0.
int toolTipMessage(int id) {
    if (id == 1) return -1;
    if (id == 2) return 126;
    if (id >= 101 && id < 1000) return id + 26;
    if (id >= 1000) return 170;
    return 0;
}

const char* toolTipText(int id) {
    const int number = toolTipMessage(id);
    if (number < 0) return nullptr;
    const char* t = number ? messageText(number) : nullptr;
    return t && *t ? t : kToolTipPlaceholder;
}

// Replaces the stored table. Ball world entries come from the station table, race entries from the
// live and AI players whose kPlayerRacing flag is clear.
void buildRaceResults() {
    HudLink& link = hudLink();
    const bool ballWorld = link.networkWorldKind() > 1;
    std::vector<RaceEntry> candidates;
    if (ballWorld) {
        // The ball world's points: each station of the session's name
        // table with its score counter.
        for (int i = 0; i < stationCount(); ++i) candidates.push_back({stationName(i), scoreCounter(i)});
    } else {
        for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
            const AI_Player* r = findPlayerRecord(p);
            if (!r || (r->kind != kKindLive && r->kind != kKindAI) || (r->flags & kPlayerRacing)) continue;
            candidates.push_back({r->driverName, r->raceTime});
        }
    }
    // Without a game link or a matching record, the race is judged against an empty name.
    const PlayerId current = gameLink() ? gameLink()->currentPlayerId() : noPlayer();
    const AI_Player* currentRecord = findPlayerRecord(current);
    theResults = rankRace(std::move(candidates), ballWorld, link.driverName(),
                          currentRecord ? currentRecord->driverName : std::string());
}

namespace {
ToolTipState theTip;
constexpr int kTipAbove = 30;
constexpr int kTipBelow = 10;
constexpr int kTipRightMargin = 20;
constexpr int kTipTextLift = 5;
}  // namespace

ToolTipState& toolTipState() {
    return theTip;
}

bool drawToolTip(ViewSurface& s, ToolTipState& tip, int mouseX, int mouseY, double nowMs, Mask* const caps[3],
                 const Font* font) {
    const char* t = tip.tipId ? toolTipText(tip.tipId) : nullptr;
    if (!t || nowMs - tip.movedAt <= kToolTipRestMs || !caps[0] || !caps[1] || !caps[2] || !font) {
        // Clears the id and the time as well, so a tip that was showing needs its id set again to
        // return. One still waiting keeps both, and its rest time goes on counting.
        if (tip.shown) tip = ToolTipState{};
        return false;
    }
    // At least 1, as the next line divides by it.
    const int piece = std::max(1, caps[1]->width());
    // The extra piece makes the middle wider than the text: 50 pixels of text with 8-pixel pieces
    // takes 7 pieces, 56 pixels, and the text is then centred with 3 to spare on the left.
    const int pieces = font->textWidth(t) / piece + 1;
    const int width = caps[0]->width() + pieces * piece + caps[2]->width();
    int x = mouseX;
    if (x + width > s.width() - kTipRightMargin) x = s.width() - kTipRightMargin - width;
    int y = mouseY - kTipAbove;
    // Happens when the mouse is less than 30 pixels from the top.
    if (y < 0) y = mouseY + kTipBelow;
    s.drawMaskAt(x, y, *caps[0]);
    const int middle = x + caps[0]->width();
    for (int i = 0; i < pieces; ++i) s.drawMaskAt(middle + i * piece, y, *caps[1]);
    s.drawMaskAt(middle + pieces * piece, y, *caps[2]);
    const int textX = middle + (pieces * piece - font->textWidth(t)) / 2;
    s.drawTextClipped(*font, textX, y + caps[0]->height() - kTipTextLift, kPanelNoClip, kPanelTextColour, t);
    // Lets a later call that shows no tip know that there is state to clear.
    tip.shown = true;
    return true;
}
