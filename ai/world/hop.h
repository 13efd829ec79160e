// The element of a route: a route from node a to node b is one hop per road
// travelled, each standing at the node where its road is entered, and a
// last hop at b without a road. A route of zero length is the single hop
// {a, no road}.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"

// Bit 0 of a hop's flags: its road is travelled against its direction.
constexpr uint16_t kHopAgainstRoad = 0x1;
// The code of a hop not made from a node's road lists.
constexpr uint8_t kHopNoCode = 255;

struct Hop {
    NodeId node;
    // None on the last hop of a route.
    RoadId road;
    uint16_t flags = 0;
    // The route table's code of the road taken: bit 7 the node's list (0 the
    // roads leaving it, 1 the roads arriving), bits 0-6 the index in it.
    uint8_t code = kHopNoCode;

    Hop() = default;
    Hop(NodeId n, RoadId r, uint16_t f = 0, uint8_t c = kHopNoCode) : node(n), road(r), flags(f), code(c) {}
    bool operator==(const Hop&) const = default;
};

using Route = std::vector<Hop>;
