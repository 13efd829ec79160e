// Reading the module description files: the file set, the sections, towns,
// parkings and services, and the steps after loading.
#include "ai/world/module_descriptions.h"

#include <algorithm>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "ai/world/module_sections.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/town_queries.h"
#include "ai/world/world_registries.h"
#include "platform/fs.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {


constexpr int kCodeNoSuchNode = 90;
// Used for a resource key that the table lacks and for one whose index lies beyond a service's
// slots.
constexpr int kCodeUnknownResource = 356;
// Where the towns' road distances are measured.
constexpr int kTownDistanceMetric = 0;
// The node lists a town's LINKS element fills; further lists are ignored.
constexpr size_t kTownNodeLists = 2;

struct NodeFlagName {
    const char* name;
    uint8_t flag;
};
// The words that may follow the name in a town's node description. A word outside this table sets
// no bit and is not reported.
constexpr NodeFlagName kTownNodeFlags[] = {{"unload", kTownNodeUnload},
                                           {"hidden", kTownNodeHidden},
                                           {"fuel", kTownNodeFuel},
                                           {"dummy", kTownNodeDummy}};

// "(town TOWN_AA)": the keyword and the section's name, when it has one.
std::string sectionLabel(const SchemeRef& section) {
    // This entry serves only to pick out two elements, so it has no file or label; the caller
    // builds the real one with the label made here.
    const DataEntry entry("", "", section);
    const char* keyword = schemeTextOf(entry[0]);
    const char* name = schemeTextOf(entry[1]);
    std::string label = "(";
    label += keyword ? keyword : "";
    if (name) label.append(" ").append(name);
    return label + ")";
}

// The label handed on is the town's label plus the node's number, so a fault can be traced to one
// node of one town. A name that resolves to no node does not stop the load: the town keeps a node
// entry whose id is none, and users of the list must test for that.
TownNode readTownNode(const DataEntry& town, const SchemeRef& description, int position) {
    const DataEntry d(town.file(), town.label() + ", node " + std::to_string(position), description);
    d.requireElements(2, "node NAME");
    TownNode node;
    const std::string name = d.string(1, "NAME");
    node.node = namedNodeOrNone(name);
    // The test for none has to come first, as only a real id may be looked up. An isolated node is
    // reported as a warning and still used.
    if (!node.node.isNone() && (nodeAt(node.node).flags & kNodeIsolated))
        AI_REPORT(0, kAiSeverityWarning, "Isolated node used as a town node ", name.c_str(),
                  town.label().c_str());
    forEachListElement(description, [&](const SchemeRef& flag, int i) {
        // Elements 0 and 1 are the keyword and the name; flags start at index 2. (node "A" unload
        // fuel) sets the unload and the fuel bit together.
        if (i < 2) return;
        for (const NodeFlagName& f : kTownNodeFlags)
            if (compareNamesNoCase(flag, f.name)) node.flags |= f.flag;
    });
    return node;
}

// LINKS mixes two kinds of elements, told apart by type: a String names the label node, a list
// fills the next node list. ("L" ("A" "B") ("C")) gives label node L, first list A and B, second
// list C. With several Strings the last one decides.
void readTownLinks(AI_Town& town, const DataEntry& section) {
    // Counts the lists filled so far, not the elements seen, so a String between two lists does
    // not shift the second one.
    size_t lists = 0;
    forEachListElement(section.list(8, "LINKS"), [&](const SchemeRef& item, int) {
        if (item.type() == kTypeString) {
            town.labelNode = namedNodeOrNone(schemeTextOf(item));
        } else if (item.type() == kTypePair && lists < kTownNodeLists) {
            std::vector<NodeId>& nodes = town.nodeLists[lists++];
            forEachListElement(item, [&](const SchemeRef& name, int) {
                if (name.type() != kTypeString) return;
                const NodeId node = namedNodeOrNone(schemeTextOf(name));
                // Names that resolve to no node are dropped here, so a position in the node list
                // need not match the position in the file.
                if (!node.isNone()) nodes.push_back(node);
            });
        }
    });
}

}  // namespace

// Node names and merchandise classes are resolved while the section is read, so the road network
// and the merchandise table must be loaded before any town. Element 6 is required only to keep the
// later positions fixed; its content is not read.
std::unique_ptr<AI_Town> readTown(const DataEntry& s) {
    s.requireElements(9, "town NAME TEXT INDEX FLAGS NODES SKIPPED MERCHANDISE LINKS");
    auto town = std::make_unique<AI_Town>();
    town->setName(schemeTextOf(s.identifier(1, "NAME")));
    town->text = s.text(2, "TEXT");
    town->engineIndex = QvIndex(s.integer(3, "INDEX"));
    // Anything but a number stands in for "no flags".
    if (s[4].type() == kTypeNumber) town->flags = s.integer(4, "FLAGS");
    // A count of its own instead of the list index, so the number in a fault label counts node
    // descriptions only and leaves out elements passed over.
    int position = 0;
    forEachListElement(s.list(5, "NODES"), [&](const SchemeRef& description, int) {
        if (description.type() != kTypePair) return;
        if (!compareNamesNoCase(static_cast<const SchemePair*>(description.object())->car(), "node")) return;
        town->nodes.push_back(readTownNode(s, description, position++));
    });
    forEachListElement(s.list(7, "MERCHANDISE"), [&](const SchemeRef& goods, int i) {
        const DataEntry entry = s.item(goods, "goods " + std::to_string(i), "MERCHANDISE");
        town->merchandise.push_back(findMerchandiseClass(entry.identifier(0, "CLASS")));
    });
    readTownLinks(*town, s);
    return town;
}

