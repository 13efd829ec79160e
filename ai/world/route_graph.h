// The road network as the route search walks it, kept in flat arrays so
// that a search follows no pointer to a node or road record: for every
// node, the roads leaving it and then the roads arriving, each as the node
// at its other end, its route code and its weighted length the way it is
// travelled; and every node's route table of the metric, with the entries
// the searches taught but have not yet written (route_table_writes.h).
//
// The route search makes it when the route tables are reset for a network
// it was not made for (the weighted lengths cannot change before the next
// reset). A later reset of the same network costs what changed: the
// entries written since are refilled, and only the roads whose closures
// changed are weighed again under metric 0 (metric 1 ignores closures).
// The road network's clearing empties it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/world/route_table_writes.h"

class RoadCurve;
struct RoadNetwork;

class RouteGraph {
public:
    static constexpr int kMetrics = 2;

    struct Link {
        double weight;
        int32_t other;
        uint8_t code;
    };

    struct Metric {
        // The links of node n are links[begin[n]] up to links[begin[n + 1]].
        std::vector<uint32_t> begin;
        std::vector<Link> links;
        // Null for a node without a table.
        std::vector<uint8_t*> tables;
        RouteTableWrites writes;
    };

    std::array<Metric, kMetrics> metrics;

    // Lays the network out over the tables as they stand, and forgets the
    // pending and written entries. `tablesRefilled` tells that every table
    // was just refilled, so that the entries written from now on are all
    // that the next reset must refill.
    void build(RoadNetwork& network, bool tablesRefilled);
    // Weighs again under metric 0 the roads whose closures changed since the
    // graph was made or last refreshed; the others keep their weights.
    void refreshClosures(RoadNetwork& network);

    // Whether it was made for a network of these many nodes and roads.
    bool builtFor(size_t nodes, size_t roads) const { return built_ && nodes_ == nodes && roads_ == roads; }
    // Whether every entry written since the tables were last refilled is
    // listed in the writes (false when it was made between resets).
    bool tracksEveryWrite() const { return tracksEveryWrite_; }
    void clear() {
        for (Metric& m : metrics) m = Metric{};
        roadLinks_.clear();
        curves_.clear();
        closures_.clear();
        closureStart_.clear();
        built_ = false;
        tracksEveryWrite_ = false;
        nodes_ = roads_ = 0;
    }

private:
    // Where a road stands among the links: travelled along (from its start
    // node's list) and against (from its end node's).
    struct RoadLinks {
        uint32_t along;
        uint32_t against;
    };
    // The metric 0 links of every road, and every curve with its closure
    // bits as the links were weighed (the curves of road r from
    // closureStart_[r]), kept flat so that a reset reads the curves' flags
    // without visiting the roads.
    std::vector<RoadLinks> roadLinks_;
    std::vector<const RoadCurve*> curves_;
    std::vector<uint8_t> closures_;
    std::vector<uint32_t> closureStart_;
    bool built_ = false;
    bool tracksEveryWrite_ = false;
    size_t nodes_ = 0;
    size_t roads_ = 0;
};
