// Reading "game.cnf" and checking the vehicles for sale against the parking
// slots.
#include "ai/world/game_config.h"

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {


// Ghost and dealer counts are written as reals; a hair below a whole number
// still counts as it.
constexpr double kCountRounding = 0.001;

// The entry's label: its key in brackets.
std::string entryLabel(const SchemeRef& entry) {
    // The cast is unchecked, so callers must pass a pair; both callers test for kTypePair first. A
    // key without text gives the label "()".
    const char* key = schemeTextOf(static_cast<const SchemePair*>(entry.object())->car());
    return std::string("(") + (key ? key : "") + ")";
}

// kind serves directly as the index into both arrays. The count is required but the descriptions
// are not: an entry without them stores an empty reference, so a later entry of the same kind also
// clears the list an earlier one gave.
void readPlayerDescriptions(const DataEntry& type, int kind) {
    SimulationState& state = simulationState();
    state.playerCounts[static_cast<size_t>(kind)] = type.integer(1, "N");
    state.playerDescriptions[static_cast<size_t>(kind)] =
        type.has(2) ? type.list(2, "DESCRIPTIONS") : SchemeRef();
}

// The cast drops the fraction after the small addition: 2.9995 becomes 3.0005 and counts as 3,
// while 2.5 still counts as 2.
int32_t roundedCount(const DataEntry& type) {
    return truncateToInt32(type.number(1, "X") + kCountRounding);
}

}  // namespace

// The object is built on the first call and lives until the program ends; every caller gets a
// reference to the same one, so writes through it are seen everywhere.
KeptConfiguration& keptConfiguration() {
    static KeptConfiguration kept;
    return kept;
}

// Dispatches on the first element. A name that matches none of the branches is ignored without a
// report.
void readPlayerType(const DataEntry& type) {
    const SchemeRef name = type[0];
    SimulationState& state = simulationState();
    if (compareNamesNoCase(name, "live")) {
        state.playerCounts[kKindLive] = type.integer(1, "N");
        KeptConfiguration& kept = keptConfiguration();
        // Model and kind are optional, and one left out keeps its present value, which may come
        // from an earlier start rather than from the default.
        if (type.has(2)) kept.liveTruckModel = type.string(2, "MODEL").substr(0, kLiveTruckModelLength);
        if (type.has(3)) kept.liveTruckKind = type.integer(3, "KIND");
    } else if (compareNamesNoCase(name, "aitruck")) {
        readPlayerDescriptions(type, kKindAI);
    } else if (compareNamesNoCase(name, "police")) {
        readPlayerDescriptions(type, kKindPolice);
    } else if (compareNamesNoCase(name, "mafia")) {
        readPlayerDescriptions(type, kKindMafia);
    } else if (compareNamesNoCase(name, "ghost")) {
        state.playerCounts[kKindGhost] = roundedCount(type);
    } else if (compareNamesNoCase(name, "dealer")) {
        state.playerCounts[kKindDealer] = roundedCount(type);
    }
}

// Applies one entry by its key, writing straight into the shared state. Because each branch
// overwrites its target, entries must be applied in file order for the last one to win; an unknown
// key changes nothing.
void readGameConfig(const DataEntry& entry) {
    const SchemeRef key = entry[0];
    SimulationState& state = simulationState();
    // Shared by the entries of the form (key N): element 1 is read as an integer into the field
    // passed by reference.
    auto count = [&](int32_t& target) { target = entry.integer(1, "N"); };
    if (compareNamesNoCase(key, "playertypes")) {
        forEachListElement(entry.list(), [&](const SchemeRef& type, int i) {
            // Element 0 is the key "playertypes" itself, and elements that are not lists have no
            // name to dispatch on, so both are passed over.
            if (i == 0 || type.type() != kTypePair) return;
            // The label grows with the nesting, for example "(playertypes), (live)", so a report
            // about an inner value names both levels.
            readPlayerType(DataEntry(entry.file(), entry.label() + ", " + entryLabel(type), type));
        });
    } else if (compareNamesNoCase(key, "startposition")) {
        // The position goes to two places: the kept configuration, for later new games, and the
        // cycle's own record of the live player, for this start.
        const dvector3 p(entry.number(1, "X"), entry.number(2, "Y"), entry.number(3, "Z"));
        keptConfiguration().startPosition = p;
        cycleTimes().livePlayer = p;
    } else if (compareNamesNoCase(key, "forsale")) {
        count(state.newCarsForSale);
    } else if (compareNamesNoCase(key, "forsale_used")) {
        count(state.usedCarsForSale);
    } else if (compareNamesNoCase(key, "forsale_stolen")) {
        count(state.stolenCarsForSale);
    } else if (compareNamesNoCase(key, "forhire")) {
        count(keptConfiguration().carsForHire);
    } else if (compareNamesNoCase(key, "fuel")) {
        count(state.fuelPresentTarget);
    } else if (compareNamesNoCase(key, "containers")) {
        count(state.containerPresentTarget);
    } else if (compareNamesNoCase(key, "semitrailers")) {
        count(state.semitrailerPresentTarget);
    } else if (compareNamesNoCase(key, "missions")) {
        count(state.missionPresentTarget);
    } else if (compareNamesNoCase(key, "parkings")) {
        count(state.parkingPresentTarget);
    } else if (compareNamesNoCase(key, "scenario")) {
        const SchemeRef name = entry.identifier(1, "NAME");
        int& mode = aiStartState().gameMode;
        // Zeroed first so that a name other than the two below selects mode 0 and does not leave
        // the mode of an earlier entry.
        mode = 0;
        if (compareNamesNoCase(name, "races")) mode = 1;
        if (compareNamesNoCase(name, "trial")) mode = 2;
    }
}

void readGameConfigList(const std::string& file, const SchemeRef& entries) {
    // An empty list is accepted and changes nothing; a datum that is neither null nor a pair is
    // reported as a wrong type for the file as a whole.
    if (!entries.isNull() && entries.type() != kTypePair)
        DataEntry(file, "the whole file", SchemeRef()).wrongType(entries, SchemePair::kTypeName, "");
    forEachListElement(entries, [&](const SchemeRef& entry, int) {
        // Entries that are not lists are skipped, which also meets the need of entryLabel for a
        // pair.
        if (entry.type() == kTypePair) readGameConfig(DataEntry(file, entryLabel(entry), entry));
    });
}

void loadGameConfig() {
    const std::string path = aiDataFolder() + kGameConfigFile;
    const DataFile file = readDataFile(path, path);
    readGameConfigList(file.name, file.datum);
    SimulationState& state = simulationState();
    // Must follow the reading of the whole list, since the wanted numbers are taken from the sale
    // counts the entries have just set.
    for (int category = 0; category < kSaleCategories; ++category)
        state.saleCategories[static_cast<size_t>(category)].wanted = state.carsForSale(category);
}

void checkCarsForSaleAndHire() {
    SimulationState& state = simulationState();
    int64_t slots = 0;
    for (const auto& parking : worldTables().parkings) slots += static_cast<int64_t>(parking->slots.size());
    // Stored before the comparison, so the total is set whether or not the check below reports a
    // fault.
    state.parkingPlaceTotal = static_cast<int32_t>(slots);
    int64_t wanted = keptConfiguration().carsForHire;
    wanted += state.newCarsForSale + state.usedCarsForSale + state.stolenCarsForSale;
    // Exactly filling the slots is allowed: with 10 slots, 3 vehicles for hire and 7 for sale
    // pass, and one more is a fatal fault.
    if (wanted > slots) DATA_FAULT(0, kAiSeverityFatalError, "Too many cars for sale and for hire", "", "");
}
