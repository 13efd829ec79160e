// Companies and licences: company logos, hiring and releasing employees,
// walking a company's staff, licence expiry and the status bits that
// follow from a record. The record's own operations (identity, licences,
// `updateFlags`) are declared with it.
#pragma once

#include "ai/world/ai_ids.h"

struct AI_Player;

// Logo draws before the first free slot is taken in order.
constexpr int kLogoDraws = 100;

// Counts one more company and gives the player a logo when it has none:
// the first free slot of up to 100 draws (low three bits of the world
// generator), else the first free in order; none free is reported (a
// warning) and the logo stays -1.
void allocatePlayerLogo(PlayerId player);
// Counts one company less and frees the player's logo (a human driver keeps
// it); a player without a logo is reported (a warning).
void releasePlayerLogo(PlayerId player);

// Results of a hire or release other than 0.
constexpr int kHireSamePlayer = -5;
constexpr int kHireEmployeeTaken = -4;
constexpr int kHireEmployerEmployed = -12;
constexpr int kHireAlreadyStaff = -1;
constexpr int kHireEmployerIsStaff = -2;
constexpr int kHireNoLicence = -3;
constexpr int kHireNoMoney = -6;
constexpr int kReleaseNoStaff = -8;
constexpr int kReleaseNoEmployer = -4;
constexpr int kReleaseNotStaff = -1;

// The advance a hired driver gets, in wages.
constexpr double kAdvanceWages = 10.0;

// The player works for another that exists; `p` is one of the employer's staff.
bool hasEmployer(const AI_Player& p);
bool inStaff(const AI_Player& employer, PlayerId p);

// The employee leaves; unless `options` has the no-payment bit it pays its
// truck's value back, what it cannot pay the employer loses. The last
// employee takes the employer's logo with it.
int releaseEmployee(PlayerId employer, PlayerId employee, int options);
// The staff walk: the first employee, and the next at each call; no
// player after the last.
PlayerId firstEmployee(PlayerId employer);
PlayerId nextEmployee(PlayerId employer);

// Drops the licences that expired; a human driver who lost one is told.
void checkLicencesExpired(PlayerId player);
// Counts every identity's users again from the players' identities (each
// in its kind's counter), so that counters match the players however they
// came to be: made anew or read back from a saved game.
void countIdentitiesInUse();
// Clears the truck's used mark and the player's bit for it.
void clearVehicleMarks(PlayerId player);
