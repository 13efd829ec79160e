// Writers of the simulation's data files in the Scheme dialect: the game
// configuration ("game.cnf"), the goods ("merchandise.sch", "restable.sch"),
// the messages, vehicle texts and identities ("ms.sch", "vd.sch",
// "names.sch"), the vehicle models and roadside entity kinds
// ("evehicles.sch", "etrashboxes.sch") and the module descriptions
// ("mod_*.sch"). Each file is one list of entries; each function here gives
// one entry, written the way a person writes the file, and `dataFileText`
// the file of a list of them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/scheme_writer.h"

namespace testkit {

// The text of a data file: one list, one entry a line.
std::string dataFileText(const std::vector<SchemeDatum>& entries);

// ---- game.cnf

// (KEY N): forsale, forsale_used, forsale_stolen, forhire, fuel,
// containers, semitrailers, missions, parkings.
SchemeDatum configCount(const std::string& key, long n);
SchemeDatum configStartPosition(double x, double y, double z);
SchemeDatum configScenario(const std::string& name);
SchemeDatum configPlayerTypes(const std::vector<SchemeDatum>& types);
// (live N [MODEL [KIND]])
SchemeDatum livePlayerType(long n, const std::optional<std::string>& model = {},
                           std::optional<long> kind = {});
// (aitruck N DESCRIPTIONS), (police ...), (mafia ...)
SchemeDatum describedPlayerType(const std::string& name, long n,
                                const std::vector<SchemeDatum>& descriptions);
// One player description: (MODEL KIND X Y Z).
SchemeDatum playerDescription(const std::string& techName, long kindNumber, double x, double y, double z);
// (ghost X), (dealer X)
SchemeDatum countedPlayerType(const std::string& name, double x);

// ---- merchandise.sch, restable.sch

struct MerchandiseSpec {
    std::string cls;
    double mass = 1.0;
    double volume = 1.0;
    double priceBase = 100.0;
    double fraction = 0.5;
    // Written when set: a number or a list of flag names.
    std::optional<SchemeDatum> flags;
    std::optional<double> law;
    double robustness = 0.5;
    long number = 0;
    std::string name;
};
SchemeDatum merchandiseEntry(const MerchandiseSpec& spec);
SchemeDatum merchandiseFlagNames(const std::vector<std::string>& names);

// (KEY (NAME PRICE) ...)
SchemeDatum resourceEntry(const std::string& key, const std::vector<std::pair<std::string, double>>& levels);

// ---- ms.sch, vd.sch, names.sch

// (KEY . "TEXT")
SchemeDatum textEntry(const std::string& key, const std::string& text);

struct IdentitySpec {
    std::string name;
    std::string sex = "male";
    std::string role = "trucker";
    long picture = 0;
    std::optional<long> flags;
};
SchemeDatum identityEntry(const IdentitySpec& spec);

// ---- evehicles.sch, etrashboxes.sch

struct VehicleModelEntrySpec {
    std::string id;
    std::string techName;
    long kindNumber = 1;
    std::string vehicleKind = "car";  // car, lorry, tractor, semitrailer
    std::string playerKind = "dumb";  // dumb, ghost, dealer, trucker, police, mafia, none
    double price = 10000.0;
    double secondValue = 1.0;
    std::vector<std::string> combinations;
    std::optional<long> extra;
};
SchemeDatum vehicleModelEntry(const VehicleModelEntrySpec& spec);

struct EntityKindSpec {
    std::string id;
    std::string name;  // the roadside object's tech name
    long kindNumber = 1;
    std::string entityKind = "parked";  // parked, fuel, container, roadwork
};
SchemeDatum entityKindEntry(const EntityKindSpec& spec);

// ---- mod_*.sch

struct TownNodeSpec {
    std::string node;
    std::vector<std::string> flags;  // unload, hidden, fuel, dummy
};
struct TownSpec {
    std::string name;
    std::string text;
    long index = 0;
    std::optional<long> flags;  // unset: a String placeholder is written
    std::vector<TownNodeSpec> nodes;
    std::vector<std::string> merchandise;
    std::optional<std::string> labelNode;
    std::vector<std::vector<std::string>> nodeLists;
};
SchemeDatum townSection(const TownSpec& spec);

struct ParkingSlotSpec {
    std::string node;
    std::optional<long> flags;
    std::optional<std::string> location;
};
struct ParkingSpec {
    std::string name;
    std::string text;
    long value = 0;
    std::vector<ParkingSlotSpec> slots;
    std::optional<double> level;
};
SchemeDatum parkingSection(const ParkingSpec& spec);

struct ServiceSpec {
    std::string key;
    std::string text;
    long number = 0;
    std::string node;
    std::vector<std::pair<std::string, long>> resources;
    std::optional<std::vector<long>> objects;
};
SchemeDatum serviceSection(const ServiceSpec& spec);

struct ObstacleSpec {
    std::string name;
    std::string module;
    std::string switchName;
    std::string nodeA;
    std::string nodeB;
    std::optional<std::string> textOn;
    std::optional<std::string> textOff;
    std::optional<std::vector<std::string>> presentNodes;
};
SchemeDatum obstacleSection(const ObstacleSpec& spec);

struct PeopleEntrySpec {
    std::string condition;  // UNCONDITIONAL, DAYONLY, GOODWEATHER, DAYGW
    std::string switchName;
    double probability = 1.0;
};
SchemeDatum peopleSection(const std::string& module, const std::vector<PeopleEntrySpec>& entries);

struct AmbushSpec {
    std::string name;
    std::string type = "POLICE";  // POLICE, MAFIA
    std::string module;
    std::string switchName;
    std::string node;
    std::string direction = "NORTH";  // NORTH, SOUTH, EAST, WEST
    std::vector<long> objects;
    std::vector<std::string> links;
    std::optional<double> speedLimit;
};
SchemeDatum ambushSection(const AmbushSpec& spec);

// (nodeevent SKIPPED ID NODE DIRECTION TEXT)
SchemeDatum nodeEventSection(const std::string& id, const std::string& node, const std::string& direction,
                             const std::string& text);

}  // namespace testkit
