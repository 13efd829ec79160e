// How far each member of a competition still has to go (its advancement:
// minus the remaining metres), the human driver's place among them, and
// the place shown to him. A place is frozen while a rival is within 12 m
// of the driver's advancement, and four probes 12 m around the driver let
// him take a place he is about to take.
#pragma once

#include <array>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/position_id.h"

struct AI_Player;

// Minus the way from `position` to the name node of the destination of the
// player's load (the straight distance within 100 m of it); 0 without a
// load.
void updateAdvancementRegular(AI_Player* p, PositionId position);
// Every cycle of the regular game while a competition runs: the live
// player's advancement, then each competitor's, whose progress toggle
// flips when it moved by more than a metre.
void updateAdvancementsRegular();
// How many competitors are not behind the live player, and the least
// distance of a competitor's advancement from his.
void calculateNewPlace(int& newPlace, double& mindelta);
void recalculateCompetitionPlace();
// Every cycle: the live player's place recomputed and, when it changed,
// shown ("YOU_ARE_%d"; places from 10 on show as 9).
void reportCompetitionState();
void reportPlaceOnScreen(int place);

// Within this many metres of the driver's advancement a place is frozen.
constexpr double kPlaceFreezeDistance = 12.0;
// The probe points in the driver's own axes.
constexpr std::array<dvector3, 4> kPlaceProbes{dvector3(-12, 0, 0), dvector3(12, 0, 0), dvector3(0, -12, 0),
                                               dvector3(0, 12, 0)};
