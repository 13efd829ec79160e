// Law values of cargo and offences.
#include "ai/world/law_values.h"

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/world_registries.h"

// The sum runs over law weights only. Two loads with weights 1.0 and 2.5 give 15000 x 3.5 = 52500,
// whether they are large or small. An empty vehicle gives 0.
double cargoLawValue(PlayerId player) {
    AI_Player& record = playerRecord(player);
    const VehicleInstance* vehicle = loadedVehicle(record);
    if (!vehicle) {
        reportInternalError("9012", kAiSeverityFatalError);
        return 0.0;
    }
    double sum = 0.0;
    // Cargo entries without valid merchandise are passed over, as there is no record to look up
    // for them.
    for (const AI_Order& load : vehicle->cargo)
        if (load.merchandise.isValid()) sum += merchandiseAt(load.merchandise).lawValue;
    return kCargoLawUnit * sum;
}

// The cargo part comes from `cargoLawValue`, so a player without a vehicle ends in the same
// internal error here.
double bribeBase(PlayerId player) {
    double base = cargoLawValue(player);
    const AI_Player& record = playerRecord(player);
    const ViolationRecord& v = record.violations;
    base += v.accident.amount + v.speeding + v.redLight + v.bribery;
    if (v.stolenVehicle) base += virtualCapital(record);
    return base;
}

// An offence counts once whatever its size: a speeding fine of 300, no red light and a stolen
// vehicle give 2. Amounts of exactly 0 do not count.
int countViolations(const ViolationRecord& record) {
    return (record.illegalCargo ? 1 : 0) + (record.accident.amount > 0.0 ? 1 : 0) +
           (record.speeding > 0.0 ? 1 : 0) + (record.redLight > 0.0 ? 1 : 0) +
           (record.bribery > 0.0 ? 1 : 0) + (record.stolenVehicle ? 1 : 0);
}
