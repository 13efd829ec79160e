// The route table entries that searches have found but not yet written,
// and the entries written since the tables were last refilled.
//
// A search settles its nodes into a tree of best routes from its start.
// Every node x of that tree with a settled child, and the destination,
// teaches entry x of the table of every node on the route from the start
// to x: the code of the road that node takes towards x. Writing all of them
// when the search ends costs the sum of those routes' lengths (about
// n^1.5 bytes a search over a road grid), though few are read before the
// next reset. So the search leaves its tree here and hangs each such node
// on the list of its column (the destination it teaches); a column's
// entries are written when the column is next read, the trees applied in
// the order their searches ran, so the tables read exactly as if every
// search had written its entries when it ended.
//
// Every entry written is listed, so that a reset refills those and not
// every table; past a share of the tables the list is given up and the
// reset refills the tables whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RouteTableWrites {
public:
    // Forgets every tree and every listed entry, for tables of `nodes`
    // entries (after the tables were refilled).
    void clear(size_t nodes);

    // Adds a node settled by the search that runs now, reached from the
    // node of slot `up` (-1 for the start) by the road of `code`; its slot.
    int32_t addNode(int32_t node, int32_t up, uint8_t code);
    // The node of `slot` teaches its column the entries along its route.
    void addTarget(int32_t slot);

    // Whether a search taught the column entries not yet written.
    bool pending(int32_t column) const {
        return static_cast<size_t>(column) < columnHead_.size() &&
               columnHead_[static_cast<size_t>(column)] >= 0;
    }
    // Writes the column's pending entries into the tables (indexed by node;
    // null for a node without a table).
    void writeColumn(int32_t column, uint8_t* const* tables);
    // Writes every pending entry and drops the trees.
    void writeAll(uint8_t* const* tables);
    // Between searches: once the kept trees outgrow their bound, writes
    // every pending entry and drops them, so that the memory they hold
    // stays within a share of the tables'.
    void keepBounded(uint8_t* const* tables);
    // Writes one entry directly (a search's "no route").
    void writeEntry(uint8_t* const* tables, int32_t row, int32_t column, uint8_t code);

    // Sets every entry written since the last clear back to `value`; false
    // (nothing done) when there were too many to list.
    bool refillWritten(uint8_t* const* tables, uint8_t value) const;

    size_t keptNodes() const { return node_.size(); }
    size_t writtenEntries() const { return written_.size(); }

private:
    void note(int32_t row, int32_t column);

    size_t nodes_ = 0;
    // The trees, one slot per settled node: its node, the slot it is
    // reached from and the code of that road.
    std::vector<int32_t> node_;
    std::vector<int32_t> up_;
    std::vector<uint8_t> code_;
    // Per column, the newest slot that teaches it (-1: none), and per slot
    // the next older one teaching the same column.
    std::vector<int32_t> columnHead_;
    std::vector<int32_t> olderInColumn_;
    // The columns that were given a slot since the trees were last dropped
    // (a column may stand twice).
    std::vector<int32_t> columns_;
    // The entries written since the last clear, as (row, column).
    struct Cell {
        int32_t row;
        int32_t column;
    };
    std::vector<Cell> written_;
    bool tooManyWritten_ = false;
    std::vector<int32_t> scratch_;
};
