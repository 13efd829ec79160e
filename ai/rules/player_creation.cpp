// Player creation: names, money, vehicles and identities by kind.
#include "ai/rules/player_creation.h"

#include <string>

#include "ai/rules/multiplayer.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/game_config.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/position_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/vehicle_pools.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_pair.h"

namespace {

// Builds players of the different kinds: a record with a name, a truck model chosen by the rules
// of the kind, sometimes a semitrailer, and an identity. Model choice rotates through lists with
// counters kept in the simulation state, so successive players get different models where the
// lists allow. The kind must be set before setDisplayedName, which picks the name and picture by
// it. Creation does not touch the per-kind totals; countNewPlayer and uncountPlayer do that and
// belong in pairs. The last functions walk a Scheme list of player descriptions.
constexpr const char* kJeepModel = "JEEP_TOYOTA_GREEN";
constexpr int kCodePlayerVehicleNotFound = 5;

// Guards the arrays indexed by kind; kinds run from 0 to kPlayerKindCount - 1.
bool validType(int type) {
    return type >= 0 && type < kPlayerKindCount;
}

int roleOfKind(int kind) {
    switch (kind) {
        case kKindLive:
        case kKindAI:
        case kKindDumb:
        case kKindGhost:
        case kKindDealer:
            return kRoleTrucker;
        case kKindPolice:
            return kRolePolice;
        case kKindMafia:
            return kRoleMafia;
        default:
            reportInternalError("0374", kAiSeverityFatalError);
            return 0;
    }
}

// The model of the player's truck, when it holds one of the table.
VehicleModel* truckModel(const AI_Player& player) {
    // An empty truck or an index outside the table gives null, which lets the counting functions
    // skip the model.
    if (!holdsModel(player.truck.get())) return nullptr;
    const auto& models = worldTables().vehicleModels;
    const VehicleId id = player.truck->model;
    if (id.value < 0 || static_cast<size_t>(id.value) >= models.size()) return nullptr;
    return models[static_cast<size_t>(id.value)].get();
}

std::unique_ptr<VehicleInstance> newVehicle(VehicleId model) {
    auto vehicle = std::make_unique<VehicleInstance>();
    vehicle->model = model;
    return vehicle;
}

const char* typeName(int type) {
    // An unknown type or an empty entry becomes an empty string, so the result can be joined to
    // text without a null test.
    const char* name = validType(type) ? kindNames()[static_cast<size_t>(type)] : nullptr;
    return name ? name : "";
}

[[noreturn]] void vehicleNotFound(int type) {
    AI_REPORT(kCodePlayerVehicleNotFound, kAiSeverityFatalError, "Vehicle not found", typeName(type), nullptr);
    // The report ends the program; a report hook in tests throws.
    std::abort();
}

// The first model of the type's list, from the counter on, that `accepts`;
// every model looked at advances the counter. Bounded by the list's length.
template <class Accepts>
VehicleId takeFromList(int type, Accepts accepts) {
    const std::vector<VehicleId>& pool = vehiclePool(type);
    // A reference into the simulation state: the next call for this type goes on where this one
    // stopped.
    int32_t& counter = simulationState().modelCounters[static_cast<size_t>(type)];
    // One pass over the list is enough, since further steps would only repeat models already
    // refused. An empty list goes straight to the failure below.
    for (size_t tries = 0; tries < pool.size(); ++tries) {
        const VehicleId model = nextModelOfType(type, counter);
        // With five models and a counter of 7, entry 2 is looked at first. If it is refused, the
        // counter becomes 8 and entry 3 follows. The counter itself keeps growing; nextModelOfType
        // does the wrapping.
        ++counter;
        if (accepts(vehicleModelAt(model))) return model;
    }
    vehicleNotFound(type);
}

// The first model of the whole table, from the counter on and wrapping,
// whose player kind is the type; the counter moves past it.
VehicleId takeFromTable(int type) {
    const auto& models = worldTables().vehicleModels;
    int32_t& counter = simulationState().modelCounters[static_cast<size_t>(type)];
    const size_t n = models.size();
    for (size_t tries = 0; tries < n; ++tries) {
        // A negative counter starts at 0. With ten models and a counter of 9 the order is 9, 0, 1
        // and so on.
        const size_t i = (static_cast<size_t>(counter < 0 ? 0 : counter) + tries) % n;
        if (models[i]->playerKind == type) {
            // Stored already wrapped, and only on success, unlike the counter in takeFromList,
            // which also moves for refused models.
            counter = static_cast<int32_t>((i + 1) % n);
            return VehicleId(static_cast<int32_t>(i));
        }
    }
    vehicleNotFound(type);
}

bool inRaceMode() {
    const int mode = aiStartState().gameMode;
    return mode == 1 || mode == 2;
}

// A semitrailer drawn with the world generator among the model's
// combinations; none when it has none.
void drawSemitrailer(AI_Player& player, VehicleId truck) {
    const std::vector<VehicleId>& trailers = vehicleModelAt(truck).combinations;
    // Leaves before the draw, so a truck without combinations does not advance the world
    // generator.
    if (trailers.empty()) return;
    const uint32_t draw = worldRandom()(static_cast<uint32_t>(trailers.size()));
    player.semitrailer = newVehicle(trailers[draw]);
}

void setDisplayedName(AI_Player& player) {
    if (player.kind == kKindLive) {
        const std::string& name = aiStartState().playerName;
        player.driverName = name.empty() ? defaultDriverName() : name;
        return;
    }
    const int image = pickLeastUsedImage(player);
    // Without an identity the player keeps its present driver name and image.
    if (image < 0) return;
    player.setImageIndex(image);
    player.driverName = worldTables().identities[static_cast<size_t>(image)]->personName;
}

// In a network game every station names the players it makes with its
// index, so that a dealer or ghost made here never takes the name of one
// made on another station (names identify players between stations).
std::string newPlayerName(int type) {
    return aiStartState().networkGame ? makeUniqueName2(typeName(type), getStationIndex())
                                      : makeUniqueName(typeName(type));
}

// The order number matters for the live player's name only. Start money goes to live and computer
// players; the other kinds keep what addPlayer gave them.
AI_Player& newRecord(int type, int order) {
    const std::string name = type == kKindLive ? makeUniqueName2(typeName(type), order) : newPlayerName(type);
    AI_Player& player = addPlayer(name.c_str());
    if (type == kKindLive || type == kKindAI) player.money = simulationState().startMoney;
    return player;
}

// The first source that is set wins: a model named at the start, then the jeep, then the
// configured model and kind.
VehicleId liveTruck() {
    const AiStartState& start = aiStartState();
    if (!start.vehicleModelName.empty()) return findVehicleModel(start.vehicleModelName.c_str());
    if (start.jeep) return findVehicleModel(kJeepModel);
    const KeptConfiguration& config = keptConfiguration();
    return findVehicleModelOfKind(config.liveTruckModel.c_str(), config.liveTruckKind);
}

}  // namespace

