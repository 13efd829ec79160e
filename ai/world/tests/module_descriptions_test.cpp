// The module description files: their order, towns, parkings, services,
// their faults, the unload nodes, the sort and the town distances.
#include "ai/world/module_descriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/world/goods_tables.h"
#include "ai/world/module_sections.h"
#include "ai/world/rv_world.h"
#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/town_queries.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

using namespace testkit;

// A chain c0 - c1 - c2 - c3 - c4 of 100 m roads along x, and a node
// "lonely" off the roads, flagged isolated; goods GRAIN and FUEL;
// resources fuel and repair.
class ModuleDescriptionsTest : public DataFilesTest {
protected:
    void SetUp() override {
        DataFilesTest::SetUp();
        RoadNetworkBuilder net = RoadNetworkBuilder::chain(5, 100.0);
        net.node("lonely", {0, 500, 0}, kWorldNodeIsolated);
        load(net);
        MerchandiseSpec grain{"GRAIN", 1, 1, 100, 0.5, {}, {}, 0.5, 1, "Grain"};
        MerchandiseSpec fuel{"FUEL", 1, 1, 100, 0.5, {}, {}, 0.5, 2, "Fuel"};
        // The order of the entries gives the indexes the tests compare with: GRAIN is 0 and FUEL
        // is 1 among the goods, fuel is 0 and repair is 1 among the resources.
        writeData("merchandise.sch", {merchandiseEntry(grain), merchandiseEntry(fuel)});
        writeData("restable.sch",
                  {resourceEntry("fuel", {{"empty", 0}}), resourceEntry("repair", {{"none", 0}})});
        // Towns refer to goods by name and services to resources, and an unknown name is a fault,
        // so both tables must be filled before a module file is read.
        runs([] {
            loadMerchandise();
            loadResourceTable();
        });
    }
    // The world folder's "mod_test.sch" of the sections, read as a start
    // reads it.
    void readSections(const std::string& sections) {
        // The outer parentheses make the file one list whose elements are the sections.
        dir.write("ENV/mod_test.sch", "(" + sections + ")");
        runs(loadModuleDescriptions);
    }
    // Writes the file without reading it, because expectFaults does the reading and catches the
    // fault. Towns are emptied so that those of an earlier case do not pile up.
    void writeSections(const std::string& sections) {
        worldTables().towns.clear();
        dir.write("ENV/mod_test.sch", "(" + sections + ")");
    }
    static void readFile() { loadModuleDescriptions(); }
    NodeId c(int i) { return node(("c" + std::to_string(i)).c_str()); }
    // The checked at() throws on a missing town instead of reading past the end of the table.
    const AI_Town& town(size_t i) { return *worldTables().towns.at(i); }
};

TEST_F(ModuleDescriptionsTest, FilesAreReadInTheOrderOfTheirNamesWithoutCase) {
    TownSpec spec;
    // The files are written out of order, and a plain byte comparison would put MOD_b first, since
    // capitals come before small letters. The fourth name lacks the mod_ beginning and must not be
    // read.
    for (const char* name : {"MOD_b", "mod_A", "mod_c", "other"}) {
        spec.name = name;
        writeData(std::string("ENV/") + name + ".sch", {townSection(spec)});
    }
    runs(loadModuleDescriptions);
    ASSERT_EQ(worldTables().towns.size(), 3u);
    EXPECT_EQ(town(0).name(), std::string("mod_A"));
    EXPECT_EQ(town(1).name(), std::string("MOD_b"));
    EXPECT_EQ(town(2).name(), std::string("mod_c"));
}

TEST_F(ModuleDescriptionsTest, WorldsWithoutModuleFilesHaveNoTowns) {
    // A world folder without module files is no fault; the load simply adds nothing.
    runs(loadModuleDescriptions);
    EXPECT_TRUE(worldTables().towns.empty());
    EXPECT_TRUE(worldTables().parkings.empty());
}

