// The wiring registry: names, faults and gaps.
#include "game/wiring/wiring_registry.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

// A link becomes an item with a single slot of its own name, so gaps() and names() walk links and
// tables alike; the isLink mark makes them print the bare name and keeps it out of the table
// checks.
void WiringRegistry::link(const char* name, WiringScope scope, std::function<bool()> installed) {
    Item item{name, scope, 0, false, true, {}};
    item.slots.push_back(Slot{name, 0, 0, std::move(installed)});
    items_.push_back(std::move(item));
}

// Two names for one place of the table, and (for a table of entries alone)
// a place no name covers or an entry of another size than the others.
void WiringRegistry::tableFaults(const Item& item, std::vector<std::string>& faults) const {
    // The first slot given for an offset stays in the map, and a later one with another name is
    // reported against it. The same name given twice is left to faults().
    std::map<std::size_t, const Slot*> byOffset;
    for (const Slot& slot : item.slots) {
        auto [at, added] = byOffset.emplace(slot.offset, &slot);
        if (!added && at->second->name != slot.name)
            faults.push_back(item.name + ": `" + at->second->name + "` and `" + slot.name +
                             "` name one entry");
    }
    if (!item.whole || item.slots.empty()) return;
    const std::size_t size = item.slots.front().size;
    // One odd entry ends the check, because the count and the index steps below hold only when all
    // entries share one size.
    for (const Slot& slot : item.slots)
        if (slot.size != size || slot.offset % size != 0) {
            faults.push_back(item.name + ": `" + slot.name + "` is not an entry like the others");
            return;
        }
    if (item.tableSize % size != 0) {
        faults.push_back(item.name + ": the table holds more than its entries");
        return;
    }
    const std::size_t count = item.tableSize / size;
    const char* before = nullptr;
    // With 8-byte entries in a 32-byte table, names at offsets 0, 8 and 24 leave index 2 open:
    // "entry 3 of 4", after the name at offset 8.
    for (std::size_t index = 0; index < count; ++index) {
        auto at = byOffset.find(index * size);
        if (at == byOffset.end()) {
            std::string fault = item.name + ": entry " + std::to_string(index + 1) + " of " +
                                std::to_string(count) + " is not named";
            if (before) fault += " (after `" + std::string(before) + "`)";
            faults.push_back(fault);
            continue;
        }
        before = at->second->name.c_str();
    }
}

std::vector<std::string> WiringRegistry::faults() const {
    std::vector<std::string> faults;
    std::set<std::string> seen;
    // Table entries carry their table's name here, so two tables may use the same entry name.
    for (const std::string& name : names())
        if (!seen.insert(name).second) faults.push_back(name + " is named twice");
    for (const Item& item : items_)
        if (!item.isLink) tableFaults(item, faults);
    return faults;
}

std::vector<std::string> WiringRegistry::gaps(WiringScope scope) const {
    std::vector<std::string> gaps;
    for (const Item& item : items_) {
        // Asking for the session scope skips nothing, so program answers are checked again.
        if (scope == WiringScope::kProgram && item.scope == WiringScope::kSession) continue;
        for (const Slot& slot : item.slots)
            if (!slot.filled()) gaps.push_back(item.isLink ? item.name : item.name + "." + slot.name);
    }
    return gaps;
}

std::vector<std::string> WiringRegistry::names() const {
    std::vector<std::string> names;
    for (const Item& item : items_)
        for (const Slot& slot : item.slots) names.push_back(item.isLink ? item.name : item.name + "." + slot.name);
    return names;
}