// The result holds table indexes in ascending order, which pickLeastUsedImage relies on to settle
// ties.
std::vector<int> collectImagesOfClass(int role, int picture) {
    std::vector<int> out;
    const auto& identities = worldTables().identities;
    for (size_t i = 0; i < identities.size(); ++i)
        if (identities[i]->role == role && (picture == -1 || identities[i]->picture == picture))
            out.push_back(static_cast<int>(i));
    return out;
}

int pickLeastUsedImage(const AI_Player& player) {
    const int role = roleOfKind(player.kind);
    const std::vector<int> candidates = collectImagesOfClass(role, -1);
    if (candidates.empty()) {
        AI_REPORT(0, kAiSeverityNotice, "No identity found", typeName(player.kind), nullptr);
        return -1;
    }
    // Each identity has several use counts; the player's kind decides which of them is compared.
    const size_t counter = identityUseCounter(player.kind);
    const auto& identities = worldTables().identities;
    int best = candidates.front();
    for (int i : candidates)
        if (identities[static_cast<size_t>(i)]->useCounts[counter] <
            identities[static_cast<size_t>(best)]->useCounts[counter])
            best = i;
    return best;
}

VehicleId nextModelOfType(int type, int counter) {
    const std::vector<VehicleId>& pool = vehiclePool(type);
    if (pool.empty()) return VehicleId();
    const size_t n = pool.size();
    // Negative counters wrap from the end: with five models -1 gives 4, -7 gives 3 and -5 gives 0,
    // which is why the outer remainder is needed. The widening to 64 bits keeps the negation from
    // overflowing at the smallest int.
    const size_t at = counter >= 0 ? static_cast<size_t>(counter) % n
                                   : (n - static_cast<size_t>(-static_cast<int64_t>(counter)) % n) % n;
    return pool[at];
}

