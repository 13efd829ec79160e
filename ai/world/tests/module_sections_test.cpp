// Obstacles, people, ambushes and node events of the module descriptions,
// the links between ambushes and the tables as the module switches' source.
#include "ai/world/module_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/world/game_link_tasks.h"
#include "ai/world/module_descriptions.h"
#include "ai/world/position_id.h"
#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

using namespace testkit;

// A chain c0 - c1 - c2 - c3 - c4 of 100 m roads along x, module "TEST".
class ModuleSectionsTest : public DataFilesTest {
protected:
    void SetUp() override {
        DataFilesTest::SetUp();
        load(RoadNetworkBuilder::chain(5, 100.0));
    }
    void readSections(const std::string& sections) {
        dir.write("ENV/mod_test.sch", "(" + sections + ")");
        runs(readFile);
    }
    // Leaves the reading to expectFaults. Ambushes and people are emptied so that an ambush of an
    // earlier case, perhaps with a link that names nobody, cannot cause the next case's fault or
    // serve as its link target.
    void writeSections(const std::string& sections) {
        WorldTables& t = worldTables();
        t.ambushes.clear();
        t.people.clear();
        dir.write("ENV/mod_test.sch", "(" + sections + ")");
    }
    // Links are resolved after the whole load, because an ambush may name one that stands later in
    // the file, as A1 names A2 below.
    static void readFile() {
        loadModuleDescriptions();
        resolveUnloadNodesAndAmbushLinks();
    }
    NodeId c(int i) { return node(("c" + std::to_string(i)).c_str()); }
    const AI_Ambush& ambush(size_t i) { return *worldTables().ambushes.at(i); }
};

TEST_F(ModuleSectionsTest, Obstacles) {
    readSections(
        "(obstacle O1 x \"TEST\" \"gate\" \"c1\" \"c2\" \"Closed\" \"Open\" (\"c3\" \"\" \"c4\"))"
        "(obstacle \"O2\" x NOWHERE gate2 \"c3\" \"\" 5 \"Open again\")"
        "(obstacle O3 x \"TEST\" \"gate3\" \"\" \"\")");
    const auto& obstacles = worldTables().obstacles;
    ASSERT_EQ(obstacles.size(), 3u);
    const ObstacleRecord& o = *obstacles[0];
    EXPECT_EQ(o.name, "O1");
    EXPECT_TRUE(compareNamesNoCase(o.key, "o1"));
    EXPECT_EQ(o.moduleSwitch.moduleIndex, 0);
    EXPECT_EQ(o.moduleSwitch.switchName, "gate");
    EXPECT_EQ(o.endA, c(1));
    EXPECT_EQ(o.endB, c(2));
    // The road is not written in the section; it is looked up from the two end nodes, which must
    // be joined directly.
    EXPECT_EQ(o.road, findRoadConnecting(c(1), c(2)));
    EXPECT_EQ(o.textOn, "Closed");
    EXPECT_EQ(o.textOff, "Open");
    // Both ends and two present nodes: the last present node's position.
    EXPECT_EQ(o.presentNodes, (std::vector<NodeId>{c(3), c(4)}));
    EXPECT_EQ(o.position, nodeAt(c(4)).position);

    // One end: its position; an unknown module: none; ONTEXT not a String
    // leaves the text empty and OFFTEXT is still read.
    const ObstacleRecord& o2 = *obstacles[1];
    // The name may be a String or a symbol; O1 uses the other form.
    EXPECT_EQ(o2.name, "O2");
    // A module the world does not have gives index -1 and a line in the log, and the obstacle is
    // still stored.
    EXPECT_EQ(o2.moduleSwitch.moduleIndex, -1);
    EXPECT_TRUE(o2.endB.isNone());
    // With one end empty there is no road to look for, and this is no fault.
    EXPECT_TRUE(o2.road.isNone());
    EXPECT_EQ(o2.position, nodeAt(c(3)).position);
    EXPECT_EQ(o2.textOn, "");
    EXPECT_EQ(o2.textOff, "Open again");
    // Without ends and present nodes the position stays at the origin.
    EXPECT_EQ(obstacles[2]->position, dvector3(0, 0, 0));
    EXPECT_NE(dir.read("aimsg.log").find("Module not found:  NOWHERE"), std::string::npos);

    // Both ends on one road: half way along it.
    readSections("(obstacle O4 x \"TEST\" \"g\" \"c0\" \"c1\")");
    // The new obstacle is the last in the table. Its ends lie at x = 0 and x = 100, so the middle
    // of the road is x = 50.
    EXPECT_EQ(worldTables().obstacles.back()->position, dvector3(50, 0, 0));
}

