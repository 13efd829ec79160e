// What the police charge: every offence of a player's law record at a stop
// (`cleanBeforeLaw`), or a speeding fine on the spot (`fineForSpeeding`).
// A single offence shows its own banner; several show banner 15 with one
// line per offence. The racketeers' mark and claim are not the police's
// and stay.
#pragma once

#include <cstdint>
#include <string>

#include "ai/world/ai_ids.h"

// Charges the record's offences in order (illegal cargo, accident,
// speeding, red light, bribery, stolen vehicle), takes the total from the
// player's money, seizes the disguised loads, clears the record and calls
// the police off. A clean record changes nothing. Result 0.
int cleanBeforeLaw(PlayerId player);
// The fine `degree` (when not 0) is added to the penalty total, shown with
// banner 16 and paid; the record's speeding fine is not touched. Result 0.
int fineForSpeeding(PlayerId player, double degree);
// The texts of the traffic violations of an accident's bits, in bit order,
// each but the last kind (negligence) followed by a line feed.
std::string violationText(int32_t bits);

// Event banners of the offences charged alone, of several at once and of
// a fine on the spot.
constexpr int kBannerIllegalCargo = 9;
constexpr int kBannerSpeeding = 10;
constexpr int kBannerBribery = 11;
constexpr int kBannerRedLight = 12;
constexpr int kBannerStolenVehicle = 13;
constexpr int kBannerAccident = 14;
constexpr int kBannerSeveralFines = 15;
constexpr int kBannerSpeedingOnTheSpot = 16;
// A stolen vehicle costs this share of the truck's value.
constexpr double kStolenVehicleShare = 0.8;
