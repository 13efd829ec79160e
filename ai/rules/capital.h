// What players are worth, the company counts the company task steers by,
// and the bankruptcy check that follows every payment or penalty.
#pragma once

#include "ai/world/ai_ids.h"

// Employed players: their cash. Others: cash plus what they own (less the
// damage of their vehicles, for the capital) plus the same of every member
// of their staff.
double getPlayerCapital(PlayerId player);
double getPlayerVirtualCapital(PlayerId player);

// Seconds after the start over which companies grow to their full size.
constexpr double kCompanyRampSeconds = 42000.0;
// The AI truckers the configuration asks for less the hire places, ramped
// up over the first 42,000 s; truncated.
int targetCompanyMembers();
// AI truckers with staff or an employer.
int countCompanyTruckers();
// Of the players other than live ones that have staff, the one of least
// capital (the first on a tie); none when there is none.
PlayerId poorestCompanyOwner();
// Company logos handed out, less the live player's company.
int countRivalCompanies();

// Seconds until a player in debt is looked at again.
constexpr double kBankruptcyDelay = 8.0;
// A player whose cash is below 0 is looked at 8 s later: its debt flag
// then follows its cash, and a local live player still in debt is told it
// is bankrupt (message kind 12).
void scheduleBankruptcyCheck(PlayerId player);
