// What the law rules derive from a player's cargo and offences: the law
// value of the cargo, the base of a bribe and the number of offences.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/violation_record.h"

// The law value of one unit of a merchandise's law weight.
constexpr double kCargoLawUnit = 15000.0;

// 15000 x the sum of the law values of the goods the player's loaded
// vehicle (the semitrailer, else the truck) carries; the amounts do not
// enter. A player with neither vehicle is "Internal error 9012" (the
// program ends).
double cargoLawValue(PlayerId player);
// The cargo's law value plus the accident, speeding, red-light and
// bribery fines, plus the virtual capital when the vehicle is stolen.
double bribeBase(PlayerId player);
// How many of the six offences are charged: illegal cargo, an accident,
// speeding, a red light, an attempted bribe, a stolen vehicle.
int countViolations(const ViolationRecord& record);