TEST_F(ModuleSectionsTest, PeopleUpToTheFirstEntryThatIsNoList) {
    readSections(
        "(people \"TEST\" (UNCONDITIONAL \"crowd\" 1) (dayonly market 0.25) (GoodWeather \"g\" 0.5) (DAYGW "
        "\"d\" 0))"
        "(people \"TEST\" (UNCONDITIONAL \"first\" 1) atom (DAYONLY \"never\" 1))");
    const auto& people = worldTables().people;
    // Four people come from the first section and one from the second, where the atom ends the
    // reading before "never".
    ASSERT_EQ(people.size(), 5u);
    EXPECT_EQ(people[0]->name, "crowd");
    // The one name in the entry serves both as the record's name and as the switch's name.
    EXPECT_EQ(people[0]->moduleSwitch.switchName, "crowd");
    EXPECT_EQ(people[0]->moduleSwitch.moduleIndex, 0);
    EXPECT_EQ(people[0]->moduleSwitch.conditionKind, kUnconditional);
    EXPECT_EQ(people[1]->name, "market");
    // Condition words are matched without case, and the name next to them may be a symbol.
    EXPECT_EQ(people[1]->moduleSwitch.conditionKind, kDayOnly);
    EXPECT_EQ(people[1]->moduleSwitch.probability, 0.25);
    EXPECT_EQ(people[2]->moduleSwitch.conditionKind, kGoodWeather);
    EXPECT_EQ(people[3]->moduleSwitch.conditionKind, kDayGoodWeather);
    EXPECT_EQ(people[4]->name, "first");
}

