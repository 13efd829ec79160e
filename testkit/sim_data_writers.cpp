// The entries of the simulation's data files.
#include "testkit/sim_data_writers.h"

namespace testkit {

namespace {

// Each entry is built bottom up: the helpers turn plain values into datums, the entry functions
// join them into lists, and `dataFileText` wraps finished entries into the text of a file. The
// fields of an entry are told apart mostly by position, so the order of the items is the format.
// An optional field at the end is left out when unset, but one with a written field after it needs
// something in its place. Elements the reader passes over are filled with a dummy symbol for the
// same reason. The functions keep no state and check no values.
std::vector<SchemeDatum> symbols(const std::vector<std::string>& names) {
    std::vector<SchemeDatum> out;
    for (const std::string& n : names) out.push_back(schemeSymbol(n));
    return out;
}

std::vector<SchemeDatum> strings(const std::vector<std::string>& texts) {
    std::vector<SchemeDatum> out;
    for (const std::string& t : texts) out.push_back(schemeString(t));
    return out;
}

std::vector<SchemeDatum> numbers(const std::vector<long>& values) {
    std::vector<SchemeDatum> out;
    for (long v : values) out.push_back(schemeNumber(v));
    return out;
}

// An element that the reader passes over.
SchemeDatum skipped() {
    return schemeSymbol("x");
}

}  // namespace

// Entries "(a)" and "(b)" give an opening parenthesis line, " (a)", " (b)" and a closing
// parenthesis line. With no entries the two parentheses remain, which is still one list, though
// empty.
std::string dataFileText(const std::vector<SchemeDatum>& entries) {
    std::string text = "(\n";
    for (const SchemeDatum& e : entries) text.append(" ").append(e.text).append("\n");
    return text + ")\n";
}

SchemeDatum configCount(const std::string& key, long n) {
    return schemeList({schemeSymbol(key), schemeNumber(n)});
}

SchemeDatum configStartPosition(double x, double y, double z) {
    return schemeList({schemeSymbol("startposition"), schemeNumber(x), schemeNumber(y), schemeNumber(z)});
}

SchemeDatum configScenario(const std::string& name) {
    return schemeList({schemeSymbol("scenario"), schemeSymbol(name)});
}

// The types are spliced in right after the head symbol, as (playertypes T1 T2), not nested as one
// inner list.
SchemeDatum configPlayerTypes(const std::vector<SchemeDatum>& types) {
    std::vector<SchemeDatum> items{schemeSymbol("playertypes")};
    items.insert(items.end(), types.begin(), types.end());
    return schemeList(items);
}

SchemeDatum livePlayerType(long n, const std::optional<std::string>& model, std::optional<long> kind) {
    std::vector<SchemeDatum> items{schemeSymbol("live"), schemeNumber(n)};
    if (model) items.push_back(schemeString(*model));
    // The kind is the fourth element and has meaning only after a model. A kind given without a
    // model is dropped, since it would otherwise land in the model's place: n = 2 with kind 1
    // alone gives (live 2).
    if (model && kind) items.push_back(schemeNumber(*kind));
    return schemeList(items);
}

// Unlike the types in `configPlayerTypes`, the descriptions stay together in one inner list, the
// third element, which is written even when there are none.
SchemeDatum describedPlayerType(const std::string& name, long n,
                                const std::vector<SchemeDatum>& descriptions) {
    return schemeList({schemeSymbol(name), schemeNumber(n), schemeList(descriptions)});
}

SchemeDatum playerDescription(const std::string& techName, long kindNumber, double x, double y, double z) {
    return schemeList({schemeString(techName), schemeNumber(kindNumber), schemeNumber(x), schemeNumber(y),
                       schemeNumber(z)});
}

SchemeDatum countedPlayerType(const std::string& name, double x) {
    return schemeList({schemeSymbol(name), schemeNumber(x)});
}

// The result is meant for `MerchandiseSpec::flags`, which takes a datum so that either a number or
// this list of names can stand there.
SchemeDatum merchandiseFlagNames(const std::vector<std::string>& names) {
    return schemeList(symbols(names));
}

SchemeDatum merchandiseEntry(const MerchandiseSpec& s) {
    std::vector<SchemeDatum> prices{schemeSymbol("price"), schemeNumber(s.priceBase),
                                    schemeNumber(s.fraction)};
    // The law value is the fifth element of the price list, so flags must be written before it.
    // With `law` set and `flags` unset a 0 fills the fourth place; with both unset the list ends
    // after the fraction.
    if (s.flags || s.law) prices.push_back(s.flags ? *s.flags : schemeNumber(0L));
    if (s.law) prices.push_back(schemeNumber(*s.law));
    return schemeList({schemeSymbol(s.cls), skipped(), schemeNumber(s.mass), schemeNumber(s.volume),
                       schemeList(prices), schemeNumber(s.robustness), schemeNumber(s.number),
                       schemeString(s.name)});
}

// Each level becomes its own (NAME PRICE) list after the key, in the order given; without levels
// only (KEY) is left.
SchemeDatum resourceEntry(const std::string& key, const std::vector<std::pair<std::string, double>>& levels) {
    std::vector<SchemeDatum> items{schemeSymbol(key)};
    for (const auto& [name, price] : levels)
        items.push_back(schemeList({schemeString(name), schemeNumber(price)}));
    return schemeList(items);
}

SchemeDatum textEntry(const std::string& key, const std::string& text) {
    // This is a dotted pair, not a list of two elements, so it is put together as raw text. The
    // text part still goes through `schemeString` to get its string form, while the key is
    // inserted exactly as passed.
    return schemeRaw("(" + key + " . " + schemeString(text).text + ")");
}

SchemeDatum identityEntry(const IdentitySpec& s) {
    std::vector<SchemeDatum> items{schemeString(s.name), schemeSymbol(s.sex), schemeSymbol(s.role),
                                   schemeNumber(s.picture)};
    if (s.flags) items.push_back(schemeNumber(*s.flags));
    return schemeList(items);
}

SchemeDatum vehicleModelEntry(const VehicleModelEntrySpec& s) {
    // The combinations are always the ninth element, as an empty list if there are none, so that
    // `extra` can only be the tenth.
    std::vector<SchemeDatum> items{
        schemeSymbol("vehicle"),    schemeSymbol(s.id),          schemeString(s.techName),
        schemeNumber(s.kindNumber), schemeSymbol(s.vehicleKind), schemeSymbol(s.playerKind),
        schemeNumber(s.price),      schemeNumber(s.secondValue), schemeList(symbols(s.combinations))};
    if (s.extra) items.push_back(schemeNumber(*s.extra));
    return schemeList(items);
}

SchemeDatum entityKindEntry(const EntityKindSpec& s) {
    return schemeList({schemeSymbol("trash"), schemeSymbol(s.id), schemeString(s.name),
                       schemeNumber(s.kindNumber), schemeSymbol(s.entityKind)});
}

SchemeDatum townSection(const TownSpec& s) {
    std::vector<SchemeDatum> nodes;
    for (const TownNodeSpec& n : s.nodes) {
        std::vector<SchemeDatum> items{schemeSymbol("node"), schemeString(n.node)};
        // Flags follow the node name in the same list, not in one of their own: a node "n1" with
        // two flags gives (node "n1" unload fuel).
        for (const std::string& f : n.flags) items.push_back(schemeSymbol(f));
        nodes.push_back(schemeList(items));
    }
    std::vector<SchemeDatum> goods;
    // Each good is written as a pair of its symbol and the fixed number 1; the spec has no field
    // for another number.
    for (const std::string& g : s.merchandise)
        goods.push_back(schemeList({schemeSymbol(g), schemeNumber(1L)}));
    std::vector<SchemeDatum> links;
    // The label node is a bare string ahead of the node lists, so an unset one leaves no gap: the
    // first element is then already a list.
    if (s.labelNode) links.push_back(schemeString(*s.labelNode));
    for (const auto& list : s.nodeLists) links.push_back(schemeList(strings(list)));
    // Unset flags can't be left out here because four more elements follow, so the string "-"
    // keeps their place. A reader sees a string where a number would be.
    return schemeList({schemeSymbol("town"), schemeSymbol(s.name), schemeString(s.text),
                       schemeNumber(s.index), s.flags ? schemeNumber(*s.flags) : schemeString("-"),
                       schemeList(nodes), skipped(), schemeList(goods), schemeList(links)});
}

SchemeDatum parkingSection(const ParkingSpec& s) {
    std::vector<SchemeDatum> slots;
    for (const ParkingSlotSpec& slot : s.slots) {
        std::vector<SchemeDatum> items{skipped(), schemeString(slot.node)};
        // The location comes after the flags, so a slot with a location but no flags gets a 0
        // between node and location. A slot with neither ends after its node.
        if (slot.flags || slot.location) items.push_back(schemeNumber(slot.flags.value_or(0)));
        if (slot.location) items.push_back(schemeString(*slot.location));
        slots.push_back(schemeList(items));
    }
    std::vector<SchemeDatum> items{
        schemeSymbol("parking"), schemeSymbol(s.name), schemeString(s.text), schemeNumber(s.value), skipped(),
        schemeList(slots)};
    if (s.level) items.push_back(schemeNumber(*s.level));
    return schemeList(items);
}

SchemeDatum serviceSection(const ServiceSpec& s) {
    std::vector<SchemeDatum> resources;
    for (const auto& [key, word] : s.resources)
        resources.push_back(schemeList({schemeSymbol(key), schemeNumber(word)}));
    std::vector<SchemeDatum> items{schemeSymbol("service"), schemeSymbol(s.key),  schemeString(s.text),
                                   schemeNumber(s.number),  schemeString(s.node), schemeList(resources)};
    // Unset and empty differ: unset `objects` leaves the element out, while an empty vector writes
    // an empty list.
    if (s.objects) items.push_back(schemeList(numbers(*s.objects)));
    return schemeList(items);
}

SchemeDatum obstacleSection(const ObstacleSpec& s) {
    std::vector<SchemeDatum> items{
        schemeSymbol("obstacle"), schemeSymbol(s.name),       skipped(),
        schemeString(s.module),   schemeString(s.switchName), schemeString(s.nodeA),
        schemeString(s.nodeB)};
    // The three optional fields form a chain in which a later one forces out the earlier ones.
    // With only `presentNodes` set, both texts are written empty and the node list still comes
    // tenth; with only `textOn` set, the entry ends at the eighth element.
    if (s.textOn || s.textOff || s.presentNodes) items.push_back(schemeString(s.textOn.value_or("")));
    if (s.textOff || s.presentNodes) items.push_back(schemeString(s.textOff.value_or("")));
    if (s.presentNodes) items.push_back(schemeList(strings(*s.presentNodes)));
    return schemeList(items);
}

SchemeDatum peopleSection(const std::string& module, const std::vector<PeopleEntrySpec>& entries) {
    std::vector<SchemeDatum> items{schemeSymbol("people"), schemeString(module)};
    // The entries follow the module name directly, each as a (CONDITION SWITCH PROBABILITY) list,
    // in the order given.
    for (const PeopleEntrySpec& e : entries)
        items.push_back(
            schemeList({schemeSymbol(e.condition), schemeString(e.switchName), schemeNumber(e.probability)}));
    return schemeList(items);
}

SchemeDatum ambushSection(const AmbushSpec& s) {
    // Objects and links are written as lists even when empty, which keeps the optional speed limit
    // at the tenth place.
    std::vector<SchemeDatum> items{
        schemeSymbol("ambush"),    schemeSymbol(s.name),           schemeSymbol(s.type),
        schemeString(s.module),    schemeString(s.switchName),     schemeString(s.node),
        schemeSymbol(s.direction), schemeList(numbers(s.objects)), schemeList(symbols(s.links))};
    if (s.speedLimit) items.push_back(schemeNumber(*s.speedLimit));
    return schemeList(items);
}

SchemeDatum nodeEventSection(const std::string& id, const std::string& node, const std::string& direction,
                             const std::string& text) {
    // The dummy stands between the head symbol and the id, so the id is the third element, not the
    // second as in most sections here.
    return schemeList({schemeSymbol("nodeevent"), skipped(), schemeSymbol(id), schemeString(node),
                       schemeSymbol(direction), schemeString(text)});
}

}  // namespace testkit
