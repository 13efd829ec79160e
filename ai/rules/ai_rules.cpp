// The rules' hooks into the simulation's cycle and life cycle.
#include "ai/rules/ai_rules.h"

#include "ai/rules/competition_places.h"
#include "ai/rules/cycle_steps.h"
#include "ai/rules/data_tables.h"
#include "ai/rules/dealers.h"
#include "ai/rules/driving.h"
#include "ai/rules/economy_tasks.h"
#include "ai/rules/entity_loading.h"
#include "ai/rules/hiring.h"
#include "ai/rules/multiplayer.h"
#include "ai/rules/parking_places.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/population_hooks.h"
#include "ai/rules/race_assembly.h"
#include "ai/rules/race_progress.h"
#include "ai/rules/race_track.h"
#include "ai/rules/races.h"
#include "ai/rules/rule_tasks.h"
#include "ai/rules/saved_state_apply.h"
#include "ai/rules/speeds_and_fares.h"
#include "ai/rules/world_population.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/node_pass.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_rooms.h"
#include "ai/world/player_spacing.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

constexpr uint32_t kPlayerInSlot = kPlayerParked;

bool livePlayerCoordinates(dvector3& out) {
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return false;
    out = live->currentCoordinates();
    return true;
}

bool livePlayerReportedPlace(dvector3& out) {
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return false;
    out = dvector3{live->orientation[9], live->orientation[10], live->orientation[11]};
    return true;
}

void run(void (*step)()) {
    if (step) step();
}

// A player's move and its checks; a racer is a player of the race mode or
// a racing player of the regular game.
void movePlayer(PlayerId id) {
    const RuleCycleSteps& steps = ruleCycleSteps();
    const int mode = aiStartState().gameMode;
    processMove(id);
    if (mode == 0) checkLicencesExpired(id);
    const AI_Player* p = findPlayerRecord(id);
    if (p && steps.checkRaceCheckPoints && (mode == 1 || (mode == 0 && p->state == kStateRacing)))
        steps.checkRaceCheckPoints(id);
    if (findPlayerRecord(id) && steps.checkTrialCheckPoints && mode == 2) steps.checkTrialCheckPoints(id);
    if (!findPlayerRecord(id)) return;
    actOnSemiArrival(id);
    if (AI_Player* arrived = findPlayerRecord(id); arrived && hasArrived(*arrived)) actOnArrival(id);
}

// A saved game's players resume: the driving starts without the start
// pass, and the rooms are current without telling the game, which creates
// the vehicles again itself.
void resumeLoadedPlayers() {
    simulationState().drivingStartPending = false;
    resetPlayerRooms();
}

// The start's last look at the players: whether the driver's company has
// reached the top rating, the identities in use, the sellers and hirelings
// waiting in a loaded game, and the start flags of those not waiting.
void settlePlayers(bool storageGiven) {
    if (const AI_Player* live = findPlayerRecord(getLivePlayer()); live && live->marketShare > kWinShare)
        simulationState().topRatingReached = true;
    countIdentitiesInUse();
    if (storageGiven) countWaitingSellers();
    clearPlayerStartFlags();
}

// The order and race timers of a start: offers wait for no earlier load,
// and after a saved game was loaded the next regular race is prepared
// `draw` seconds on (the race end time is kept 300 s before that).
void setStartTimers(int draw, bool storageGiven) {
    constexpr double kNoTownLoad = -2000.0;
    constexpr double kRacePreparationLead = 300.0;
    simulationState().liveTownLoadTime = kNoTownLoad;
    if (storageGiven) simulationState().raceEndTime = aiTime() + draw - kRacePreparationLead;
}

void afterCompetitionReschedule() {
    restartEntityLoading();
    run(ruleCycleSteps().reUncontradict);
}

}  // namespace