// Sized to the model table so that a model's index is also its index here; 1 means still
// available. This also frees models that earlier racers took.
void resetRaceTractorAvailability() {
    simulationState().raceTractorAvailable.assign(worldTables().vehicleModels.size(), 1);
}

bool isRaceTractorModel(VehicleId model) {
    std::vector<uint8_t>& available = simulationState().raceTractorAvailable;
    // A size that differs from the table means the marks do not belong to these models. They are
    // rebuilt before the index below is used.
    if (available.size() != worldTables().vehicleModels.size()) resetRaceTractorAvailability();
    const VehicleModel& m = vehicleModelAt(model);
    return m.vehicleKind == kVehicleTractor && m.playerKind == kKindAI &&
           available[static_cast<size_t>(model.value)] == 1;
}

AI_Player& createNewPlayer(int type, const SchemeRef& description) {
    TraceScope trace("createNewPlayer(int type, SchemePairPtr descr)");
    // The description is read and the model looked up before addPlayer, so problems in the data
    // come up before a new player is in the list.
    const DataEntry entry(kGameConfigFile, std::string("player description of ") + typeName(type),
                          description);
    const std::string model = entry.string(0, "MODEL");
    const int kindNumber = entry.integer(1, "KIND");
    const dvector3 at{entry.number(2, "X"), entry.number(3, "Y"), entry.number(4, "Z")};
    const VehicleId truck = findVehicleModelOfKind(model.c_str(), kindNumber);

    AI_Player& player = addPlayer(newPlayerName(type).c_str());
    // This form gives start money whatever the type, whereas newRecord limits it to live and
    // computer players.
    player.money = simulationState().startMoney;
    player.truck = newVehicle(truck);
    player.setPosition(getPositionId(at));
    player.kind = type;
    setDisplayedName(player);
    return player;
}

AI_Player& createNewPlayer(int type, int order, VehicleId veh) {
    TraceScope trace("createNewPlayer(int type, int order, VehicleId veh)");
    // Checked before a record is added and before the type is used as an index.
    if (!validType(type)) vehicleNotFound(type);
    AI_Player& player = newRecord(type, order);
    const bool raceMode = inRaceMode();
    const bool topRating = simulationState().topRatingReached;
    VehicleId truck;
    switch (type) {
        case kKindLive:
            truck = liveTruck();
            break;
        case kKindAI:
            // In race mode only tractors are accepted. Other models that are looked at on the way
            // still advance the counter.
            truck = takeFromList(type, [raceMode](const VehicleModel& m) {
                return m.playerKind == kKindAI && (!raceMode || m.vehicleKind == kVehicleTractor);
            });
            break;
        case kKindPolice:
        case kKindMafia:
            truck = takeFromTable(type);
            break;
        case kKindDumb:
            // A model given by the caller is used as it is, without a check of its player kind and
            // without moving the counter.
            truck = !veh.isNone() ? veh : takeFromList(type, [](const VehicleModel& m) {
                return m.playerKind == kKindDumb || m.playerKind == kKindAI;
            });
            break;
        case kKindGhost:
            truck = takeFromList(type, [](const VehicleModel& m) {
                return m.playerKind == kKindDumb || m.playerKind == kKindGhost || m.playerKind == kKindAI;
            });
            break;
        case kKindDealer:
            // The same rule for a given model. Once the top rating is reached, models of the dumb
            // kind join those a dealer may be given.
            truck = !veh.isNone() ? veh : takeFromList(type, [topRating](const VehicleModel& m) {
                return m.playerKind == kKindDealer || m.playerKind == kKindAI ||
                       (topRating && m.playerKind == kKindDumb);
            });
            break;
        default:
            vehicleNotFound(type);
    }
    player.truck = newVehicle(truck);
    // The trailer is drawn after the truck because the choice comes from that truck model's
    // combinations.
    if (type == kKindAI) drawSemitrailer(player, truck);
    // Set before the name: setDisplayedName branches on the kind and looks for an identity of its
    // role.
    player.kind = type;
    setDisplayedName(player);
    return player;
}

