// Towns with their offer nodes, the offers they make (`TownOrder`) and the
// loads players carry (`AI_Order`). The module descriptions fill the towns;
// the order rules make and take the offers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/named_object.h"
#include "ai/world/player_ref.h"
#include "ai/world/position_id.h"

// One offer of a town node.
struct TownOrder {
    MerchandiseId merchandise;  // what is really carried
    // A disguised offer: the illegal goods and the legal ones it shows.
    MerchandiseId hiddenMerchandise;
    MerchandiseId coverMerchandise;
    TownId destinationTown;     // none when no town takes the goods
    double expiryTime = 0.0;    // when the offer disappears
    double deliveryTime = 0.0;  // the time a taker gets to deliver
};

// How a load was taken (`AI_Order::kind`).
enum OrderKind : int32_t { kOrderNone = 0, kOrderFromTown = 1, kOrderMission = 2, kOrderFromContainer = 3 };
// The time allowed for a load by default, seconds.
constexpr double kDefaultDeliveryTime = 900.0;

// A load being carried; copied by value with its competitor list.
struct AI_Order {
    // The deadline and start time are read from the simulation clock.
    AI_Order();

    MerchandiseId merchandise;
    MerchandiseId hiddenMerchandise;
    MerchandiseId coverMerchandise;
    TownId destinationTown;
    TownId sourceTown;  // none for loads found on the road
    PositionId source;  // where the load was taken
    double quantity = 0.0;
    double price = 0.0;  // what the delivery pays before bonuses and losses
    double deadline = 0.0;
    double startTime = 0.0;
    double deliveryTime = kDefaultDeliveryTime;
    double integrity = 1.0;  // the share of the load still intact
    int32_t kind = kOrderNone;
    double routeLength = 0.0;  // from `source` to the destination's name node
    std::vector<PlayerRef> competitors;
    int32_t competitorCount = 0;
    int32_t guiltMark = -1;
};

// Town node flag bits.
constexpr uint8_t kTownNodeUnload = 0x1;
constexpr uint8_t kTownNodeHidden = 0x2;
constexpr uint8_t kTownNodeFuel = 0x4;
constexpr uint8_t kTownNodeDummy = 0x8;

// One of a town's nodes: its offer slot.
struct TownNode {
    NodeId node;  // none when the description gave no name
    uint8_t flags = 0;
    std::unique_ptr<TownOrder> order;  // the node's current offer
};

// Town flag bits: set at start for towns that deal in flagged goods; kept
// out of some town searches.
constexpr int32_t kTownDealsFlaggedGoods = 0x1;
constexpr int32_t kTownOutOfSearches = 0x2;

struct AI_Town : NamedObject {
    std::string text;
    // The game's number of the town: how the game names it, and the sort
    // key of the town table.
    QvIndex engineIndex;
    int32_t flags = 0;
    std::vector<TownNode> nodes;
    // What the town deals in.
    std::vector<MerchandiseId> merchandise;
    // The last town node with the unload flag; where deliveries go.
    NodeId unloadNode;
    // Where the game draws the town's name on the map.
    NodeId labelNode;
    std::array<std::vector<NodeId>, 2> nodeLists;
    // The route distance to every town, by town index.
    std::vector<double> distances;

    NodeId nameNode() const { return unloadNode; }
    // The name node, else the first town node with a node, else none.
    NodeId coordinateNode() const {
        if (!unloadNode.isNone()) return unloadNode;
        for (const TownNode& n : nodes)
            if (!n.node.isNone()) return n.node;
        return NodeId();
    }
};
