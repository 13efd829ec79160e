// Computer truckers who park in a slot to be hired, the next errand of an
// idle trucker, and the end of a sale or a hire.
#pragma once

#include "ai/world/ai_ids.h"

// Parks an idle trucker without cargo in a free slot of the new-vehicle
// category to wait for hire (state 257, the hire count raised). A trucker
// still carrying cargo is "Internal error 742"; a slot already taken
// "Internal error 97726" (both end the program). When no slot is free the
// trucker looks for an order instead, its hire count restored.
void goHireIt(PlayerId player);
// An idle trucker's next errand: to be hired while fewer truckers wait
// for hire than the game wants, else the closest order. Nothing outside
// the regular game.
void sendForSomething(PlayerId player);
// Ends a player's sale or hire (dealers are left alone): its counts, its
// state and slot, and it is sent on: with cargo to the cargo's town, a
// trucker to an order, anybody else to a random node, then a 20 s pause.
// The driver only loses its way points. Always 0.
int cancelSellingOrHiring(PlayerId player);
// The same counts, state and slot for a dealer, which is sent nowhere.
// Always 0.
int cancelSellingDealer(PlayerId player);
// A hireable trucker that neither waits for sale nor for hire.
bool isIdleHireableTrucker(PlayerId player);

// The employer buys the employee's truck and pays ten wages in advance;
// one licence is used up and the first employee brings the company a
// logo. The checks are made in the order of the results in
// player_company.h; nothing changes when one fails, but the employee's
// wage is fixed before the money check.
int playerHire(PlayerId employer, PlayerId employee);
