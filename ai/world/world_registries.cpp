// The world tables and their two clearings.
#include "ai/world/world_registries.h"

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"

namespace {

// Holds the simulation's shared tables and state behind accessor functions, and empties them in
// two scopes. clearAIWorld drops what a world load brought, resetWorldState what one game added,
// and releaseAIWorld runs both and then empties the tables that outlast a load. Ids are positions
// in these tables, so an id must not be used after its table is cleared.
std::array<const char*, kPlayerKindCount> kindNameTable{};
std::string driverName;

}  // namespace

// Built at the first call and destroyed only at program exit, which is why the interpreter values
// in it have to be released earlier by releaseAIWorld.
WorldTables& worldTables() {
    static WorldTables tables;
    return tables;
}

PresentList& presentList() {
    static PresentList list;
    return list;
}

bool checkPresentId(PresentId present) {
    // The null test comes first, so the marker is read only from a record that was found.
    const PresentRecord* record = presentList().find(present);
    return !record || record->marker != kPresentMarker;
}

PresentRecord& presentRecord(PresentId present) {
    if (checkPresentId(present)) {
        reportInvalidId(PresentId::kTypeName, "()");
        // Reached only when the report returns (it ends the program).
        static PresentRecord nothing;
        return nothing;
    }
    // Cannot be null here: the check above has just found the record.
    return *presentList().find(present);
}

SimulationState& simulationState() {
    static SimulationState state;
    return state;
}

bool TownId::isValid() const {
    return inRange(worldTables().towns.size());
}
bool MerchandiseId::isValid() const {
    return inRange(worldTables().merchandise.size());
}
bool VehicleId::isValid() const {
    return inRange(worldTables().vehicleModels.size());
}
bool ParkingId::isValid() const {
    return inRange(worldTables().parkings.size());
}
bool ServiceId::isValid() const {
    return inRange(worldTables().services.size());
}
bool ObstacleId::isValid() const {
    return inRange(worldTables().obstacles.size());
}

// This and the next two accessors do no range check; the caller must hold a valid id, as a
// negative one would turn into a huge index.
AI_Town& townAt(TownId id) {
    return *worldTables().towns[static_cast<size_t>(id.value)];
}
MerchandiseRecord& merchandiseAt(MerchandiseId id) {
    return *worldTables().merchandise[static_cast<size_t>(id.value)];
}
VehicleModel& vehicleModelAt(VehicleId id) {
    return *worldTables().vehicleModels[static_cast<size_t>(id.value)];
}

const std::array<const char*, kPlayerKindCount>& kindNames() {
    return kindNameTable;
}

const std::string& defaultDriverName() {
    return driverName;
}

void clearAIWorld() {
    aiStartState().started = false;
    // Kinds not named below keep a null entry, so readers of the table must allow for null.
    kindNameTable = {};
    kindNameTable[kKindLive] = "LIVE";
    kindNameTable[kKindAI] = "AI";
    kindNameTable[kKindPolice] = "POLICE";
    kindNameTable[kKindMafia] = "MAFIA";
    kindNameTable[kKindDumb] = "DUMB";
    kindNameTable[kKindGhost] = "GHOST";
    kindNameTable[kKindDealer] = "DEALER";
    driverName = "DRIVER";
    WorldTables& t = worldTables();
    t.vehicleModels.clear();
    t.entityKinds.clear();
    clearRoadNetwork();
    t.merchandise.clear();
    t.resources.clear();
}

void resetWorldState() {
    WorldTables& t = worldTables();
    t.towns.clear();
    t.parkings.clear();
    t.services.clear();
    t.obstacles.clear();
    t.people.clear();
    t.ambushes.clear();
    clearPlayers();
    // The road network outlives the game: destroying the presents frees
    // their nodes as taking each one would, or the next start finds its
    // road works' nodes still taken.
    for (auto& node : roadNetwork().nodes) node->flags &= ~kNodeHasPresent;
    presentList().clear();
    // Replaces the whole state at once, vehicle pools included, so the pools have to be built
    // after this.
    simulationState() = SimulationState();
    for (auto& identity : t.identities) identity->useCounts = {};
    // The models stay loaded between games, so their counters must be zeroed one by one.
    for (auto& model : t.vehicleModels) model->useCount = 0;
}

// The game's reset comes first, while the road nodes and models it touches still exist.
void releaseAIWorld() {
    resetWorldState();
    clearAIWorld();
    WorldTables& t = worldTables();
    t.messages.clear();
    t.vehicleTexts.clear();
    t.identities.clear();
}
