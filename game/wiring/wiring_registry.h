// The wiring registry: every hook table and link through which a library
// (or a lower room of the game) asks the game, each joined by name, with
// the moment the game answers it: at the program's start, or when a
// session's world has started. The registry names what is still
// unanswered, and its own faults: a name given twice, two names for one
// entry of a table, an entry of a table that no name covers (named by the
// entry before it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// When the game answers: the program's parts are installed before its main
// window opens; a session's parts when its world has started.
enum class WiringScope { kProgram, kSession };

class WiringRegistry {
public:
    // One entry of a table: its name, where it lies in the table, and
    // whether the table's installed copy holds an answer there.
    template <class Table>
    struct Entry {
        template <class Member>
        Entry(const char* entryName, Member Table::*member)
            : name(entryName),
              offset(offsetOf(member)),
              size(sizeof(Member)),
              filled([member](const Table& t) { return static_cast<bool>(t.*member); }) {}
        const char* name;
        std::size_t offset;
        std::size_t size;
        std::function<bool(const Table&)> filled;
    };

    // A table made of entries alone, all of one size (function pointers,
    // or std::function entries): every entry must be named.
    template <class Getter, class Table = std::remove_cvref_t<std::invoke_result_t<Getter>>>
    void table(const char* name, WiringScope scope, Getter installed, std::vector<Entry<Table>> entries) {
        add(name, scope, sizeof(Table), true, installed, std::move(entries));
    }

    // A table that holds settings beside its entries: the named entries
    // are checked; none may be named twice.
    template <class Getter, class Table = std::remove_cvref_t<std::invoke_result_t<Getter>>>
    void entries(const char* name, WiringScope scope, Getter installed, std::vector<Entry<Table>> entries) {
        add(name, scope, sizeof(Table), false, installed, std::move(entries));
    }

    // A link interface: whether the game has installed its answer.
    void link(const char* name, WiringScope scope, std::function<bool()> installed);

    // The registry's own faults, one line each.
    std::vector<std::string> faults() const;
    // "Table.entry" or "Link" for every answer of `scope` (and of the
    // program, when `scope` is a session) that is missing, in the order
    // the registry was given them.
    std::vector<std::string> gaps(WiringScope scope) const;
    // Every name the registry holds ("Table.entry" and "Link").
    std::vector<std::string> names() const;

private:
    struct Slot {
        std::string name;
        std::size_t offset = 0;
        std::size_t size = 0;
        std::function<bool()> filled;
    };
    struct Item {
        std::string name;
        WiringScope scope = WiringScope::kProgram;
        std::size_t tableSize = 0;
        bool whole = false;   // every entry of the table must be named
        bool isLink = false;  // a link: `slots` holds the link itself
        std::vector<Slot> slots;
    };

    template <class Table, class Member>
    static std::size_t offsetOf(Member Table::*member) {
        static const Table probe{};
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                        reinterpret_cast<const char*>(&probe));
    }

    template <class Getter, class Table>
    void add(const char* name, WiringScope scope, std::size_t tableSize, bool whole, Getter installed,
             std::vector<Entry<Table>> entries) {
        Item item{name, scope, tableSize, whole, false, {}};
        for (Entry<Table>& e : entries)
            item.slots.push_back(Slot{e.name, e.offset, e.size,
                                      [installed, filled = std::move(e.filled)] { return filled(installed()); }});
        items_.push_back(std::move(item));
    }

    void tableFaults(const Item& item, std::vector<std::string>& faults) const;

    std::vector<Item> items_;
};

// One entry of a table by its member's name.
#define WIRED(Table, member) WiringRegistry::Entry<Table>(#member, &Table::member)
