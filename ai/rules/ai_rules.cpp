// The rules' hooks into the simulation's cycle and life cycle.
#include "ai/rules/ai_rules.h"

#include "ai/rules/competition_places.h"
#include "ai/rules/driving.h"
#include "ai/rules/entity_loading.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/race_assembly.h"
#include "ai/rules/race_progress.h"
#include "ai/rules/races.h"
#include "ai/rules/rule_tasks.h"
#include "ai/rules/speeds_and_fares.h"
#include "ai/rules/world_population.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/data_tables.h"
#include "ai/world/node_pass.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"

namespace {

constexpr double kMostQuantity = 1000000.0;
constexpr uint32_t kPlayerInSlot = 0x40;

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

void movePlayer(PlayerId id) {
    const int mode = aiStartState().gameMode;
    const bool regular = mode == 0;
    processMove(id);
    if (regular) checkLicencesExpired(id);
    if (mode == 1 || (regular && playerRecord(id).state == kStateRacing)) checkRaceCheckPoints(id);
    if (mode == 2) checkTrialCheckPoints(id);
    actOnSemiArrival(id);
    if (AI_Player* p = findPlayerRecord(id); p && hasArrived(*p)) actOnArrival(id);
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
            if (!(order.quantity >= 0.0 && order.quantity <= kMostQuantity))
                reportInternalError("9903", kAiSeverityFatal);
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
    killDelayedPlayers();
    const bool network = aiStartState().networkGame;
    if (!network) createInitialPlayers();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player* p = findPlayerRecord(id);
        if (!p || (network && (p->flags & kPlayerRemoteDriver))) continue;
        movePlayer(id);
    }
    const bool regular = aiStartState().gameMode == 0;
    if (regular) checkRaceTimeLimit();
    calculatePlayerSpeedsAndFares();
    xLoadEntities();
    if (regular) updateAdvancementsRegular();
    reportCompetitionState();
}

void installAiRules() {
    CycleHooks cycle;
    cycle.livePlayerCoordinates = livePlayerCoordinates;
    cycle.livePlayerReportedPlace = livePlayerReportedPlace;
    cycle.checkPlayers = checkPlayerConsistency;
    cycle.afterTask = runPlayerCycle;
    cycle.afterCompetitionReschedule = restartEntityLoading;
    installCycleHooks(cycle);

    LifeCycleHooks life;
    addDataFileHooks(life);
    addRuleLifeCycleHooks(life);
    life.populateWorld = populateWorld;
    life.setRaceStartGate = setRaceStartGate;
    life.markRaceAssembled = markRaceAssembled;
    installLifeCycleHooks(life);

    installRuleTaskHandlers();
    installNodePassHandler(&onNodePass);
}
