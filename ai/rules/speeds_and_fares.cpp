// Speeds, advances and fuel of every player.
#include "ai/rules/speeds_and_fares.h"

#include <algorithm>

#include "ai/rules/driving.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/road_geometry.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/world_registries.h"

namespace {

// An employer who cannot pay loses the driver, who keeps what it has: the
// release moves no money (a paid release would make the driver hand its
// truck's value to the employer who failed to pay it).
void loseDriver(AI_Player& employer, AI_Player& driver) {
    releaseEmployee(employer.selfId, driver.selfId, kNoPayment);
    GameLink* link = gameLink();
    // The pager message goes out only when the employer is the local live player and a game link
    // is present; for others the driver is released silently.
    if (isLocalLive(employer) && link) link->pagerPrint(findMessage("NO_MONEY_FOR_ADVANCE"));
}

// The driver uses up a prepaid balance by distance. With a fee of 100, 50 metres use 5; a balance
// of 3 falls to -2, the employer pays 1000 and the balance becomes 998. A balance of exactly zero
// triggers no payment.
void payAdvance(AI_Player& p, double driven) {
    AI_Player* employer = findPlayerRecord(p.employer.player);
    if (!employer) return;
    const double fee = p.hireFee();
    p.advanceBalance -= fee * driven * kAdvancePerMetre;
    if (!(p.advanceBalance < 0.0)) return;
    const double advance = kAdvanceFees * fee;
    if (advance > employer->money) {
        loseDriver(*employer, p);
        return;
    }
    p.wage = fee;
    employer->money -= advance;
    p.advanceBalance += advance;
    p.money += advance;
    p.employerAccount -= advance;
}

void payFuel(AI_Player& p, double driven) {
    if (!holdsModel(p.truck.get())) return;
    const double fuel = modelFuelConsumption(vehicleModelAt(p.truck->model)) * driven;
    AI_Player* employer = findPlayerRecord(p.employer.player);
    if (!employer) {
        p.money -= kOwnFuelShare * fuel;
        return;
    }
    // Unlike an advance, fuel is charged before the employer's money is tested, so the account can
    // drop below zero, and that is what costs the employer the driver.
    const double cost = kEmployerFuelShare * fuel;
    employer->money -= cost;
    p.employerAccount -= cost;
    if (employer->money < 0.0) loseDriver(*employer, p);
}

}  // namespace

void calculatePlayerSpeedsAndFares() {
    TraceScope trace("calculatePlayerSpeedsAndFares()");
    const double dt = aiTime() - cycleTimes().previous;
    // Speeds are divided by dt, so a cycle in which the clock hardly moved is skipped whole. The
    // coordinates stay untouched and the distance counts in the next cycle.
    if (dt < 1e-6) return;
    // The filters run at about 100 steps per second whatever the cycle length: 0.25 s gives 25
    // steps, and 0.004 s is raised from 0 to 1.
    const int steps = std::max(1, static_cast<int>(100.0 * dt));
    const bool regular = aiStartState().gameMode == 0;
    SimulationState& s = simulationState();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        const dvector3 at = positionCoordinates(p.position);
        const dvector3 moved = at - p.previousCoordinates;
        // Stored even when the move turns out to be a jump, so the next cycle measures from the
        // new place.
        p.previousCoordinates = at;
        const double driven = length(moved);
        if (regular && (p.flags & kPlayerEmployed)) payAdvance(p, driven);
        if (p.kind == kKindAI) payFuel(p, driven);
        const double v = driven / dt;
        if (v < kJumpSpeed) {
            for (int i = 0; i < steps; ++i) {
                p.smoothedSpeed = p.speedFilter.step(v);
                p.smoothedSpeed2 = p.speedFilter2.step(v);
            }
            p.velocity = moved * (1.0 / dt);
        }
        if (p.kind == kKindLive) s.baseSpeed = p.smoothedSpeed;
    }
}
