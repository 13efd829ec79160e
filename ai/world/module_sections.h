// The sections of a module description that place things which switch on
// and off or react to players: obstacles that block a road, people
// (switchable decorations of a module that appear under conditions),
// ambushes of police or racketeers at a road node, and texts shown when the
// live player passes a node in a given direction; the links between
// ambushes; and the tables as the source of the module switches that are
// applied whenever the game loads a module.
#pragma once

#include <memory>
#include <string>

#include "ai/world/data_file_reader.h"
#include "ai/world/dvector3.h"
#include "ai/world/module_section_records.h"
#include "ai/world/module_switch.h"

// The node of a name that may be empty: none for an empty name, else the
// lookup that warns about a name no node has.
NodeId namedNodeOrNone(const std::string& name);

// (obstacle NAME SKIPPED MODULE SWITCH NODEA NODEB [ONTEXT [OFFTEXT
// [NODES]]])
std::unique_ptr<ObstacleRecord> readObstacle(const DataEntry& section);
// (people MODULE (CONDITION SWITCH PROBABILITY) ...): one record per entry
// up to the first that is not a list, appended to the people table.
void readPeople(const DataEntry& section);
// (ambush NAME TYPE MODULE SWITCH NODE DIRECTION NUMBERS LINKS
// [SPEEDLIMIT])
std::unique_ptr<AI_Ambush> readAmbush(const DataEntry& section);
// (nodeevent SKIPPED ID NODE DIRECTION TEXT): hung on the named node in
// place of any event it had; dropped when there is no such node.
void readNodeEvent(const DataEntry& section);

// Every ambush's linked names become the first ambushes of those names
// (letter case counts); a name no ambush has ends the program ("No such
// ambush ").
void resolveAmbushLinks();

// The obstacle, people and ambush tables as the module switches' source.
ModuleSwitchSource& moduleTableSwitches();

// Node events are shown at most this often, seconds.
constexpr double kNodeEventInterval = 8.0;
// The live player passes the event's node going `direction` at `now`:
// true, with the showing stamped, when the event's text is to be shown:
// more than 8 s after it was last shown, and for a direction code other
// than ALL when the direction points the event's way (positive dot
// product). An event for ALL directions shows on any pass.
bool nodeEventShows(NodeEvent& event, const dvector3& direction, double now);