// Stricter than `readTown`: a slot whose node is unknown ends the program, so each stored slot has
// a real node and its position can be taken without a test.
std::unique_ptr<AI_Parking> readParking(const DataEntry& s) {
    s.requireElements(6, "parking NAME TEXT VALUE SKIPPED SLOTS");
    auto parking = std::make_unique<AI_Parking>();
    parking->name = s[1];
    parking->text = s.text(2, "TEXT");
    parking->value = s.integer(3, "VALUE");
    forEachListElement(s.list(5, "SLOTS"), [&](const SchemeRef& description, int i) {
        const DataEntry d = s.item(description, "slot " + std::to_string(i), "SLOTS");
        d.requireElements(2, "SKIPPED NODE");
        ParkingSlot slot;
        const std::string name = d.string(1, "NODE");
        slot.node = findNodeByName(name);
        if (slot.node.isNone())
            DATA_FAULT(kCodeNoSuchNode, kAiSeverityFatalError, "Can not find node named", name,
                       d.where("NODE"));
        if (d.has(2)) slot.flags = static_cast<uint32_t>(d.integer(2, "FLAGS"));
        if (d.has(3)) slot.locationName = d.string(3, "LOCATION");
        // Checked after both optional elements are read, so a missing LOCATION and an empty one
        // are refused alike. Slots that are no delivery point may go without a name.
        if ((slot.flags & kSlotDeliveryPoint) && slot.locationName.empty())
            DATA_FAULT(0, kAiSeverityFatalError, "Location name not provided", name, d.where("LOCATION"));
        parking->slots.push_back(std::move(slot));
    });
    // LEVEL is optional; anything but a number leaves the record's own default.
    if (s[6].type() == kTypeNumber) parking->level = s.number(6, "LEVEL");
    // The first slot in file order gives the parking its reference point, so reordering the slots
    // in the data moves it. A parking without slots keeps the default point.
    if (!parking->slots.empty()) parking->referencePoint = nodeAt(parking->slots.front().node).position;
    return parking;
}

// Needs the road network for its node and the resource table for its offers. The place of a
// resource in that table is also its slot in the service, so both must use the same order.
std::unique_ptr<ServiceRecord> readService(const DataEntry& s) {
    s.requireElements(6, "service KEY TEXT NUMBER NODE RESOURCES");
    auto service = std::make_unique<ServiceRecord>();
    service->key = s[1];
    service->text = s.text(2, "TEXT");
    service->number = s.integer(3, "NUMBER");
    const std::string nodeName = s.text(4, "NODE");
    service->node = findNodeId(nodeName.c_str());
    // Must stand before the position is read, which needs a real node.
    if (service->node.isNone()) DATA_FAULT(0, kAiSeverityFatal, "Node not found", nodeName, s.where("NODE"));
    service->position = nodeAt(service->node).position;
    const auto& resources = worldTables().resources;
    forEachListElement(s.list(5, "RESOURCES"), [&](const SchemeRef& offer, int i) {
        if (offer.type() != kTypePair) return;
        const DataEntry d(s.file(), s.label() + ", resource " + std::to_string(i), offer);
        d.requireElements(2, "RESOURCE WORD");
        const SchemeRef key = d.identifier(0, "RESOURCE");
        size_t index = 0;
        while (index < resources.size() && !sameIdentifier(resources[index]->key, key)) ++index;
        // The search ran to the end without a match. This is tested before the slot limit, so that
        // an unknown key is reported as unknown and not as beyond the slots.
        if (index == resources.size())
            DATA_FAULT(kCodeUnknownResource, kAiSeverityFatalError, "Resource not found", schemeTextOf(key),
                       d.where("RESOURCE"));
        // A service keeps one slot per resource of the first sixteen.
        if (index >= static_cast<size_t>(kResourceSlots))
            DATA_FAULT(kCodeUnknownResource, kAiSeverityFatalError, "Resource beyond the service slots",
                       schemeTextOf(key), d.where("RESOURCE"));
        // Words are or-ed, so a resource named twice merges its offers: 1 and 4 give 5.
        service->resources[index].offer |= d.integer(1, "WORD");
    });
    if (s.has(6) && s[6].type() == kTypePair)
        forEachListElement(s[6], [&](const SchemeRef& number, int) {
            // Elements that are no number are skipped without a report, so the stored list may be
            // shorter than the one in the file.
            if (number.type() == kTypeNumber)
                service->objectNumbers.push_back(s.integerValue(number, "OBJECTS"));
        });
    return service;
}