void checkPlayerConsistency() {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        const VehicleInstance* vehicle = loadedVehicle(p);
        if (!vehicle) {
            reportInternalError("9012", kAiSeverityFatalError);
            continue;
        }
        for (const AI_Order& order : vehicle->cargo)
            if (!(order.quantity >= 0.0 && order.quantity <= kMostCargoQuantity))
                reportInternalError("9903", kAiSeverityFatal);
        // A copy of another station's player keeps its parking with that
        // station: what arrives of it is checked there.
        if (aiStartState().networkGame && (p.flags & kPlayerRemoteDriver)) continue;
        if (p.kind == kKindDealer) {
            if (!(p.flags & kPlayerWaiting)) reportInternalError("9967", kAiSeverityFatal);
            if (!(p.flags & kPlayerInSlot)) reportInternalError("9969", kAiSeverityFatal);
            if (p.state != kStateForSale) reportInternalError("9971", kAiSeverityFatal);
        } else if (p.state == kStateForSale) {
            reportInternalError("9972", kAiSeverityFatal);
        }
    }
}

void runPlayerCycle() {
    const RuleCycleSteps& steps = ruleCycleSteps();
    const bool network = aiStartState().networkGame;
    const bool regular = aiStartState().gameMode == 0;
    run(steps.killDelayedPlayers);
    if (!network) createInitialPlayers();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player* p = findPlayerRecord(id);
        if (!p || (network && (p->flags & kPlayerRemoteDriver))) continue;
        movePlayer(id);
    }
    run(steps.provideNoncontradictoryPositions);
    if (regular) run(steps.checkRaceTimeLimit);
    calculatePlayerSpeedsAndFares();
    xLoadEntities();
    if (regular) run(steps.updateAdvancementsRegular);
    run(steps.reportCompetitionState);
    run(steps.updatePlayerRooms);
    run(steps.updatePlayerBoxes);
    run(steps.synchronizePlayers);
}

void resetRuleState() {
    resetWorldState();
    // The next world may be another one, whose nodes the names looked up
    // in this one do not number.
    forgetRaceTrack();
    forgetStations();
}

void installAiRules() {
    CycleHooks cycle;
    cycle.resetSimulation = resetRuleState;
    cycle.livePlayerCoordinates = livePlayerCoordinates;
    cycle.livePlayerReportedPlace = livePlayerReportedPlace;
    cycle.checkPlayers = checkPlayerConsistency;
    cycle.afterTask = runPlayerCycle;
    cycle.afterCompetitionReschedule = afterCompetitionReschedule;
    installCycleHooks(cycle);

    LifeCycleHooks life;
    addDataFileHooks(life);
    addRuleLifeCycleHooks(life);
    life.populateWorld = populateWorld;
    life.setRaceStartGate = setRaceStartGate;
    life.markRaceAssembled = markRaceAssembled;
    life.updatePlayerRooms = updatePlayerRooms;
    life.loadSavedState = loadAiState;
    life.resumeLoadedPlayers = resumeLoadedPlayers;
    life.buildStationList = initMultiplayerAI;
    life.gameStarted = takeHeldMessages;
    life.gameEnded = forgetHeldMessages;
    life.setStartTimers = setStartTimers;
    life.settlePlayers = settlePlayers;
    installLifeCycleHooks(life);

    installRuleTaskHandlers();
    installRaceAndCompetitionSteps();
    installSpacingAndRoomSteps();
    PopulationHooks population = populationHooks();
    population.goHireIt = goHireIt;
    population.stockDealers = stockDealers;
    installPopulationHooks(population);
    installMultiplayerHooks();
}

void installSpacingAndRoomSteps() {
    RuleCycleSteps steps = ruleCycleSteps();
    steps.provideNoncontradictoryPositions = provideNoncontradictoryPositions;
    steps.reUncontradict = reUncontradict;
    steps.getNoncontradictoryPositionLong = getNoncontradictoryPositionLong;
    steps.updatePlayerRooms = updatePlayerRooms;
    steps.updatePlayerBoxes = updatePlayerBoxes;
    installRuleCycleSteps(steps);
}

void installRaceAndCompetitionSteps() {
    RuleCycleSteps steps = ruleCycleSteps();
    steps.killDelayedPlayers = killDelayedPlayers;
    steps.checkRaceCheckPoints = checkRaceCheckPoints;
    steps.checkTrialCheckPoints = checkTrialCheckPoints;
    steps.checkRaceTimeLimit = checkRaceTimeLimit;
    steps.updateAdvancementsRegular = updateAdvancementsRegular;
    steps.reportCompetitionState = reportCompetitionState;
    installRuleCycleSteps(steps);
    installNodePassHandler(&onNodePass);
}
