// The pending route table entries and the list of those written.
#include "ai/world/route_table_writes.h"

#include <algorithm>

namespace {

// The trees may hold this many slots per node of the network (and at least
// the floor) before their entries are written and the trees dropped: a
// slot costs 9 bytes against the tables' one byte per pair of nodes.
constexpr size_t kKeptSlotsPerNode = 32;
constexpr size_t kKeptSlotsFloor = 4096;
// The written entries are listed up to one in 64 of a metric's tables (and
// at least the floor); refilling a listed entry costs about as much as
// refilling 64 bytes of a whole table.
constexpr size_t kListedShare = 64;
constexpr size_t kListedFloor = 4096;

}  // namespace

void RouteTableWrites::clear(size_t nodes) {
    nodes_ = nodes;
    if (columnHead_.size() != nodes) {
        columnHead_.assign(nodes, -1);
    } else {
        for (const int32_t c : columns_) columnHead_[static_cast<size_t>(c)] = -1;
    }
    columns_.clear();
    node_.clear();
    up_.clear();
    code_.clear();
    olderInColumn_.clear();
    written_.clear();
    tooManyWritten_ = false;
}

int32_t RouteTableWrites::addNode(int32_t node, int32_t up, uint8_t code) {
    const auto slot = static_cast<int32_t>(node_.size());
    node_.push_back(node);
    up_.push_back(up);
    code_.push_back(code);
    olderInColumn_.push_back(-1);
    return slot;
}

void RouteTableWrites::addTarget(int32_t slot) {
    const auto s = static_cast<size_t>(slot);
    const auto column = static_cast<size_t>(node_[s]);
    if (column >= columnHead_.size()) return;
    int32_t& head = columnHead_[column];
    if (head < 0) columns_.push_back(node_[s]);
    olderInColumn_[s] = head;
    head = slot;
}

void RouteTableWrites::note(int32_t row, int32_t column) {
    if (tooManyWritten_) return;
    if (written_.size() >= std::max(kListedFloor, nodes_ * nodes_ / kListedShare)) {
        tooManyWritten_ = true;
        written_.clear();
        written_.shrink_to_fit();
        return;
    }
    written_.push_back({row, column});
}

void RouteTableWrites::writeEntry(uint8_t* const* tables, int32_t row, int32_t column, uint8_t code) {
    uint8_t* table = tables[static_cast<size_t>(row)];
    if (!table) return;
    table[static_cast<size_t>(column)] = code;
    note(row, column);
}

void RouteTableWrites::writeColumn(int32_t column, uint8_t* const* tables) {
    if (!pending(column)) return;
    int32_t& head = columnHead_[static_cast<size_t>(column)];
    // The list runs newest first; the oldest search writes first so that
    // a newer one's entry stands, as it would had each written at its end.
    scratch_.clear();
    for (int32_t s = head; s >= 0; s = olderInColumn_[static_cast<size_t>(s)]) scratch_.push_back(s);
    head = -1;
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        int32_t child = *it;
        for (int32_t at = up_[static_cast<size_t>(child)]; at >= 0; at = up_[static_cast<size_t>(at)]) {
            writeEntry(tables, node_[static_cast<size_t>(at)], column, code_[static_cast<size_t>(child)]);
            child = at;
        }
    }
}

void RouteTableWrites::writeAll(uint8_t* const* tables) {
    for (const int32_t c : columns_) writeColumn(c, tables);
    columns_.clear();
    node_.clear();
    up_.clear();
    code_.clear();
    olderInColumn_.clear();
}

void RouteTableWrites::keepBounded(uint8_t* const* tables) {
    if (node_.size() > std::max(kKeptSlotsFloor, nodes_ * kKeptSlotsPerNode)) writeAll(tables);
}

bool RouteTableWrites::refillWritten(uint8_t* const* tables, uint8_t value) const {
    if (tooManyWritten_) return false;
    for (const Cell& c : written_) tables[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = value;
    return true;
}
