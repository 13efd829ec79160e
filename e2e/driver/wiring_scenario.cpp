// The wiring of the running game: "game=single" enters a new single game
// from the menus, "game=host" hosts "MENV" alone on loopback and starts it
// without a guest; once the player's truck stands in the world every empty
// entry of the hook tables and every link not installed (the wiring
// registry's names) is written to the standard error as
// "e2e: wiring gap <game> <Table.entry>", then "e2e: wiring checked <game>".
// A hosted game then waits for its start light: the weather's clock, held
// since the start so that every station begins the day together, runs from
// the green light on ("e2e: the green light let the day run"). What the
// interpreter's start-up file left in the game's kernel is one line
// "e2e: start-up file: expander=<1 when its own> data_files=<n>
// faults=<n>"; the roadside kinds' model clusters, what a present of the
// kind costs of the object budget, "e2e: roadside clusters: kinds=<n>
// sized=<kinds whose cluster has bytes>"; the bodies the radar's and the
// petrol station's objects draw beside their switches, "e2e: prop bodies:
// radar=<0|1> petrol=<0|1>". Alt+F4 ends the program.
#include <cstdio>
#include <string>

#include "e2e/driver/scenarios.h"
#include "effects/weather.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/session_sky.h"
#include "game/wiring/wiring_check.h"
#include "moving/roadside_kinds.h"
#include "physics/trash_tech.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "render/overlay.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_procedure.h"
#include "testkit/sample_init_file.h"
#include "testkit/session_world.h"

namespace e2e {

namespace {

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

// Frames the start light may take to turn green (2 s, three beeps, green).
constexpr int kStartLightFrames = 1500;

bool weatherHeld() {
    const weatherandtime* weather = currentWeather();
    return weather && (weather->weatherFlags & kSharedWeather) != 0;
}

void checkStartLightFreesTheDay(GameDriver& driver) {
    driver.waitFor(
        "the green start light", [](const GameState&) { return currentWeather() && !weatherHeld(); },
        kStartLightFrames);
    const double hour = currentWeather()->hour;
    driver.frames(kScreenFrames);
    driver.check(currentWeather() && currentWeather()->hour > hour,
                 "the day does not run after the green light");
    std::fprintf(stderr, "e2e: the green light let the day run\n");
}

SchemeRef startUpValue(const char* name) {
    int depth = 0;
    int position = -1;
    const SchemeRef& environment = schemeKernel().interactionEnvironment();
    return static_cast<SchemeEnvironment*>(environment.object())
        ->lookup(makeIdentifier(name), depth, position);
}

int listLength(SchemeRef list) {
    int n = 0;
    for (; list.typeFlags() == kTypePair; list = static_cast<const SchemePair*>(list.object())->cdr()) ++n;
    return n;
}

// The kernel the game read its data files with, as the start-up file left it.
void reportStartUpFile() {
    const SchemeRef expander = startUpValue("internal-macro-expand");
    const bool own = expander.type() == kTypeClosure &&
                     static_cast<SchemeClosure*>(expander.object())->kind() == SchemeClosure::kLambda;
    std::fprintf(stderr, "e2e: start-up file: expander=%d data_files=%d faults=%d\n", own ? 1 : 0,
                 listLength(startUpValue(testkit::kStartUpDataName)),
                 listLength(startUpValue(testkit::kStartUpFaultsName)));
}

void reportRoadsideClusters() {
    int kinds = 0, sized = 0;
    for (int k = 0; k < trashCount && k < kMaxTrashTech; ++k) {
        ++kinds;
        const auto* cluster = static_cast<const OverlayItem*>(roadsideClusters[k].variant[0]);
        sized += cluster && cluster->size() > 0;
    }
    std::fprintf(stderr, "e2e: roadside clusters: kinds=%d sized=%d\n", kinds, sized);
}

// Whether the prop object `object` holds a drawn body named `body`.
int propBody(const char* object, const char* body) {
    qvNode* group = findNodeIn(nullptr, object);
    return group && findNodeIn(group, body) ? 1 : 0;
}

void reportPropBodies() {
    std::fprintf(stderr, "e2e: prop bodies: radar=%d petrol=%d\n",
                 propBody("AnmObj0003", testkit::kRadarBodyName),
                 propBody("AnmObj0004", testkit::kPetrolBodyName));
}

}  // namespace

void hostAlone(GameDriver& driver, int previousMakes) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuMultiplayer);
    waitScreen(driver, "main menu/multiplayer");
    for (int i = 0; i < previousMakes; ++i)
        driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerPreviousMake);
    setHostingPort(0);
    driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerHost);
    waitScreen(driver, "main menu/host");
    driver.clickControl(mainMenu()->page(kPageHost), kHostWorldFirst);
    driver.clickControl(mainMenu()->page(kPageHost), kHostNext);
    driver.waitFor(
        "the hosted session's port", [](const GameState& s) { return s.hostPort != 0; }, kScreenFrames);
    PopupScreen* waiting = mainMenu()->popup(kPopupHosting);
    driver.check(waiting && waiting->isOpen(), "the host's waiting popup is not open");
    driver.clickControl(waiting, kHostStartCommand);
    waitScreen(driver, "connect", kWorldFrames);
    driver.clickControl(inGameScreen(kScreenConnect), kConnectStart);
    driver.waitFor(
        "the network world", [](const GameState& s) { return s.inWorld && s.hasTruck; }, kWorldFrames);
    driver.frames(kScreenFrames);
}

int wiringScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string game = args.text("game", "single");
    if (game == "host")
        hostAlone(driver);
    else
        startNewSingleGame(driver);
    driver.check(driver.state().inWorld, "not in the world");
    for (const std::string& gap : hookTableGaps())
        std::fprintf(stderr, "e2e: wiring gap %s %s\n", game.c_str(), gap.c_str());
    std::fprintf(stderr, "e2e: wiring checked %s\n", game.c_str());
    reportStartUpFile();
    reportRoadsideClusters();
    reportPropBodies();
    if (game == "host") {
        driver.check(weatherHeld(), "the hosted game's day runs before its start light");
        checkStartLightFreesTheDay(driver);
    }
    std::fflush(stderr);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
