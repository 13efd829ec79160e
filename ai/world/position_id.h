// A place on the road network, passed by value everywhere and across the
// game boundary: a road, a curve of that road, a segment of that curve and a
// parameter (`offset`) within the segment, or a road node.
//
// Three kinds of value occur: a place on a road (`road` set, `node` -1, or
// the road's end node when the place is exactly at that end); a node
// (`road` -1, `node` set, the rest zero); no place (both -1, the default).
#pragma once

#include <cstdint>
#include <string>

#include "ai/world/ai_ids.h"

// Bit 0 of `flags`: the place is travelled against the road's direction
// (from its end node towards its start node).
constexpr int32_t kPositionAgainstRoad = 0x1;

// The offsets a valid place may carry: a little outside 0 to 1, for the
// rounding of the moves.
constexpr double kMinPositionOffset = -0.0002;
constexpr double kMaxPositionOffset = 1.0002;

struct PositionId {
    static constexpr const char* kTypeName = "PositionId";

    RoadId road;
    NodeId node;
    double offset = 0.0;
    int32_t segment = 0;
    int32_t curve = 0;
    int32_t flags = 0;
    // The route hop that holds the place, -1 when not set: a search hint for
    // the moves along a route.
    int32_t hop = -1;

    PositionId() = default;
    // The place at a node.
    explicit PositionId(NodeId n) : node(n) {}

    bool againstRoad() const { return (flags & kPositionAgainstRoad) != 0; }

    // A valid road or node, the offset within the valid range and no
    // negative segment or curve.
    bool isValid() const;
    // Whether this place lies strictly before `other` on one road; a node
    // counts as the road end it stands at. Two places of different roads, or two
    // node-only places: "Internal error 05491" (the program ends) and false.
    bool precedes(const PositionId& other) const;
    // Equal in road, node, offset, segment, curve and flags (not the hop).
    bool samePlace(const PositionId& other) const;
};

// The print form of every report about a position:
// "(%d %g %d %d %x)" with road, offset, segment, curve and flags.
std::string positionText(const PositionId& p);

// The position check at the entry of the functions that take a place: an
// invalid place is reported "Invalid id" "PositionId" with its print form,
// and a valid road whose curve or segment lies beyond its counts "Invalid
// Position Id"; both end the program.
void checkPosition(const PositionId& p);
