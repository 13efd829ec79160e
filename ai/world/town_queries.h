// The town queries other rules choose destinations with: finding a town by
// the game's number, what a town takes, its coordinates, random and
// weighted picks (one draw of the world generator each) and the nearest
// towns to a point; and the merchandise class of a Scheme value.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "scheme/scheme_ref.h"
#include "scheme/subtractive_random.h"

struct AI_Town;

// The first town with that engine number; none is "Can not find town with
// id" (fatal).
TownId findTown(QvIndex engineIndex);
// Whether the town takes the merchandise: its first unloading node decides
// (a fuel node takes exactly the fuel goods, any other exactly the rest); a
// town without an unloading node takes nothing.
bool townTakesMerchandise(TownId town, MerchandiseId merchandise);
// The place of the town's coordinate node; a town without one is "No
// coordinates defined for town" (fatal).
dvector3 townCoordinates(TownId town);
dvector3 townCoordinates(const AI_Town& town);

// Random choices among the towns in table order; none when there is no
// candidate.
TownId pickTownForMerchandise(MerchandiseId merchandise);
TownId pickOtherTownForMerchandise(MerchandiseId merchandise, TownId town);
TownId pickOtherTown(TownId town);
// The same with a draw of another generator.
TownId pickOtherTown(TownId town, SubtractiveRandom& random);
// Towns with neither of the two town flag bits.
TownId pickUnmarkedTown();
// The destination of a new offer of the source town: every other town that
// takes the merchandise weighs 1, times 0.001 for each of the source town's
// current offers that already goes there.
TownId pickDestinationTown(TownId source, MerchandiseId merchandise);

// The nearest town by straight distance to its coordinates; on equal
// distances the earlier town.
TownId findNearestTown(const dvector3& point);
TownId findNearestTownWithoutFlag2(const dvector3& point);
TownId findNearestUnmarkedTown(const dvector3& point);
TownId findNearestOtherTown(TownId town);

// The first merchandise whose class key is the value or an Identifier equal
// to it without regard to case; none is "Cannot find a merchandize class"
// (fatal). A null or immediate value is the interpreter's error.
MerchandiseId findMerchandiseClass(const SchemeRef& classValue);