// Sends each section to its reader by the keyword, compared without regard to case. The tables are
// not emptied here: every file adds to what earlier files left. Sections with an unknown keyword
// and elements that are no list are passed over. The readers of people and node events return
// nothing to store here.
void readModuleDescription(const std::string& file, const SchemeRef& sections) {
    WorldTables& tables = worldTables();
    forEachListElement(sections, [&](const SchemeRef& section, int) {
        if (section.type() != kTypePair) return;
        const SchemeRef keyword = static_cast<const SchemePair*>(section.object())->car();
        const DataEntry s(file, sectionLabel(section), section);
        if (compareNamesNoCase(keyword, "town"))
            tables.towns.push_back(readTown(s));
        else if (compareNamesNoCase(keyword, "parking"))
            tables.parkings.push_back(readParking(s));
        else if (compareNamesNoCase(keyword, "service"))
            tables.services.push_back(readService(s));
        else if (compareNamesNoCase(keyword, "obstacle"))
            tables.obstacles.push_back(readObstacle(s));
        else if (compareNamesNoCase(keyword, "people"))
            readPeople(s);
        else if (compareNamesNoCase(keyword, "ambush"))
            tables.ambushes.push_back(readAmbush(s));
        else if (compareNamesNoCase(keyword, "nodeevent"))
            readNodeEvent(s);
    });
}

// The path serves both to find the file and as its name in fault messages.
void loadModuleDescription(const std::string& path) {
    const DataFile file = readDataFile(path, path);
    readModuleDescription(file.name, file.datum);
}

void loadModuleDescriptions() {
    const std::string& folder = aiDataFolder();
    // The listing comes in the order of the lower-case names, which within
    // one folder is the order of the paths compared without case.
    for (const platform::FoundFile& found : platform::findFiles(folder + kModuleDescriptionPattern)) {
        // A folder whose name fits the pattern is listed too and cannot be read as a description.
        if (found.attributes & platform::kAttributeDirectory) continue;
        // Folder and name are joined without a separator, so the folder text has to end with one.
        loadModuleDescription(folder + found.name);
    }
}

// Walks the finished towns, so it belongs after all description files are read. When several nodes
// of a town carry the unload flag, the last in file order wins; a town with none keeps its
// `unloadNode` as it was.
void resolveUnloadNodesAndAmbushLinks() {
    for (auto& town : worldTables().towns)
        for (const TownNode& node : town->nodes)
            if (node.flags & kTownNodeUnload) town->unloadNode = node.node;
    resolveAmbushLinks();
}

// The sorts are stable, so records with equal numbers keep the order in which they were read,
// which depends on file order. Sorting changes positions, so an index into these three tables
// taken earlier no longer fits. Obstacles and ambushes are not sorted.
void sortModuleTables() {
    WorldTables& t = worldTables();
    std::stable_sort(t.towns.begin(), t.towns.end(), [](const auto& a, const auto& b) {
        return a->engineIndex.value < b->engineIndex.value;
    });
    std::stable_sort(t.parkings.begin(), t.parkings.end(),
                     [](const auto& a, const auto& b) { return a->value < b->value; });
    std::stable_sort(t.services.begin(), t.services.end(),
                     [](const auto& a, const auto& b) { return a->number < b->number; });
}

// Fills a square table: `distances[j]` of a town belongs to the town at position j. It therefore
// has to run after `sortModuleTables`, and again whenever towns are added or reordered.
void buildTownDistances() {
    auto& towns = worldTables().towns;
    GameLink* link = gameLink();
    for (auto& a : towns) {
        a->distances.clear();
        a->distances.reserve(towns.size());
        const NodeId from = a->coordinateNode();
        for (const auto& b : towns) {
            const NodeId to = b->coordinateNode();
            // Stays 0 for a town paired with itself, for two towns at the same node and for a town
            // without a node, so a 0 does not tell these cases apart.
            double distance = 0.0;
            if (!from.isNone() && !to.isNone() && from != to) {
                // Each ordered pair is searched on its own, so the way back may differ in length
                // from the way there. Four towns at four different nodes take 12 searches.
                nodeDistanceShortest(kTownDistanceMetric, from, to, distance);
                // The loading screen moves on once per search, the slow part of this step. Without
                // a game link the distances are built all the same.
                if (link) link->advanceLoadingScreen();
            }
            // Appended for skipped pairs as well; otherwise the later entries would slide out of
            // step with the town positions.
            a->distances.push_back(distance);
        }
    }
}