AI_Player& createNewRandomTractorForRaces(int type, int order, SubtractiveRandom& random) {
    TraceScope trace("createNewRandomTractorForRaces(int type, int order, __random_generator_b & random)");
    (void)order;
    if (!inRaceMode()) reportInternalError("0845", kAiSeverityFatalError);
    std::vector<VehicleId> tractors;
    const size_t models = worldTables().vehicleModels.size();
    // Rebuilt on each call, so tractors taken by earlier racers are already left out.
    for (size_t i = 0; i < models; ++i)
        if (isRaceTractorModel(VehicleId(static_cast<int32_t>(i))))
            tractors.push_back(VehicleId(static_cast<int32_t>(i)));
    if (tractors.empty()) {
        reportInternalError("54234", kAiSeverityFatalError);
        // Stops here even if the report returns, since the draw below needs at least one tractor.
        std::abort();
    }
    AI_Player& player = newRecord(type, order);
    // The tractor comes from the caller's generator, while drawSemitrailer uses the world
    // generator, so the two sequences advance separately.
    const VehicleId truck = tractors[random(static_cast<uint32_t>(tractors.size()))];
    // Takes the model out of later draws until resetRaceTractorAvailability runs, so racers made
    // this way get different models.
    simulationState().raceTractorAvailable[static_cast<size_t>(truck.value)] = 0;
    player.truck = newVehicle(truck);
    drawSemitrailer(player, truck);
    player.kind = type;
    setDisplayedName(player);
    return player;
}

// Hands the id back so that the call can be wrapped around an expression. It needs the kind and
// truck to be set already, as both decide what is counted.
PlayerId countNewPlayer(PlayerId player) {
    const AI_Player& record = playerRecord(player);
    if (validType(record.kind)) ++simulationState().createdPlayers[static_cast<size_t>(record.kind)];
    if (VehicleModel* model = truckModel(record)) ++model->useCount;
    return player;
}

// Reads the kind and truck as they are now. If either changed since countNewPlayer, a different
// count goes down than the one that went up.
void uncountPlayer(PlayerId player) {
    const AI_Player& record = playerRecord(player);
    if (validType(record.kind)) --simulationState().createdPlayers[static_cast<size_t>(record.kind)];
    if (VehicleModel* model = truckModel(record)) --model->useCount;
}

int createdPlayers(int type) {
    return validType(type) ? simulationState().createdPlayers[static_cast<size_t>(type)] : 0;
}

void announceNewPlayer(PlayerId player) {
    AI_Player& record = playerRecord(player);
    sendPlayerMessage(record, kMessageAppeared);
    sendPlayerMessage(record, kMessageTestTrace);
}

// Tells a list of descriptions from a single one: a list whose first element is itself a pair
// gives true, one that begins with a plain value gives false, and so does an empty list.
bool startsWithDescription(const SchemeRef& list) {
    return list.type() == kTypePair && firstDescription(list).type() == kTypePair;
}

SchemeRef firstDescription(const SchemeRef& list) {
    // The type test makes the cast valid. Anything but a pair gives an empty reference.
    return list.type() == kTypePair ? static_cast<const SchemePair*>(list.object())->car() : SchemeRef();
}

// Together with firstDescription this steps through the list; the walk ends when the rest is no
// longer a pair.
SchemeRef laterDescriptions(const SchemeRef& list) {
    return list.type() == kTypePair ? static_cast<const SchemePair*>(list.object())->cdr() : SchemeRef();
}
