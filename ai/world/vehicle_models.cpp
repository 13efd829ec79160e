// Reading the vehicle models and roadside entity kinds, binding them to the
// tech records, and the model lookups.
#include "ai/world/vehicle_models.h"

#include <cstring>
#include <memory>
#include <string>

#include "ai/world/message_tables.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "physics/trash_tech.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {


// Turns the lists of two data files into owned records in the world tables and answers lookups on
// them. Each description goes through readDescriptions to a reader, which checks its elements,
// translates keywords into codes, finds the tech record by name and appends the finished record,
// so that its position serves as its id. The tech arrays must be filled before loading, because a
// name without a record there is a fatal fault. Combinations name other models and are resolved in
// a separate step once the table is complete. The load and fuel figures are read later through the
// stored tech index.
constexpr int kCodeUnsupportedType = 4;
constexpr int kCodeVehicleNotFound = 5;
constexpr int kCodeMissingVehicle = 35;
constexpr int kCodeNoTechRecord = 43;
constexpr int kCodeIncorrectFormat = 45;
// Where a description keeps its kind number; the tech index replaces it.
constexpr int kKindNumberElement = 3;

// The reader asks for a newer model file when the second value is not a
// number: an older file had a name there.
constexpr const char* kOldModelFileMessage = "Возьми новый evehicles.sch !!!!!";

struct Keyword {
    const char* name;
    int32_t code;
};
constexpr Keyword kVehicleKinds[] = {{"car", kVehicleCar},
                                     {"lorry", kVehicleLorry},
                                     {"tractor", kVehicleTractor},
                                     {"semitrailer", kVehicleSemitrailer}};
// The codes must agree with the kKind constants that playerKind is compared with elsewhere;
// "trucker" gives 2, the kind whose name in the kind-name table is "AI".
constexpr Keyword kPlayerKinds[] = {{"dumb", 7},   {"ghost", 8}, {"dealer", 9}, {"trucker", 2},
                                    {"police", 5}, {"mafia", 6}, {"none", 0}};
constexpr Keyword kEntityKinds[] = {{"parked", kEntityParked},
                                    {"fuel", kEntityFuel},
                                    {"container", kEntityContainer},
                                    {"roadwork", kEntityRoadwork}};

// Scans the table in order and returns the code of the first keyword equal to the value without
// regard to case. There is no fallback code: an unknown keyword ends in the fault, which names the
// element it stood in.
template <size_t N>
int32_t keywordCode(const Keyword (&table)[N], const DataEntry& description, const SchemeRef& value,
                    const char* element) {
    for (const Keyword& k : table)
        if (compareNamesNoCase(value, k.name)) return k.code;
    const char* text = schemeTextOf(value);
    DATA_FAULT(kCodeUnsupportedType, kAiSeverityFatal, "Unsupported type", text ? text : "",
               description.where(element));
}

// A fixed-size name of a tech record equals `name` exactly.
bool sameTechName(const char* field, size_t fieldSize, const std::string& name) {
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // the field size. Comparing lengths first keeps "abc" from matching "abcd".
    const size_t length = strnlen(field, fieldSize);
    return length == name.size() && std::memcmp(field, name.data(), length) == 0;
}

// Clamps the global count to 0..kMaxVehicleTech, so that loops and index checks built on it stay
// inside the array whatever the count holds.
int vehicleTechCount() {
    return vehicleCount < 0 ? 0 : vehicleCount > kMaxVehicleTech ? kMaxVehicleTech : vehicleCount;
}
int trashTechCount() {
    return trashCount < 0 ? 0 : trashCount > kMaxTrashTech ? kMaxTrashTech : trashCount;
}

// Writes the tech index into the description in place of its kind number,
// so every holder of the description sees it.
void storeTechIndex(const SchemeRef& description, int techIndex) {
    SchemeRef rest = description;
    // Three steps along the list lead from element 0 to the pair that holds element 3. A list that
    // ends earlier leaves the loop at a non-pair and is not changed.
    for (int i = 0; i < kKindNumberElement && rest.type() == kTypePair; ++i)
        rest = static_cast<SchemePair*>(rest.object())->cdr();
    if (rest.type() == kTypePair)
        static_cast<SchemePair*>(rest.object())->setCar(makeIntegerNumber(0, techIndex));
}

