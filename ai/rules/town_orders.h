// The offers of the towns: every town node that is neither an unload nor a
// dummy node offers at most one load at a time, to be carried to another
// town before its delivery time runs out. "formOrders" drops expired offers
// and fills empty nodes; taking an offer makes an `AI_Order` from it.
#pragma once

#include <memory>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "ai/world/town_records.h"

// New offers wait this long after the live player loaded at a town.
constexpr double kOfferPauseAfterLiveLoad = 20.0;
// Seconds of delivery time per metre of route.
constexpr double kDeliverySecondsPerMetre = 0.1;

// The handler of the periodic task "formOrders".
void formOrders();
// Forms a new offer for the node of the town into `slot` (left empty when
// no merchandise or no destination town is found). `orderType` only goes
// to the report.
void fillTownOrder(std::unique_ptr<TownOrder>& slot, TownNode& node, TownId town, int orderType);

// A uniformly drawn illegal merchandise; none when the table has none.
MerchandiseId pickIllegalMerchandise();
// A uniformly drawn legal merchandise whose flags masked with `mask` equal
// `value`; none (with a report) when there is none.
MerchandiseId findMerchandiseByFlags(int value, int mask);
// A weighted draw among the town's legal merchandise matching the flags:
// each weighs 1, times 0.25 for every offer of the town already carrying it.
MerchandiseId pickTownMerchandise(TownId town, int value, int mask);

// The route distance in metres from the place to the town's name node; a
// town without one is "Unload node not present for town".
double routeToNameNode(const PositionId& from, TownId town);
// The source town's distance-table entry for the other town; 0 outside it.
double townDistance(TownId from, TownId to);

// Fills a load from an offer taken at `source` of the source town and
// returns the offer's delivery time.
double initFromTownOrder(AI_Order& order, const TownOrder& offer, TownId sourceTown, const PositionId& source,
                         double quantity);
// The delivery time from the route between the place and the destination's
// name node, or from the source town's distance table.
void setDeliveryTimeFromRoute(AI_Order& order, const PositionId& from);
void setTownOrderDeliveryTime(TownOrder& offer, const PositionId& from);
void setTownOrderDeliveryFromTowns(TownOrder& offer, TownId sourceTown);
