// Police cars (kind 5) and racketeer cars (kind 6) sent after players: the
// two nearest free cars of the kind chase a player who passes a node with
// open offences, leaves an ambush or is named by a bribe. The periodic
// "updateChasedCars" steers them after computer-driven targets and ends a
// chase on a catch; the chase of the live player itself is the game's.
#pragma once

#include "ai/world/ai_ids.h"

// At most this many cars are sent per call.
constexpr int kChasersPerCall = 2;
// A chaser nearer than this (straight metres) has caught its target.
constexpr double kCatchDistance = 30.0;
// Both stand this long after a catch, seconds.
constexpr double kCatchPause = 5.0;
// The racketeers' taken cargo counts as a penalty this much later.
constexpr double kForfeitDelay = 8.0;
// Event banners of the racketeers' attack: money taken, cargo taken, and
// the value of the cargo added later.
constexpr int kBannerMafiaTookMoney = 20;
constexpr int kBannerMafiaTookCargo = 21;
constexpr int kBannerForfeit = 6;

// The two nearest police cars that neither wait nor are posted go after
// the player along a route (way point key 2); a racing player is left
// alone. Cars already after the player that are not among the two keep on.
void copsOnHim(PlayerId player);
// The same with racketeer cars.
void mafiaOnHim(PlayerId player);
// Every police car chasing the player gives up and drives to some other
// node than where its route ended.
void releaseChasers(PlayerId player);
// The same for racketeer cars.
void clearPlayerFromMafia(PlayerId player);
// Both: the racketeers, then the police.
void clearPlayerFromTail(PlayerId player);
// The racketeers take what they claim: the cargo when it is worth more
// than the claim (banner 21 now, its value as a penalty with banner 6
// eight seconds later), else the claim in money (banner 20). The claim is
// cleared, their ambushes' objects off, their cars called off. Result 0.
int mafiaAttack(PlayerId player);
// The handler of "updateChasedCars".
void updateChasedCars();