// Names a description in fault messages: position 3 with id "abc" gives "entry 3 (abc)". A
// description that is not a list, or whose id has no text, gets the position alone.
std::string descriptionLabel(const SchemeRef& description, int position) {
    std::string label = "entry " + std::to_string(position);
    if (description.type() != kTypePair) return label;
    const char* id = schemeTextOf(DataEntry("", "", description)[1]);
    if (id) label.append(" (").append(id).append(")");
    return label;
}

template <class Read>
void readDescriptions(const DataFile& file, Read read) {
    forEachListElement(file.datum, [&](const SchemeRef& description, int i) {
        // The entry is built before the type check because the fault message takes its location
        // from it.
        const DataEntry entry(file.name, descriptionLabel(description, i), description);
        if (description.type() != kTypePair)
            DATA_FAULT(kCodeIncorrectFormat, kAiSeverityFatalError, "Incorrect resource format",
                       entry.where(""), "");
        read(entry);
    });
}

}  // namespace

int32_t playerKindByName(const DataEntry& description, const SchemeRef& name) {
    return keywordCode(kPlayerKinds, description, name, "PKIND");
}

// Fills a model from its description and appends it as the last step, so a model that failed a
// check never enters the table.
void readVehicleModel(const DataEntry& d) {
    d.requireElements(9, "SKIPPED ID TECHNAME KINDNUMBER VKIND PKIND PRICE VALUE2 COMBINATIONS");
    auto model = std::make_unique<VehicleModel>();
    model->description = d.list();
    model->id = d.identifier(1, "ID");
    model->techName = d.string(2, "TECHNAME");
    // Has to be read before storeTechIndex overwrites this element in the shared list; afterwards
    // the model's own field is the place to find the kind number.
    model->kindNumber = d.integer(kKindNumberElement, "KINDNUMBER");
    model->vehicleKind = keywordCode(kVehicleKinds, d, d[4], "VKIND");
    model->playerKind = playerKindByName(d, d[5]);
    model->price = d.number(6, "PRICE");
    // Checked ahead of the ordinary number read so that an old file gets its own message.
    if (d[7].type() != kTypeNumber)
        DATA_FAULT(0, kAiSeverityFatal, kOldModelFileMessage, d.where("VALUE2"), "");
    model->secondValue = d.number(7, "VALUE2");
    model->combinationSource = d[8];
    // The tenth element is optional; without it the extra number stays 0 and so no model flag is
    // set.
    if (d.has(9)) model->extraNumber = d.integer(9, "EXTRA");
    // The extra number carries the model flags (bit 0: a tanker).
    model->modelFlags = model->extraNumber;
    model->text = findVehicleText(model->id);

    // The first record with the name wins. Several models may bind to the same record, since they
    // can share a tech name.
    for (int i = 0; i < vehicleTechCount(); ++i) {
        if (!sameTechName(vehicleTech[i].typeName, sizeof vehicleTech[i].typeName, model->techName)) continue;
        model->techIndex = i;
        break;
    }
    if (model->techIndex < 0)
        DATA_FAULT(kCodeNoTechRecord, kAiSeverityFatal, "No such vehicle in tech file:", model->techName,
                   d.where("TECHNAME"));
    storeTechIndex(d.list(), model->techIndex);

    auto& table = worldTables().vehicleModels;
    // Taken before the append, when the table's size equals the position the model is about to
    // get: the first model gets 0.
    model->index = VehicleId(static_cast<int32_t>(table.size()));
    table.push_back(std::move(model));
}

// The old models go first, since ids are positions and must start again from 0.
void loadEVehicles() {
    worldTables().vehicleModels.clear();
    readDescriptions(readDataFile(kVehicleModelFile, kVehicleModelFile), readVehicleModel);
}