TEST_F(ModuleSectionsTest, AmbushesAndTheirLinks) {
    readSections(
        "(ambush A1 POLICE \"TEST\" \"post1\" \"c2\" EAST (1 x 2) (A2 \"A2\" 7) 25)"
        "(ambush A2 mafia 5 6 \"c2\" west () (A1 A2))"
        "(ambush A3 Police \"TEST\" \"post3\" \"c3\" south () ())");
    ASSERT_EQ(worldTables().ambushes.size(), 3u);
    const AI_Ambush& a1 = ambush(0);
    EXPECT_EQ(a1.name, "A1");
    EXPECT_EQ(a1.type, kAmbushPolice);
    EXPECT_EQ(a1.moduleSwitch.moduleIndex, 0);
    EXPECT_EQ(a1.moduleSwitch.switchName, "post1");
    EXPECT_EQ(a1.node, c(2));
    EXPECT_EQ(a1.position, nodeAt(c(2)).position);
    EXPECT_EQ(a1.directionCode, kEast);
    EXPECT_EQ(a1.direction, dvector3(1, 0, 0));
    // The symbol x between the numbers is skipped.
    EXPECT_EQ(a1.objectNumbers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(a1.speedLimit, 25.0);
    // Only the symbol counts as a link; the String "A2" and the number 7 are ignored, so A2 is
    // linked once.
    EXPECT_EQ(a1.linkedNames, (std::vector<std::string>{"A2"}));
    // The links are plain pointers to records the ambush table owns, so they hold only as long as
    // those records do.
    EXPECT_EQ(a1.linked, (std::vector<AI_Ambush*>{worldTables().ambushes[1].get()}));

    // The place is the node's; the facing place is travelled the way the
    // ambush faces, so two ambushes facing apart differ in that flag.
    const AI_Ambush& a2 = ambush(1);
    EXPECT_EQ(a2.type, kAmbushMafia);
    // Numbers where the module and switch names stand leave the ambush without a switch: index -1
    // and an empty name, with no fault.
    EXPECT_EQ(a2.moduleSwitch.moduleIndex, -1);
    EXPECT_EQ(a2.moduleSwitch.switchName, "");
    EXPECT_EQ(a2.directionCode, kWest);
    EXPECT_EQ(a2.place.road, a1.place.road);
    EXPECT_EQ(a1.place.flags & kPositionAgainstRoad, a2.place.flags & kPositionAgainstRoad);
    EXPECT_NE(a1.facingPlace.flags & kPositionAgainstRoad, a2.facingPlace.flags & kPositionAgainstRoad);
    // An ambush may name itself, and that link is kept: A2 is linked to A1 and to A2.
    EXPECT_EQ(a2.linked.size(), 2u);
    // Without a number after the links the limit is kNoSpeedLimit, not 0.
    EXPECT_EQ(a2.speedLimit, kNoSpeedLimit);

    EXPECT_EQ(ambush(2).directionCode, kSouth);
    // South is the negative y direction.
    EXPECT_EQ(ambush(2).direction, dvector3(0, -1, 0));
}

TEST_F(ModuleSectionsTest, NodeEvents) {
    // E4 names a node that does not exist; the event is dropped and the load goes on without a
    // fault.
    readSections(
        "(nodeevent x E1 \"c1\" NORTH \"first\")"
        "(nodeevent x E2 \"c1\" all \"second\")"
        "(nodeevent x E3 \"c2\" West \"west\")"
        "(nodeevent x E4 \"nowhere\" EAST \"dropped\")");
    // The second event on a node replaces the first.
    ASSERT_NE(nodeAt(c(1)).event, nullptr);
    // The reference is not const because showing an event changes it: it remembers when it was
    // last shown.
    NodeEvent& any = *nodeAt(c(1)).event;
    EXPECT_EQ(any.text, "second");
    EXPECT_EQ(any.directionCode, kDirectionAll);
    NodeEvent& west = *nodeAt(c(2)).event;
    EXPECT_EQ(west.directionCode, kWest);
    EXPECT_EQ(west.direction, dvector3(-1, 0, 0));
    EXPECT_EQ(nodeAt(c(0)).event, nullptr);

    // Shown on a pass the event's way, at most once every 8 s; an event
    // for every direction on a pass any way.
    EXPECT_FALSE(nodeEventShows(west, dvector3(1, 0, 0), 100.0));
    // The direction need not match exactly; a pass slightly off west still counts. The refused
    // pass just before, also at 100, did not start the wait.
    EXPECT_TRUE(nodeEventShows(west, dvector3(-1, 0.2, 0), 100.0));
    // Exactly 8 s after the showing at 100 is still too early; 8.5 s is enough.
    EXPECT_FALSE(nodeEventShows(west, dvector3(-1, 0, 0), 108.0));
    EXPECT_TRUE(nodeEventShows(west, dvector3(-1, 0, 0), 108.5));
    EXPECT_TRUE(nodeEventShows(any, dvector3(1, 0, 0), 10.0));
    EXPECT_FALSE(nodeEventShows(any, dvector3(-1, 0, 0), 15.0));
    // The wait runs from the showing at 10, so 20 is late enough. Had the refused pass at 15
    // restarted it, only 5 s would have gone by.
    EXPECT_TRUE(nodeEventShows(any, dvector3(0, -1, 0), 20.0));
}

TEST_F(ModuleSectionsTest, Faults) {
    // Unknown ambush types and directions have severity 100, wrong types and missing elements
    // severity 1. An ambush must have a node, whereas an event on an unknown node is merely
    // dropped. The link "b" does not find ambush B. An obstacle may have an empty end, but leaving
    // out NODEB is a fault, and so are two ends without a direct road, including the same node
    // twice.
    const FaultCase cases[] = {
        {"(people \"TEST\" (SOMETIMES \"s\" 1))", 0, 1, "Undefined", "SOMETIMES"},
        {"(people \"TEST\" (DAYONLY \"s\"))", 0, 1, "NULL dereference", "element PROBABILITY"},
        {"(ambush A ARMY \"TEST\" \"s\" \"c1\" EAST () ())", 0, 100, "Unknown ambush type", "ARMY"},
        {"(ambush A POLICE \"TEST\" \"s\" \"c1\" UP () ())", 0, 100, "Unknown ambush direction", "UP"},
        {"(ambush A POLICE \"TEST\" \"s\" \"c1\" \"EAST\" () ())", 2, 1, "String to Identifier",
         "element DIRECTION"},
        {"(ambush A POLICE \"TEST\" \"s\" c1 EAST () ())", 0, 1, "Fatal error: ambush node not present ",
         "A"},
        {"(ambush A POLICE \"TEST\" \"s\" \"c9\" EAST () ())", 0, 1, "Fatal error: ambush node not present ",
         "c9"},
        {"(ambush A POLICE \"TEST\" \"s\" \"c1\" EAST ())", 0, 1, "NULL dereference", "element LINKS"},
        // Links compare letter case.
        {"(ambush A POLICE \"TEST\" \"s\" \"c1\" EAST () (b)) (ambush B POLICE \"TEST\" \"s\" \"c1\" EAST () "
         "())",
         0, 100, "No such ambush ", "b"},
        {"(nodeevent x E \"c1\" UP \"t\")", 0, 100, "Unknown node event direction", "UP"},
        {"(nodeevent x \"E\" \"c1\" NORTH \"t\")", 2, 1, "String to Identifier", "element ID"},
        {"(nodeevent x E c1 NORTH \"t\")", 2, 1, "Identifier to String", "element NODE"},
        {"(nodeevent x E \"c1\" NORTH t)", 2, 1, "Identifier to String", "element TEXT"},
        {"(obstacle O x \"TEST\" \"g\" \"c1\" \"c2\" \"on\" \"off\" (c3))", 2, 1, "Identifier to String",
         "element NODES"},
        {"(obstacle O x \"TEST\" \"g\" \"c1\")", 0, 1, "NULL dereference", "element NODEB"},
        {"(obstacle O x \"TEST\" \"g\" \"c1\" \"c3\")", 0, 1, "Can node find road connecting", "c1 c3 | "},
        {"(obstacle O x \"TEST\" \"g\" \"c1\" \"c1\")", 0, 1, "Can node find road connecting",
         "mod_test.sch, (obstacle O), element NODEB"},
    };
    expectFaults(
        cases, [&](const std::string& sections) { writeSections(sections); }, readFile);
    // A NODE that is no String is first a warning.
    EXPECT_NE(dir.read("aimsg.log").find("Node not specified for ambush  A"), std::string::npos);
}

TEST_F(ModuleSectionsTest, TheTablesAreTheSourceOfTheModuleSwitches) {
    readSections(
        "(obstacle O1 x \"TEST\" \"gate\" \"c1\" \"c2\")"
        "(people \"TEST\" (DAYONLY \"crowd\" 1) (DAYGW \"market\" 1))"
        "(ambush A1 POLICE \"TEST\" \"post\" \"c2\" EAST () ())");
    // The source offers the loaded tables by list and index, so the three sections above must
    // appear in it without a separate registration.
    ModuleSwitchSource& source = moduleTableSwitches();
    EXPECT_STREQ(source.moduleName(0), "TEST");
    // Module indexes outside the world's modules give a null name on either side of the range, so
    // the -1 of an unknown module can be passed in.
    EXPECT_EQ(source.moduleName(1), nullptr);
    EXPECT_EQ(source.moduleName(-1), nullptr);
    EXPECT_EQ(source.switchCount(SwitchList::Obstacles), 1u);
    // The conditional list is the people table, and its switches keep the order of the file.
    EXPECT_EQ(source.switchCount(SwitchList::Conditional), 2u);
    EXPECT_EQ(source.switchCount(SwitchList::Ambushes), 1u);
    EXPECT_EQ(source.switchAt(SwitchList::Obstacles, 0).switchName, "gate");
    EXPECT_EQ(source.switchAt(SwitchList::Conditional, 1).switchName, "market");
    EXPECT_EQ(source.switchAt(SwitchList::Ambushes, 0).switchName, "post");
}

}  // namespace
