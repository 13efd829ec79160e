// Building the vehicle pools of a new game.
#include "ai/world/vehicle_pools.h"

#include <utility>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"

namespace {

// Fills four vectors of model ids in the simulation state, from which players of a kind later get
// their vehicles. The vehicle models and the start state (game mode, ghost factor) must be set
// before the build. Only the ghost and dealer pools are shuffled, in that order and from the
// shared world generator, so adding, dropping or reordering draws changes what the same seed
// produces.
constexpr int kGhostPasses = 4;
constexpr int kGhostCarCopies = 3;
// Traffic cars come this many times less often than the ghost factor says.
constexpr double kTrafficCarShare = 0.9523809523809523;  // 1 / 1.05

std::vector<VehicleId>& pool(int kind) {
    return simulationState().vehiclePools[static_cast<size_t>(kind)];
}

// For i from 1 to n - 1, element i changes place with one drawn from 0 to i.
void shuffle(std::vector<VehicleId>& models) {
    for (size_t i = 1; i < models.size(); ++i)
        std::swap(models[i], models[worldRandom()(static_cast<uint32_t>(i + 1))]);
}

// The models that pass `take`, even table positions first, then odd (or
// the other way round).
template <class Take>
std::vector<VehicleId> byParity(bool evenFirst, Take take) {
    const auto& models = worldTables().vehicleModels;
    std::vector<VehicleId> out;
    for (int pass = 0; pass < 2; ++pass) {
        // With five models and evenFirst false, the first pass starts at 1 and the second at 0,
        // giving the order 1, 3, 0, 2, 4.
        const size_t first = (pass == 0) == evenFirst ? 0 : 1;
        for (size_t i = first; i < models.size(); i += 2)
            if (take(*models[i])) out.push_back(VehicleId(static_cast<int32_t>(i)));
    }
    return out;
}

bool isTrafficKind(const VehicleModel& m) {
    return m.playerKind == kKindDumb || m.playerKind == kKindAI;
}

}  // namespace

void buildVehiclePools() {
    for (int kind : {kKindAI, kKindDumb, kKindGhost, kKindDealer}) pool(kind).clear();
    const auto& models = worldTables().vehicleModels;

    std::vector<VehicleId>& ghosts = pool(kKindGhost);
    for (int pass = 0; pass < kGhostPasses; ++pass)
        for (size_t i = 0; i < models.size(); ++i) {
            if (models[i]->playerKind != kKindGhost) continue;
            // Over the four passes a ghost car gets 12 entries and any other ghost model 4.
            const int copies = models[i]->vehicleKind == kVehicleCar ? kGhostCarCopies : 1;
            for (int k = 0; k < copies; ++k) ghosts.push_back(VehicleId(static_cast<int32_t>(i)));
        }
    shuffle(ghosts);

    const bool raceMode = aiStartState().gameMode != 0;
    pool(kKindAI) = byParity(true, [raceMode](const VehicleModel& m) {
        return m.playerKind == kKindAI && (!raceMode || m.vehicleKind == kVehicleTractor);
    });

    std::vector<VehicleId> cars;
    for (size_t i = 0; i < models.size(); ++i)
        if (isTrafficKind(*models[i]) && models[i]->vehicleKind == kVehicleCar)
            cars.push_back(VehicleId(static_cast<int32_t>(i)));
    const std::vector<VehicleId> others = byParity(
        false, [](const VehicleModel& m) { return isTrafficKind(m) && m.vehicleKind != kVehicleCar; });
    const double r = aiStartState().ghostFactor * kTrafficCarShare;
    std::vector<VehicleId>& traffic = pool(kKindDumb);
    size_t o = 0, c = 0;
    // If either list is empty the total is 0, the loop is skipped and the remainders below never
    // divide by zero.
    const size_t total = others.size() * cars.size();
    traffic.reserve(total);
    while (traffic.size() < total) {
        // Keeps about r cars for each other vehicle. With r = 2 the order runs other, car, car,
        // other, car, car; each list starts over when used up.
        if (static_cast<double>(o) * r > static_cast<double>(c))
            traffic.push_back(cars[c++ % cars.size()]);
        else
            traffic.push_back(others[o++ % others.size()]);
    }

    // A copy, so shuffling the dealers leaves the traffic order as built.
    pool(kKindDealer) = traffic;
    shuffle(pool(kKindDealer));
}

const std::vector<VehicleId>& vehiclePool(int playerKind) {
    static const std::vector<VehicleId> none;
    if (playerKind < 0 || playerKind >= kPlayerKindCount) return none;
    return pool(playerKind);
}