// Works as readVehicleModel does, but binds to the roadside-object records by their node name. The
// kind number is again saved before the tech index replaces it.
void readEntityKind(const DataEntry& d) {
    d.requireElements(5, "SKIPPED ID NAME KINDNUMBER EKIND");
    auto kind = std::make_unique<EntityKind>();
    kind->id = d.identifier(1, "ID");
    kind->name = d.string(2, "NAME");
    kind->kindNumber = d.integer(kKindNumberElement, "KINDNUMBER");
    kind->entityKind = keywordCode(kEntityKinds, d, d[4], "EKIND");
    for (int i = 0; i < trashTechCount(); ++i) {
        if (!sameTechName(trashTech[i].node, sizeof trashTech[i].node, kind->name)) continue;
        kind->techIndex = i;
        break;
    }
    if (kind->techIndex < 0)
        DATA_FAULT(kCodeNoTechRecord, kAiSeverityFatal, "No such trashbox in tech file:", kind->name,
                   d.where("NAME"));
    storeTechIndex(d.list(), kind->techIndex);
    worldTables().entityKinds.push_back(std::move(kind));
}

// The table is emptied even when the file is absent, so no kinds of the previous world remain.
void loadETrashboxes() {
    worldTables().entityKinds.clear();
    // A world without roadside objects has no file.
    if (std::optional<DataFile> file = readDataFileIfPresent(kEntityKindFile, kEntityKindFile))
        readDescriptions(*file, readEntityKind);
}

// Runs after the whole table is read because a model may name one that stands later in the file.
// Results are appended to the model's list, so a second run on the same table would enter each
// combination twice.
void resolveVehicleCombinations() {
    for (auto& model : worldTables().vehicleModels) {
        const DataEntry source(kVehicleModelFile, "combinations of " + std::string(schemeTextOf(model->id)),
                               model->combinationSource);
        forEachListElement(model->combinationSource, [&](const SchemeRef& id, int) {
            model->combinations.push_back(findVehicleModelById(source.identifierValue(id, "COMBINATIONS")));
        });
    }
}

// A linear search that returns the position as the id. An unknown id in a combination list
// therefore stops the load here.
VehicleId findVehicleModelById(const SchemeRef& id) {
    const auto& table = worldTables().vehicleModels;
    for (size_t i = 0; i < table.size(); ++i)
        if (sameIdentifier(table[i]->id, id)) return VehicleId(static_cast<int32_t>(i));
    const char* name = schemeTextOf(id);
    DATA_FAULT(kCodeMissingVehicle, kAiSeverityFatalError, "Cannot find vehicle with id", name ? name : "",
               "");
}

// A null name is searched as the empty string, which also keeps the fault message valid.
VehicleId findVehicleModel(const char* name) {
    const char* wanted = name ? name : "";
    const auto& table = worldTables().vehicleModels;
    for (size_t i = 0; i < table.size(); ++i)
        if (compareNamesNoCase(table[i]->id, wanted)) return VehicleId(static_cast<int32_t>(i));
    DATA_FAULT(kCodeVehicleNotFound, kAiSeverityFatalError, "Vehicle not found", wanted, "");
}

// Compares the kind number kept in the model, not the description's element, which holds the tech
// index by now. With two models of one tech name and kind numbers 1 and 2, asking for 2 skips the
// first.
VehicleId findVehicleModelOfKind(const char* techName, int kindNumber) {
    const char* wanted = techName ? techName : "";
    const auto& table = worldTables().vehicleModels;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i]->techName == wanted && table[i]->kindNumber == kindNumber)
            return VehicleId(static_cast<int32_t>(i));
    DATA_FAULT(kCodeVehicleNotFound, kAiSeverityFatalError, "Vehicle not found", wanted,
               std::to_string(kindNumber));
}

namespace {

// Null for an unbound model (index -1) and for an index beyond the present record count, which is
// checked anew at each call.
const _Car_V_STR* techOf(const VehicleModel& model) {
    return model.techIndex >= 0 && model.techIndex < vehicleTechCount() ? &vehicleTech[model.techIndex]
                                                                        : nullptr;
}

}  // namespace

double modelLoadMass(const VehicleModel& model) {
    const _Car_V_STR* tech = techOf(model);
    return tech ? tech->cargoAndBodyPickLoad : 0.0;
}

// The height is widened first, so the product is computed in double: height 2.5 and floor area 30
// give 75.
double modelLoadVolume(const VehicleModel& model) {
    const _Car_V_STR* tech = techOf(model);
    return tech ? static_cast<double>(tech->bodyHeight) * tech->bodySquare : 0.0;
}

double modelFuelConsumption(const VehicleModel& model) {
    const _Car_V_STR* tech = techOf(model);
    return tech ? tech->fuelConsumption : 0.0;
}
