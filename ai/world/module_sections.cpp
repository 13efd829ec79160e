// Obstacles, people, ambushes and node events of the module descriptions.
#include "ai/world/module_sections.h"

#include <string>

#include "ai/world/game_link_tasks.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {


// Turns obstacle, people, ambush and node event sections into records, and later offers the
// switches in those records to the code that applies them. The obstacle and ambush readers hand
// their record back, while people go straight into the world table and a node event onto its road
// node. Names of nodes and modules are looked up while reading, so the road network has to be
// filled first. Links between ambushes stay names until resolveAmbushLinks runs, because an ambush
// may name one that is read later.
struct Direction {
    const char* name;
    int32_t code;
    dvector3 vector;
};
// The vectors take y as north and x as east; road tangents and travel directions are compared with
// them by dot product.
const Direction kDirections[] = {{"NORTH", kNorth, dvector3(0, 1, 0)},
                                 {"SOUTH", kSouth, dvector3(0, -1, 0)},
                                 {"EAST", kEast, dvector3(1, 0, 0)},
                                 {"WEST", kWest, dvector3(-1, 0, 0)}};

struct Condition {
    const char* name;
    int code;
};
constexpr Condition kConditions[] = {{"UNCONDITIONAL", kUnconditional},
                                     {"DAYONLY", kDayOnly},
                                     {"GOODWEATHER", kGoodWeather},
                                     {"DAYGW", kDayGoodWeather}};

// Letter case is ignored. ALL is not in the table, so readNodeEvent tests for it separately and an
// ambush cannot use it.
const Direction* findDirection(const SchemeRef& name) {
    for (const Direction& d : kDirections)
        if (compareNamesNoCase(name, d.name)) return &d;
    return nullptr;
}

int moduleIndex(const std::string& name) {
    return findModuleId(name.c_str()).value;
}

}  // namespace

NodeId namedNodeOrNone(const std::string& name) {
    return name.empty() ? NodeId() : findNodeId(name.c_str());
}

std::unique_ptr<ObstacleRecord> readObstacle(const DataEntry& s) {
    s.requireElements(7, "obstacle NAME SKIPPED MODULE SWITCH NODEA NODEB");
    auto obstacle = std::make_unique<ObstacleRecord>();
    obstacle->key = s[1];
    obstacle->name = s.text(1, "NAME");
    // The index kept here is what TableSwitches::moduleName later turns back into a name.
    obstacle->moduleSwitch.moduleIndex = moduleIndex(s.text(3, "MODULE"));
    obstacle->moduleSwitch.switchName = s.text(4, "SWITCH");
    obstacle->endA = namedNodeOrNone(s.text(5, "NODEA"));
    obstacle->endB = namedNodeOrNone(s.text(6, "NODEB"));
    // A text that is not a string is passed over and the record's text stays empty, so OFFTEXT can
    // be given without ONTEXT.
    if (s[7].type() == kTypeString) obstacle->textOn = s.string(7, "ONTEXT");
    if (s[8].type() == kTypeString) obstacle->textOff = s.string(8, "OFFTEXT");
    if (s.has(9) && s[9].type() == kTypePair)
        forEachListElement(s[9], [&](const SchemeRef& name, int) {
            const NodeId node = namedNodeOrNone(s.stringValue(name, "NODES"));
            // Empty and unknown names are dropped here, so the nodeAt calls below get nodes that
            // exist.
            if (!node.isNone()) obstacle->presentNodes.push_back(node);
        });

    const bool hasA = !obstacle->endA.isNone(), hasB = !obstacle->endB.isNone();
    if (hasA && hasB) {
        // Two ends no road joins are a fault of the file, not of the network.
        obstacle->road = roadConnecting(obstacle->endA, obstacle->endB);
        if (obstacle->road.isNone())
            DATA_FAULT(0, kAiSeverityFatalError, "Can node find road connecting",
                       s.text(5, "NODEA") + " " + s.text(6, "NODEB"), s.where("NODEB"));
        // Halfway between the ends: nodes at (0, 0, 0) and (100, 40, 0) give (50, 20, 0).
        obstacle->position = (nodeAt(obstacle->endA).position + nodeAt(obstacle->endB).position) * 0.5;
    } else if (hasA || hasB) {
        // With a single end the obstacle stands at that node and its road stays none.
        obstacle->position = nodeAt(hasA ? obstacle->endA : obstacle->endB).position;
    }
    // Present nodes override the position taken from the ends. Each pass replaces the one before,
    // so for nodes P and Q the obstacle is placed at Q.
    for (NodeId node : obstacle->presentNodes) obstacle->position = nodeAt(node).position;
    return obstacle;
}