TEST_F(ModuleDescriptionsTest, Towns) {
    readSections(
        "(town TOWN_A \"Town A\" 7 \"-\""
        "  ((node \"c0\") (node \"c1\" UNLOAD) (nodes \"c2\") (node \"\" fuel dummy) (node \"c3\" unload "
        "hidden x)"
        "   (node \"nowhere\") 5)"
        "  skipped ((grain 1 2) (FUEL))"
        "  (\"c4\" (\"c0\" 7 \"c1\") (\"c2\") (\"c3\") \"c1\"))"
        "(unknown section) 17"
        "(town TOWN_B B 2.9 3 () () () ())"
        "(town TOWN_C \"Town C\" 1 2 ((node \"lonely\")) () () ())");
    // The unknown section and the bare 17 between the towns are passed over without ending the
    // read.
    ASSERT_EQ(worldTables().towns.size(), 3u);
    const AI_Town& a = town(0);
    EXPECT_EQ(a.name(), std::string("TOWN_A"));
    EXPECT_EQ(a.text, "Town A");
    EXPECT_EQ(a.engineIndex.value, 7);
    // A String where the flags stand is a placeholder; the nodes still follow.
    EXPECT_EQ(a.flags, 0);
    // Seven elements give five nodes: the list headed "nodes" and the number 5 are skipped, while
    // the empty and the unknown name keep their places as records without a node.
    ASSERT_EQ(a.nodes.size(), 5u);
    EXPECT_EQ(a.nodes[0].node, c(0));
    EXPECT_EQ(a.nodes[0].flags, 0);
    EXPECT_EQ(a.nodes[1].flags, kTownNodeUnload);
    // An empty name keeps its flags and no node.
    EXPECT_TRUE(a.nodes[2].node.isNone());
    EXPECT_EQ(a.nodes[2].flags, kTownNodeFuel | kTownNodeDummy);
    EXPECT_EQ(a.nodes[3].node, c(3));
    // The flag words are compared without case, and the unknown word x adds nothing.
    EXPECT_EQ(a.nodes[3].flags, kTownNodeUnload | kTownNodeHidden);
    // A name no node has: a warning, and no node.
    EXPECT_TRUE(a.nodes[4].node.isNone());
    // Goods are matched without case too, and the numbers after a goods name do not affect this
    // list.
    EXPECT_EQ(a.merchandise, (std::vector<MerchandiseId>{MerchandiseId(0), MerchandiseId(1)}));
    // The last String is the label node; two lists of nodes, the third ignored.
    EXPECT_EQ(a.labelNode, c(1));
    EXPECT_EQ(a.nodeLists[0], (std::vector<NodeId>{c(0), c(1)}));
    EXPECT_EQ(a.nodeLists[1], (std::vector<NodeId>{c(2)}));

    // The text may be a symbol as well as a String.
    EXPECT_EQ(town(1).text, "B");
    // The fraction is cut off, not rounded: 2.9 becomes 2.
    EXPECT_EQ(town(1).engineIndex.value, 2);
    EXPECT_EQ(town(1).flags, 3);
    EXPECT_TRUE(town(1).labelNode.isNone());
    EXPECT_EQ(town(2).flags, 2);
    // An isolated node in a town is reported in the log, but the load goes on.
    EXPECT_NE(dir.read("aimsg.log").find("Isolated node used as a town node  lonely"), std::string::npos);

    // The unload node is the last town node with the unload flag.
    resolveUnloadNodesAndAmbushLinks();
    EXPECT_EQ(town(0).unloadNode, c(3));
    // The name node follows the unload node c3 here, although the town's label node is c1.
    EXPECT_EQ(town(0).nameNode(), c(3));
    EXPECT_TRUE(town(1).unloadNode.isNone());
}

