// The scenarios the driver plays, by name. Each drives the game from its
// start (the main window up, the main menu about to show) and returns the
// driver's exit code: the game's own quit code when it ends the program as
// a player would.
#pragma once

#include <map>
#include <string>

#include "e2e/driver/game_driver.h"

namespace e2e {

// The frame limits of the waits every scenario makes: the main menu and a
// front-end page to show, a screen to change, the world to start, the
// player's truck to appear and the program to quit.
inline constexpr int kMenuFrames = 600;
inline constexpr int kScreenFrames = 20;
inline constexpr int kWorldFrames = 3000;
inline constexpr int kTruckFrames = 200;
inline constexpr int kQuitFrames = 20;

// The scenario's "name=value" arguments from the command line.
class ScenarioArgs {
public:
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    std::string text(const std::string& name, const std::string& fallback = "") const;
    int number(const std::string& name, int fallback) const;

private:
    std::map<std::string, std::string> values_;
};

using ScenarioRun = int (*)(GameDriver& driver, const ScenarioArgs& args);
struct Scenario {
    const char* name;
    ScenarioRun run;
    // The front end's intro plays at every start; a scenario that does not
    // watch it has it ended by a key as it shows (skipIntro).
    bool watchesIntro = false;
};

// Null for an unknown name.
const Scenario* findScenario(const std::string& name);
// "name, name, ..." for the usage line.
std::string scenarioNames();

// Writes "e2e: <what> <milliseconds since the process started> ms
// (processor <milliseconds of processor time> ms)" to the standard error,
// for the run's timings.
void noteTime(const std::string& what);

// Runs frames until the intro or the main menu shows; an intro is ended by
// Esc, as a person who has seen it does.
void skipIntro(GameDriver& driver);

// The scenarios.
int smokeScenario(GameDriver& driver, const ScenarioArgs& args);
int deliveryScenario(GameDriver& driver, const ScenarioArgs& args);
// The first order of a new game delivered as a person does it, on the wall
// clock with key taps, led by the lines and the map; see
// first_delivery_scenario.cpp.
int firstDeliveryScenario(GameDriver& driver, const ScenarioArgs& args);
// A new single game entered from the menu, "frames=<n>" frames of it run
// (100 by default), then Alt+F4.
int newGameScenario(GameDriver& driver, const ScenarioArgs& args);
// Save and load through the in-game menus; see save_load_scenario.cpp.
int saveLoadScenario(GameDriver& driver, const ScenarioArgs& args);
int loadGameScenario(GameDriver& driver, const ScenarioArgs& args);
// The truck's pull from rest before a save and after its load; see
// save_load_acceleration_scenario.cpp.
int saveLoadAccelerationScenario(GameDriver& driver, const ScenarioArgs& args);
// A recording made from the records page and replayed; see
// record_replay_scenario.cpp.
int recordReplayScenario(GameDriver& driver, const ScenarioArgs& args);
// The two stations of a network game; see two_stations_scenario.cpp.
int hostScenario(GameDriver& driver, const ScenarioArgs& args);
int joinScenario(GameDriver& driver, const ScenarioArgs& args);

// The names a new game looks up in vain, into "missing-names.txt"; see
// missing_names_scenario.cpp.
int missingNamesScenario(GameDriver& driver, const ScenarioArgs& args);

// The hook tables' empty entries once a single game ("game=single") or a
// network game hosted alone ("game=host") has started; see
// wiring_scenario.cpp.
int wiringScenario(GameDriver& driver, const ScenarioArgs& args);
// A fatal exit in a single game; see fatal_exit_scenario.cpp.
int fatalExitScenario(GameDriver& driver, const ScenarioArgs& args);
// The wiper key and F1 to F3 in a single game; see game_keys_scenario.cpp.
int gameKeysScenario(GameDriver& driver, const ScenarioArgs& args);
// The guarded zone, the return point, the speed camera, the cargo scanner,
// the race and time-out messages and the menu's palette in a single game; see game_answers_scenario.cpp.
int gameAnswersScenario(GameDriver& driver, const ScenarioArgs& args);
// The main road's speed camera met as the README says: a new game driven
// east from the start on the accelerator; see speed_camera_scenario.cpp.
int speedCameraScenario(GameDriver& driver, const ScenarioArgs& args);
// The front end's pages by clicks and keys, each stop checked; see
// front_end_walk_scenario.cpp.
int frontEndWalkScenario(GameDriver& driver, const ScenarioArgs& args);

// The truck fells the tree beside the road from Town AA; see
// tree_felling_scenario.cpp.
int treeFellingScenario(GameDriver& driver, const ScenarioArgs& args);
// The truck blows up a pump of Town AA's petrol station; see
// pump_blast_scenario.cpp.
int pumpBlastScenario(GameDriver& driver, const ScenarioArgs& args);
// The truck damages the damage box beside the road from Town AA; see
// damage_box_scenario.cpp.
int damageBoxScenario(GameDriver& driver, const ScenarioArgs& args);

// The land a person sees at Town AA's loading point and on the road to
// Town BB, checked by the pictures; see land_pictures_scenario.cpp.
int landPicturesScenario(GameDriver& driver, const ScenarioArgs& args);
// The weather and time of day the run's settings chose, in the cab view and
// behind the truck, with what the weather and the glass show; see
// weather_pictures_scenario.cpp.
int weatherPicturesScenario(GameDriver& driver, const ScenarioArgs& args);
// The truck's tanker semitrailer set on fire and blowing up, its
// explosion's tasks and pieces counted; see fire_scenario.cpp.
int fireScenario(GameDriver& driver, const ScenarioArgs& args);
// Pictures of a new single game checked for what a person sees and kept
// in the run's gallery; see pictures_scenario.cpp.
int picturesScenario(GameDriver& driver, const ScenarioArgs& args);
// The sea seen from the beach at the end of the spur road north of Town
// CC, in a single game or ("game=host") a network game hosted alone; see
// coast_scenario.cpp.
int policePostScenario(GameDriver& driver, const ScenarioArgs& args);
int coastScenario(GameDriver& driver, const ScenarioArgs& args);
// A truck bought from the dealer at Town BB and driven away; see
// dealer_scenario.cpp.
int dealerScenario(GameDriver& driver, const ScenarioArgs& args);
// The outside view driving east of town AA with a picture every second:
// no solid box of the wind's dust in any; see screen_scenarios.cpp.
int dustDriveScenario(GameDriver& driver, const ScenarioArgs& args);
// Panels closed by the road map's key and by the state panel's time-out:
// the world draws again; see screen_scenarios.cpp.
int panelClosedScenario(GameDriver& driver, const ScenarioArgs& args);
// The software rasteriser's outside view and cab view at town AA's loading
// point; see screen_scenarios.cpp.
int softwareViewsScenario(GameDriver& driver, const ScenarioArgs& args);
// The host of a network game hosted alone hitches the semitrailer waiting
// on the lay-by with its tractor; see hitch_scenario.cpp.
int hitchScenario(GameDriver& driver, const ScenarioArgs& args);
// The intro played to its end at the start, then the demo from the menu's
// button (Enter does not stop it, it ends by itself; a second one ends on
// Esc), each back on the main menu; see movies_scenario.cpp.
int moviesScenario(GameDriver& driver, const ScenarioArgs& args);
// A network game hosted alone, on the road toward Town BB: the land's hills
// and trees as in single play; see pictures_scenario.cpp.
int hostLandScenario(GameDriver& driver, const ScenarioArgs& args);
// Main menu -> Multiplayer -> Host -> "MENV" -> next on any free port, the
// waiting popup's start with no guest and "start" on the connection
// screen, up to the host's truck standing in the world.
// `previousMakes` clicks of the multiplayer page's left arrow choose the
// make before hosting (one from the first gives the last, the tractor).
void hostAlone(GameDriver& driver, int previousMakes = 0);
// Main menu -> Single -> (ARCADE when `arcade`) -> New, up to the first
// frame of the world.
GameState enterNewSingleGame(GameDriver& driver, bool arcade = false);

// Main menu -> Single -> (ARCADE when `arcade`) -> New, up to the player's
// truck standing in the world after a few frames; the state then.
GameState startNewSingleGame(GameDriver& driver, bool arcade = false);

// A computer trucker's lorry seen beside the player's, and the warning
// board before Town BB's crossing seen from the cab; see
// road_looks_scenario.cpp.
int truckerLooksScenario(GameDriver& driver, const ScenarioArgs& args);
int crossingSignScenario(GameDriver& driver, const ScenarioArgs& args);

// The cab view at night with the lamps off and on; see
// night_cab_scenario.cpp.
int nightCabScenario(GameDriver& driver, const ScenarioArgs& args);

}  // namespace e2e