void readPeople(const DataEntry& s) {
    s.requireElements(2, "people MODULE");
    const int module = moduleIndex(s.text(1, "MODULE"));
    // Two steps along the list skip the keyword and MODULE, leaving the entries. The element check
    // above has to come first, since the casts rely on both pairs being there.
    SchemeRef entries = static_cast<const SchemePair*>(s.list().object())->cdr();
    entries = static_cast<const SchemePair*>(entries.object())->cdr();
    // The callback cannot end the walk, so this flag makes it ignore whatever follows the first
    // entry that is not a list, even further lists.
    bool stopped = false;
    forEachListElement(entries, [&](const SchemeRef& entry, int i) {
        if (stopped || entry.type() != kTypePair) {
            stopped = true;
            return;
        }
        // The entry's number goes into the label so that a fault message points at the entry and
        // not just at the section.
        const DataEntry e(s.file(), s.label() + ", entry " + std::to_string(i), entry);
        e.requireElements(3, "CONDITION SWITCH PROBABILITY");
        auto record = std::make_unique<PeopleRecord>();
        for (const Condition& c : kConditions)
            if (compareNamesNoCase(e[0], c.name)) record->moduleSwitch.conditionKind = c.code;
        // Kind 0 is the record's default and here means that no name matched, so no condition in
        // kConditions may use the code 0.
        if (record->moduleSwitch.conditionKind == 0) {
            const char* text = schemeTextOf(e[0]);
            DATA_FAULT(0, kAiSeverityFatalError, "Undefined", text ? text : "", e.where("CONDITION"));
        }
        record->name = e.text(1, "SWITCH");
        record->moduleSwitch.switchName = record->name;
        record->moduleSwitch.moduleIndex = module;
        record->moduleSwitch.probability = e.number(2, "PROBABILITY");
        worldTables().people.push_back(std::move(record));
    });
}

std::unique_ptr<AI_Ambush> readAmbush(const DataEntry& s) {
    s.requireElements(9, "ambush NAME TYPE MODULE SWITCH NODE DIRECTION NUMBERS LINKS");
    auto ambush = std::make_unique<AI_Ambush>();
    ambush->key = s[1];
    ambush->name = s.text(1, "NAME");
    if (compareNamesNoCase(s[2], "MAFIA"))
        ambush->type = kAmbushMafia;
    else if (compareNamesNoCase(s[2], "POLICE"))
        ambush->type = kAmbushPolice;
    else {
        const char* text = schemeTextOf(s[2]);
        DATA_FAULT(0, kAiSeverityFatal, "Unknown ambush type", text ? text : "", s.where("TYPE"));
    }
    // Without a module name the index stays -1, for which applyModuleSwitch does nothing.
    if (s[3].type() == kTypeString) ambush->moduleSwitch.moduleIndex = moduleIndex(s.string(3, "MODULE"));
    if (s[4].type() == kTypeString) ambush->moduleSwitch.switchName = s.string(4, "SWITCH");

    // Starts as the ambush's own name so that the fault below still has something to report when
    // no node is given.
    std::string nodeText = ambush->name;
    if (s[5].type() == kTypeString) {
        nodeText = s.string(5, "NODE");
        ambush->node = namedNodeOrNone(nodeText);
    } else {
        AI_REPORT(0, kAiSeverityNotice, "Node not specified for ambush ", ambush->name.c_str(),
                  s.where("NODE").c_str());
    }
    // An ambush cannot do without its node: position, place and facing are all derived from it
    // below.
    if (ambush->node.isNone())
        DATA_FAULT(0, kAiSeverityFatalError, "Fatal error: ambush node not present ", nodeText,
                   s.where("NODE"));
    ambush->position = nodeAt(ambush->node).position;
    ambush->place = getPositionId(ambush->position);

    const Direction* direction = findDirection(s.identifier(6, "DIRECTION"));
    if (!direction)
        DATA_FAULT(0, kAiSeverityFatal, "Unknown ambush direction", schemeTextOf(s[6]), s.where("DIRECTION"));
    ambush->directionCode = direction->code;
    ambush->direction = direction->vector;
    ambush->facingPlace = ambush->place;
    // A negative product means the ambush faces against the road's own direction. With tangent (0,
    // 1, 0), SOUTH gives -1 and sets the flag, while NORTH gives 1 and EAST gives 0 and both leave
    // it alone. The place itself is not changed.
    if (dot(tangentAt(ambush->place), ambush->direction) < 0.0)
        ambush->facingPlace.flags |= kPositionAgainstRoad;

    if (s[7].type() == kTypePair)
        forEachListElement(s[7], [&](const SchemeRef& number, int) {
            // Elements of another type are skipped without a message, as are links below that are
            // not identifiers.
            if (number.type() == kTypeNumber)
                ambush->objectNumbers.push_back(s.integerValue(number, "NUMBERS"));
        });
    if (s[8].type() == kTypePair)
        forEachListElement(s[8], [&](const SchemeRef& name, int) {
            if (name.type() == kTypeIdentifier) ambush->linkedNames.push_back(schemeTextOf(name));
        });
    if (s[9].type() == kTypeNumber) ambush->speedLimit = s.number(9, "SPEEDLIMIT");
    return ambush;
}