TEST_F(ModuleDescriptionsTest, ParkingsAndServices) {
    readSections(
        "(parking P1 \"Parking\" 4 skipped ((s \"c1\") (s \"c2\" 32) (s \"c3\" 4 \"Yard\")) 2.5)"
        "(parking P2 \"Empty\" 3 skipped ())"
        "(service S1 \"Petrol\" 9 c4 ((fuel 1) (FUEL 2) 5 (repair 4)) (1001 x 1002))"
        "(service S2 \"Garage\" 8 \"c0\" ())");
    ASSERT_EQ(worldTables().parkings.size(), 2u);
    const AI_Parking& p = *worldTables().parkings[0];
    EXPECT_TRUE(compareNamesNoCase(p.name, "p1"));
    EXPECT_EQ(p.text, "Parking");
    EXPECT_EQ(p.value, 4);
    ASSERT_EQ(p.slots.size(), 3u);
    EXPECT_EQ(p.slots[0].node, c(1));
    // A slot without a number has flags 0.
    EXPECT_EQ(p.slots[0].flags, 0u);
    EXPECT_EQ(p.slots[1].flags, 32u);
    // The value 4 is the delivery point flag, and such a slot carries a location name after it.
    EXPECT_EQ(p.slots[2].flags, kSlotDeliveryPoint);
    EXPECT_EQ(p.slots[2].locationName, "Yard");
    EXPECT_EQ(p.level, 2.5);
    // The reference point equals the position of the first slot's node, not a mean of the three
    // slots.
    EXPECT_EQ(p.referencePoint, nodeAt(c(1)).position);
    // Without slots or level.
    EXPECT_EQ(worldTables().parkings[1]->referencePoint, dvector3(0, 0, 0));
    // A missing level becomes 4.0; the parking's own value is 3, so the level is not taken from
    // there.
    EXPECT_EQ(worldTables().parkings[1]->level, 4.0);

    ASSERT_EQ(worldTables().services.size(), 2u);
    const ServiceRecord& s = *worldTables().services[0];
    EXPECT_EQ(s.text, "Petrol");
    EXPECT_EQ(s.number, 9);
    // The node of a service may be written as a symbol, as here, or as a String, as in S2.
    EXPECT_EQ(s.node, c(4));
    EXPECT_EQ(s.position, nodeAt(c(4)).position);
    // The same resource twice: the words or-ed.
    EXPECT_EQ(s.resources[0].offer, 3);
    // Offers are indexed by the resource's place in restable.sch, not by its place in the section,
    // and the bare 5 in between is skipped.
    EXPECT_EQ(s.resources[1].offer, 4);
    EXPECT_EQ(s.resources[1].factor, 1.0);
    // The symbol x among the object numbers is left out; S2 has no such list at all, which is
    // allowed.
    EXPECT_EQ(s.objectNumbers, (std::vector<int32_t>{1001, 1002}));
    EXPECT_TRUE(worldTables().services[1]->objectNumbers.empty());
}

TEST_F(ModuleDescriptionsTest, FaultsNameTheFileTheSectionAndTheElement) {
    // After the section come the code, the severity, the message and the place. Code 2 is a value
    // of the wrong type; "NULL dereference" is a section that ended too early. An unknown node
    // stops the load for a parking slot or a service, though for a town it is only a warning. The
    // slot with flags 5 needs a location name because 5 contains the delivery bit 4 (4 + 1), and
    // an empty name counts as none.
    const FaultCase cases[] = {
        {"(town T \"t\" 1 0 () () ((STEEL)) ())", 89, 100, "Cannot find a merchandize class", "STEEL"},
        {"(town \"T\" \"t\" 1 0 () () () ())", 2, 1, "String to Identifier", "(town T), element NAME"},
        {"(town T \"t\" one 0 () () () ())", 2, 1, "Identifier to Number", "element INDEX"},
        {"(town T \"t\" 1 0 () ())", 0, 1, "NULL dereference", "element MERCHANDISE"},
        {"(town T \"t\" 1 0 ((node c1)) () () ())", 2, 1, "Identifier to String", "node 0, element NAME"},
        {"(parking P \"p\" 1 x ((s \"c9\")))", 90, 1, "Can not find node named", "c9"},
        {"(parking P \"p\" 1 x ((s c1)))", 2, 1, "Identifier to String", "slot 0, element NODE"},
        {"(parking P \"p\" 1 x ((s \"c1\" 5)))", 0, 1, "Location name not provided", "c1"},
        {"(parking P \"p\" 1 x ((s \"c1\" 4 \"\")))", 0, 1, "Location name not provided", "c1"},
        {"(parking P \"p\" 1 x)", 0, 1, "NULL dereference", "element SLOTS"},
        {"(service S \"s\" 1 \"c9\" ())", 0, 100, "Node not found", "c9"},
        {"(service S \"s\" 1 \"c1\" ((oil 1)))", 356, 1, "Resource not found", "oil"},
        {"(service S \"s\" 1 \"c1\" ((\"fuel\" 1)))", 2, 1, "String to Identifier", "element RESOURCE"},
        {"(service S \"s\" 1 \"c1\" ((fuel)))", 0, 1, "NULL dereference", "element WORD"},
        {"(service S \"s\" 1 17 ())", 2, 1, "Number to String", "element NODE"},
    };
    expectFaults(
        cases, [&](const std::string& sections) { writeSections(sections); }, readFile);
    // A file that cannot be opened.
    dir.write("ENV/mod_test.sch", "()");
    // The path is given directly, because the folder load takes up just the files it finds and
    // would not ask for a missing one.
    const DataFault fault = faultOf([] { loadModuleDescription("ENV/mod_none.sch"); });
    EXPECT_EQ(fault.code, 23);
    EXPECT_EQ(fault.message, "Cannot open");
}

