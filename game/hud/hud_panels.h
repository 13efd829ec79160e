// The panels the player toggles over the running game (help, score and
// state), the race result table they share with the result screen, the
// truck's equipment diagram and the tool tip's text. The rules (row
// places, the score order, the race outcome, bar lengths, which diagram
// pictures show) are pure functions over plain records; the drawing reads
// the world through them.
#pragma once

#include <string>
#include <vector>

class Font;
class Mask;
class ViewSurface;

// ---- Help rows

struct PanelPoint {
    int x = 0, y = 0;
};
constexpr int kHelpRowsPerColumn = 18;
// Row `index` of the help grid relative to the panel origin: the label's
// place (the key text stands 111 pixels right of it). Fixed rows sit 10
// higher (from y 462 instead of 472).
PanelPoint helpRowPlace(int index, bool fixedRow);
constexpr int kHelpKeyOffset = 111;
void drawHelpLine(ViewSurface& surface, int originX, int originY, int messageNumber, const char* keyText,
                  int index, bool fixedRow, const Font* font);
// The fixed rows after the bindings: message number and key text.
struct HelpRow {
    int message;
    const char* key;
};
extern const HelpRow kFixedHelpRows[14];

// ---- Score table

struct ScoreRow {
    std::string name;
    int kind = 0;        // 1 live, 2 computer trucker
    double share = 0.0;  // 0 to 1
    int staff = 0;
    double capacity = 0.0;
    bool hasLogo = false;
    int logo = -1;  // the company logo's index (0 to 7)
    bool current = false;
};
constexpr int kScorePlayersMax = 60;
constexpr int kScoreRowStep = 33;
// Higher share first, a live player first among equals, by adjacent swaps
// until none happens (equal rows keep their order).
void sortScoreRows(std::vector<ScoreRow>& rows);
// The rows drawn: the first `rows` of the sorted list, and the current
// player's below them when it is not among them.
std::vector<int> shownScoreRows(const std::vector<ScoreRow>& sorted, int rows);
void drawScoreRow(ViewSurface& surface, int x, int y, const ScoreRow& row, const Font* font);
void drawScoreTable(ViewSurface& surface, int x, int y, int rows, std::vector<ScoreRow> players,
                    const Font* font);

// ---- Race results

struct RaceEntry {
    std::string name;
    double value = 0.0;  // seconds, or points on the ball world
};
constexpr int kRaceResultsMax = 8;
constexpr int kRaceLost = 0, kRaceWon = 1, kRaceNoResult = 2;
struct RaceResults {
    std::vector<RaceEntry> entries;
    int outcome = kRaceNoResult;
    bool ballWorld = false;
};
RaceResults& raceResults();
// Racers of the race world: those given (already the finished ones, in list
// order) up to eight, ascending by time; the ball world: descending by
// points, counted only when some counter exceeds 1. The outcome compares
// the first name with the local driver's name (ball world) or the current
// player's name.
RaceResults rankRace(std::vector<RaceEntry> candidates, bool ballWorld, const std::string& localDriver,
                     const std::string& currentPlayer);
// The table of the running game into `raceResults()`.
void buildRaceResults();
void drawRaceResults(ViewSurface& surface, int x, int y, const RaceResults& results, const Font* font);

// ---- State panel

// A bar of `full` pixels for value / scale: 0 for a scale of 0 (or not a
// number) and for a negative value, at most `full`.
int panelBarLength(double value, double scale, int full);
// Opens the state panel (the others close) and stamps the time; the panel
// closes 10 s later.
constexpr double kStatePanelMs = 10000.0;
void showStatePanel(double nowMs);
// Closes the state panel when its time is up; true when it did.
bool closeStatePanelWhenDue(double nowMs);
// The time the state panel was last opened (the clock `showStatePanel` got).
double statePanelStamp();

// ---- Truck diagram

// What the diagram reads: the player's truck slot record, the physical
// vehicle's tech system states, tyre-damage flags, damage counters and the
// deformation steps.
struct TruckDiagramInput {
    double slots[16] = {};
    double techState[7] = {1, 1, 1, 1, 1, 1, 1};
    unsigned tyreDamage = 0;
    int damageCounters[2] = {};
    int zoneSteps = 0;
};
struct DiagramPicture {
    std::string name;  // equipment name
    int picture;       // 1 fitted, 0 warning
    int x, y;          // relative to the panel origin
};
std::vector<DiagramPicture> truckDiagram(const TruckDiagramInput& input);

// ---- Tool tips

constexpr double kToolTipRestMs = 500.0;
// The message of a tip id: -1 for no tip (id 1), 0 for the placeholder.
int toolTipMessage(int tipId);
// The tip's text: null for no tip, the placeholder for an id without a
// message or with an empty one.
const char* toolTipText(int tipId);
extern const char* const kToolTipPlaceholder;

// The tip under a resting mouse: the control's tip id (0 none), when the
// mouse last moved and whether the tip is shown.
struct ToolTipState {
    int tipId = 0;
    double movedAt = 0.0;
    bool shown = false;
};
ToolTipState& toolTipState();
// Draws the tip's box (left cap, middle pieces as wide as the text, right
// cap) 30 pixels above the mouse, or 10 below it when the box would leave
// the screen's top, kept 20 pixels inside the right edge, once the mouse
// has rested 500 ms; false (and the state cleared when it was shown) when
// no tip shows.
bool drawToolTip(ViewSurface& surface, ToolTipState& state, int mouseX, int mouseY, double nowMs,
                 Mask* const caps[3], const Font* font);
