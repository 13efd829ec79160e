// The road network as the route search walks it, kept in flat arrays so
// that a search follows no pointer to a node or road record: for every
// node, the roads leaving it and then the roads arriving, each as the node
// at its other end, its route code and its weighted length the way it is
// travelled; and every node's route table of the metric.
//
// The route search fills it when the route tables are reset (the weighted
// lengths cannot change before the next reset), so that a search after a
// reset finds every length ready. It also remembers, for each table, the
// span of entries the searches wrote since that reset, so that the next
// reset refills only those. The road network's clearing empties it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class RouteGraph {
public:
    static constexpr int kMetrics = 2;

    struct Link {
        double weight;
        int32_t other;
        uint8_t code;
    };

    // The entries a search wrote into one table since the last reset.
    struct Written {
        int32_t first = INT32_MAX;
        int32_t last = -1;
    };

    struct Metric {
        // The links of node n are links[begin[n]] up to links[begin[n + 1]].
        std::vector<uint32_t> begin;
        std::vector<Link> links;
        // Null for a node without a table.
        std::vector<uint8_t*> tables;
        std::vector<Written> written;
        // The nodes whose `written` span is not empty.
        std::vector<int32_t> writtenRows;

        void markWritten(int32_t row, int32_t entry) {
            Written& w = written[static_cast<size_t>(row)];
            if (w.last < 0) writtenRows.push_back(row);
            if (entry < w.first) w.first = entry;
            if (entry > w.last) w.last = entry;
        }
    };

    std::array<Metric, kMetrics> metrics;

    // Whether it was made for a network of these many nodes and roads.
    bool builtFor(size_t nodes, size_t roads) const { return built_ && nodes_ == nodes && roads_ == roads; }
    // Whether every entry written since the tables were last refilled is
    // within the `written` spans (false when it was made between resets).
    bool tracksEveryWrite() const { return tracksEveryWrite_; }
    void markBuilt(size_t nodes, size_t roads, bool tracksEveryWrite) {
        built_ = true;
        nodes_ = nodes;
        roads_ = roads;
        tracksEveryWrite_ = tracksEveryWrite;
    }
    void clear() {
        for (Metric& m : metrics) m = Metric{};
        built_ = false;
        tracksEveryWrite_ = false;
        nodes_ = roads_ = 0;
    }

private:
    bool built_ = false;
    bool tracksEveryWrite_ = false;
    size_t nodes_ = 0;
    size_t roads_ = 0;
};