TEST_F(ModuleDescriptionsTest, TheSortKeepsTheFileOrderOfEqualKeys) {
    // Within each kind the entries stand out of order and two of them share a number, so the sort
    // has to move records and still leave the equal ones as they were.
    readSections(
        "(town T3 \"\" 3 0 () () () ()) (town T1 \"\" 1 0 () () () ()) (town T2a \"\" 2 0 () () () ())"
        "(town T2b \"\" 2 0 () () () ())"
        "(parking P2 \"\" 2 x ()) (parking P1a \"\" 1 x ()) (parking P1b \"\" 1 x ())"
        "(service S5 \"\" 5 \"c0\" ()) (service S4 \"\" 4 \"c0\" ()) (service S4b \"\" 4 \"c1\" ())");
    sortModuleTables();
    std::vector<std::string> towns, parkings, services;
    for (const auto& t : worldTables().towns) towns.push_back(t->name());
    for (const auto& p : worldTables().parkings) parkings.push_back(schemeTextOf(p->name));
    for (const auto& s : worldTables().services) services.push_back(schemeTextOf(s->key));
    // The engine indexes 3, 1, 2, 2 become 1, 2, 2, 3 with T2a still ahead of T2b. Were the two
    // swapped, a lookup of index 2 would find another town.
    EXPECT_EQ(towns, (std::vector<std::string>{"T1", "T2a", "T2b", "T3"}));
    EXPECT_EQ(parkings, (std::vector<std::string>{"P1a", "P1b", "P2"}));
    EXPECT_EQ(services, (std::vector<std::string>{"S4", "S4b", "S5"}));
    // Two towns with one engine index: the first is found.
    EXPECT_EQ(findTown(QvIndex(2)), TownId(1));
}

TEST_F(ModuleDescriptionsTest, EveryTownKnowsItsRouteDistanceToEveryTown) {
    // Coordinate nodes c4 (the unload node), c1 and c2 (the first town
    // nodes with a node); a fourth town has no node at all.
    readSections(
        "(town A \"\" 1 0 ((node \"c0\") (node \"c4\" unload)) () () ())"
        "(town B \"\" 2 0 ((node \"\") (node \"c1\")) () () ())"
        "(town C \"\" 3 0 ((node \"c2\")) () () ())"
        "(town D \"\" 4 0 ((node \"\")) () () ())");
    // The unload nodes come first, since town A is measured from c4 only once its unload node is
    // known. The sort comes before the distances because they are stored by town position, and a
    // later sort would leave them pointing at other towns.
    resolveUnloadNodesAndAmbushLinks();
    sortModuleTables();
    // The counter starts again from 0, so that steps from earlier loading are not counted with
    // those of the distances.
    link.loadingSteps = 0;
    runs(buildTownDistances);
    // The towns stand at x = 400, 100 and 200, so A to B is 300, A to C is 200 and B to C is 100.
    // Town D has no node, and its 0 means not measured rather than near.
    const std::vector<std::vector<double>> expected = {
        {0, 300, 200, 0}, {300, 0, 100, 0}, {200, 100, 0, 0}, {0, 0, 0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // The size is asserted first, because the loop below indexes the row without a check.
        ASSERT_EQ(town(i).distances.size(), expected[i].size()) << town(i).name();
        for (size_t j = 0; j < expected[i].size(); ++j)
            EXPECT_NEAR(town(i).distances[j], expected[i][j], 1e-6) << town(i).name() << " to " << j;
    }
    // One step of the loading screen for every pair measured.
    EXPECT_EQ(link.loadingSteps, 6);
}

}  // namespace
