// The local player's offences as its truck's contacts record them, and the
// pursuit state they lead to: ramming police or another vehicle under a
// police witness adds to the accident sum, ramming racketeers to their
// claim; sums older than three minutes are forgotten; a sum above 100
// alerts the police (or the racketeers), and any charge left open keeps the
// pursuit going.
//
// Pursuit states: 0 none, 1..9 police pursuit, 11..19 police alerted,
// 21..29 racketeers; 30 and above belong to others and stay.
#pragma once

#include "engine/math.h"

struct ViolationRecord;

constexpr int kPursuitNone = 0;
constexpr int kPursuitPolice = 1;
constexpr int kPursuitAlerted = 11;
constexpr int kPursuitRacketeers = 21;
constexpr int kPursuitOthers = 30;

// Offences are forgotten this long after the last one (milliseconds).
constexpr double kOffenceMemoryMs = 180000.0;
// Police within this distance see what happens.
constexpr float kPoliceWitnessRange = 200.0f;

// The offence kind bit of a contact kind: 1→1, 2→16, 3→2, 4→4, 5→8,
// 6→32, others 0.
int offenceKindBit(int contactKind);

// Who the rammed vehicle belongs to.
enum class RammedOwner { kPolice, kRacketeer, kOther };
// The charge of ramming a vehicle of that damage (value 5000 × damage +
// 1000): twice over to the racketeers' claim or the accident sum when
// police or racketeers were rammed, once to the accident sum for any other
// vehicle a police car saw. True when the offence time is to be set.
bool chargeRammedVehicle(ViolationRecord& v, RammedOwner owner, float partnerDamage, int contactKind,
                         bool policeWitness);
// The charge of hitting another body for `value` (impact × what it is
// worth) while a police car saw it; the offence time is not set.
void chargeHitBody(ViolationRecord& v, double value, int contactKind);
// Accident and racketeer sums cleared once `now` lies more than three
// minutes past the last offence.
void forgetOldOffences(ViolationRecord& v, double nowMs, double lastOffenceMs);
// The pursuit state after the charges as they stand.
int nextPursuitState(int state, const ViolationRecord& v);

// Whether a police vehicle (a police player's or a helicopter) stands
// within 200 of the point.
bool policeWitnessNear(const qvVector& point);