void readNodeEvent(const DataEntry& s) {
    s.requireElements(6, "nodeevent SKIPPED ID NODE DIRECTION TEXT");
    // The ID is read but not kept.
    s.identifier(2, "ID");
    const std::string nodeName = s.string(3, "NODE");
    const SchemeRef directionName = s.identifier(4, "DIRECTION");
    auto event = std::make_unique<NodeEvent>();
    event->text = s.string(5, "TEXT");
    if (const Direction* direction = findDirection(directionName)) {
        event->directionCode = direction->code;
        event->direction = direction->vector;
    } else if (compareNamesNoCase(directionName, "ALL")) {
        // The vector is left at its default, since nodeEventShows does not look at it for this
        // code.
        event->directionCode = kDirectionAll;
    } else {
        DATA_FAULT(0, kAiSeverityFatal, "Unknown node event direction", schemeTextOf(directionName),
                   s.where("DIRECTION"));
    }
    const NodeId node = findNodeId(nodeName.c_str());
    if (!node.isNone()) nodeAt(node).event = std::move(event);
}

// Needs the complete ambush table. The links are plain pointers to records the table owns, so
// reordering the table keeps them valid but removing an ambush would leave links to it dangling.
void resolveAmbushLinks() {
    auto& ambushes = worldTables().ambushes;
    for (auto& ambush : ambushes) {
        // Clearing first keeps a second run from doubling the links.
        ambush->linked.clear();
        for (const std::string& name : ambush->linkedNames) {
            AI_Ambush* found = nullptr;
            for (auto& other : ambushes)
                if (other->name == name) {
                    found = other.get();
                    break;
                }
            if (!found) DATA_FAULT(0, kAiSeverityFatal, "No such ambush ", name, ambush->name);
            ambush->linked.push_back(found);
        }
    }
}

namespace {

// Looks into the world tables on every call and keeps no copy, so records added later are seen
// without installing the source again.
class TableSwitches : public ModuleSwitchSource {
public:
    const char* moduleName(int index) override {
        const auto& modules = roadNetwork().modules;
        // An index of -1, a switch without a module, ends here and yields null.
        if (index < 0 || static_cast<size_t>(index) >= modules.size()) return nullptr;
        return modules[static_cast<size_t>(index)]->name().c_str();
    }
    size_t switchCount(SwitchList list) override {
        const WorldTables& t = worldTables();
        switch (list) {
            case SwitchList::Obstacles:
                return t.obstacles.size();
            case SwitchList::Conditional:
                return t.people.size();
            case SwitchList::Ambushes:
                return t.ambushes.size();
        }
        return 0;
    }
    // The position is not checked: it must be below switchCount for the same list. The reference
    // is to the table's own record, so what a caller writes stays there.
    ModuleSwitch& switchAt(SwitchList list, size_t i) override {
        WorldTables& t = worldTables();
        switch (list) {
            case SwitchList::Obstacles:
                return t.obstacles[i]->moduleSwitch;
            case SwitchList::Conditional:
                return t.people[i]->moduleSwitch;
            case SwitchList::Ambushes:
                break;
        }
        return t.ambushes[i]->moduleSwitch;
    }
};

}  // namespace

// The object is created at the first call and lives until the program ends, so its address can be
// kept as the installed source.
ModuleSwitchSource& moduleTableSwitches() {
    static TableSwitches switches;
    return switches;
}

bool nodeEventShows(NodeEvent& event, const dvector3& direction, double now) {
    // An event shown at 100.0 is refused at 108.0 and may show at 108.1. As lastShown starts at 0,
    // nothing shows until the clock is past 8.
    if (!(now - event.lastShown > kNodeEventInterval)) return false;
    // Going (1, 1, 0) counts as north, with a product of 1; crossing at a right angle gives 0 and
    // does not. A zero direction, used when the move does not know it, therefore shows ALL events
    // only. A refused pass leaves the time stamp alone.
    if (event.directionCode != kDirectionAll && !(dot(direction, event.direction) > 0.0)) return false;
    event.lastShown = now;
    return true;
}
