// Making one player of a kind: its unique name, money, vehicle and
// identity, and the per-kind counts of the players that exist.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "scheme/scheme_ref.h"
#include "scheme/subtractive_random.h"

struct AI_Player;
struct IdentityRecord;

// The identity the player should take: the least used of the identities
// of its kind's role (its kind's counter), the first in table order among
// equally used ones. A kind without a role is "Internal error 0374"
// (fatal); no identity of the role is "No identity found" (a warning) and
// -1.
int pickLeastUsedImage(const AI_Player& player);
// The identities of that role (and picture, -1 for any), in table order.
std::vector<int> collectImagesOfClass(int role, int picture);

// The model at position counter modulo the length of the kind's model
// list; none for an empty list.
VehicleId nextModelOfType(int type, int counter);
// A tractor of a trucker that no race tractor holds yet.
bool isRaceTractorModel(VehicleId model);
// Makes every model available to race tractors again.
void resetRaceTractorAvailability();

// A player described in the data: (MODEL KIND X Y Z), the model by its
// tech name and kind number, placed on the road nearest to the point.
// Elements of the wrong type are the interpreter's type errors.
AI_Player& createNewPlayer(int type, const SchemeRef& description);
// A list of such descriptions: whether its next element is one, and the
// list after its first element (null at the end of the list).
bool startsWithDescription(const SchemeRef& list);
SchemeRef firstDescription(const SchemeRef& list);
SchemeRef laterDescriptions(const SchemeRef& list);
// A player of the type with its vehicle chosen by type; `veh` (none to
// choose) is taken by traffic and dealers only. A type whose models offer
// none of its kind is "Vehicle not found" (code 5, fatal) naming the type.
AI_Player& createNewPlayer(int type, int order, VehicleId veh);
// A race tractor drawn with `random` among the models no race tractor
// holds; race modes only ("Internal error 0845"), none left is "Internal
// error 54234" (both fatal).
AI_Player& createNewRandomTractorForRaces(int type, int order, SubtractiveRandom& random);

// The per-kind counts of the players that exist; `countNewPlayer` returns
// the player it counted.
PlayerId countNewPlayer(PlayerId player);
void uncountPlayer(PlayerId player);
int createdPlayers(int type);
// Sends message kind 1 and then kind 9 for the player.
void announceNewPlayer(PlayerId player);
