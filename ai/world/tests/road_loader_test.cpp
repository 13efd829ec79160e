// Building the road network from road files: file order, junctions, nodes
// found, generated and duplicated, roads walked and turned, point cleaning,
// lengths, boxes, room lists and the fingerprint.
#include "ai/world/road_loader.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/road_world_fixture.h"
#include "testkit/road_fingerprint.h"
#include "testkit/sim_run_world.h"

namespace {

using testkit::RoadFileWriter;
using testkit::RoadNetworkBuilder;

// A file that cannot be read gives an empty vector, so a missing file shows up as a failed
// comparison and not as an access to an empty optional.
std::vector<uint8_t> readBytes(const std::string& path) {
    return platform::readFile(path).value_or(std::vector<uint8_t>());
}

// "start>end/curves" for every road in table order.
std::vector<std::string> roadShapes() {
    std::vector<std::string> shapes;
    // Order and direction are both part of the result, so a road that is turned round or stored at
    // another index fails the comparison.
    for (const auto& r : roadNetwork().roads)
        shapes.push_back(r->startNode->name() + ">" + r->endNode->name() + "/" +
                         std::to_string(r->curveCount()));
    return shapes;
}

std::vector<std::string> nodeNames() {
    std::vector<std::string> names;
    for (const auto& n : roadNetwork().nodes) names.push_back(n->name());
    return names;
}

struct FileCase {
    const char* what;
    // Writes the files into "ENV".
    std::function<void()> write;
    // Expected names in table order: named nodes as they are read, then the generated ones.
    std::vector<std::string> nodes;
    std::vector<std::string> roads;
    // Road lengths in table order, from the points as written.
    std::vector<double> lengths;
};

class RoadLoaderTest : public RoadWorldTest {};

TEST_F(RoadLoaderTest, EdgeCasesOfTheRoadFiles) {
    const FileCase cases[] = {
        {"files are read in the order _x, A, b",
         [] {
             RoadFileWriter("X").room("r").node("x", {0, 0, 0}).save("ENV/_x.way");
             // In plain byte order A (0x41) would come before the underscore (0x5F). Compared in
             // lower case, a is 0x61 and so follows it, which gives the order expected here.
             RoadFileWriter("A")
                 .room("r")
                 .node("a", {100, 0, 0})
                 .polyline({{0, 0, 0}, {100, 0, 0}})
                 .save("ENV/A.way");
             // The files are joined by position alone: this curve starts where node a of the
             // previous file lies, just as that file's curve starts at x.
             RoadFileWriter("B")
                 .room("r")
                 .node("b", {200, 0, 0})
                 .polyline({{100, 0, 0}, {200, 0, 0}})
                 .save("ENV/b.way");
         },
         {"x", "a", "b"},
         // Depth first from x: the road found deeper comes first.
         {"a>b/1", "x>a/1"},
         {100.0, 100.0}},
        {"two curves meeting without a node make one road",
         [] {
             // Only two curves end at (100, 0, 0) and no node lies there, so the road simply goes
             // on through it. The length adds up the pieces: about 67.08, then 50, then 100.
             RoadFileWriter("M")
                 .room("r")
                 .node("a", {0, 0, 0})
                 .node("b", {200, 0, 0})
                 .polyline({{0, 0, 0}, {60, 30, 0}, {100, 0, 0}})
                 .polyline({{100, 0, 0}, {200, 0, 0}})
                 .save("ENV/m.way");
         },
         {"a", "b"},
         {"a>b/2"},
         {std::sqrt(60.0 * 60 + 30 * 30) + 50.0 + 100.0}},
        {"a curve drawn the other way is turned to run along its road",
         [] {
             // The second curve is drawn from b back to the joint. The road runs from a, so this
             // curve has to be reversed for the chain of points checked below to hold; its length
             // stays the same.
             RoadFileWriter("M")
                 .room("r")
                 .node("a", {0, 0, 0})
                 .node("b", {200, 0, 0})
                 .polyline({{0, 0, 0}, {100, 0, 0}})
                 .polyline({{200, 0, 0}, {150, 10, 0}, {100, 0, 0}})
                 .save("ENV/m.way");
         },
         {"a", "b"},
         {"a>b/2"},
         {100.0 + 2 * std::sqrt(50.0 * 50 + 10 * 10)}},
        {"three curves meeting without a node get a generated one",
         [] {
             // The walk starts at a and goes through the generated node, so the roads to b and c
             // are finished, and stored, before the road that led there. Those two curves are
             // drawn towards the junction and get turned.
             RoadFileWriter("M")
                 .room("r")
                 .node("a", {-100, 0, 0})
                 .node("b", {100, 0, 0})
                 .node("c", {0, 100, 0})
                 .polyline({{-100, 0, 0}, {0, 0, 0}})
                 .polyline({{100, 0, 0}, {0, 0, 0}})
                 .polyline({{0, 100, 0}, {0, 0, 0}})
                 .save("ENV/m.way");
         },
         {"a", "b", "c", "$$$_anode_0"},
         {"$$$_anode_0>b/1", "$$$_anode_0>c/1", "a>$$$_anode_0/1"},
         {100.0, 100.0, 100.0}},
        {"a named node near a curve end is used; an isolated one is not",
         [] {
             // b lies 0.05 from the curve's end and is still taken as its node, while the road's
             // length stays 100, as drawn. iso lies exactly where three curves meet, yet the roads
             // end at a generated node there; iso itself stays in the node table.
             RoadFileWriter("M")
                 .room("r")
                 .node("a", {0, 0, 0})
                 .node("b", {100.05, 0, 0})
                 .node("iso", {0, 100, 0}, 1)
                 .node("c", {50, 150, 0})
                 .node("d", {-50, 150, 0})
                 .polyline({{0, 0, 0}, {100, 0, 0}})
                 .polyline({{0, 0, 0}, {0, 100, 0}})
                 .polyline({{0, 100, 0}, {50, 150, 0}})
                 .polyline({{0, 100, 0}, {-50, 150, 0}})
                 .save("ENV/m.way");
         },
         {"a", "b", "iso", "c", "d", "$$$_anode_0"},
         {"a>b/1", "$$$_anode_0>c/1", "$$$_anode_0>d/1", "a>$$$_anode_0/1"},
         {100.0, std::sqrt(5000.0), std::sqrt(5000.0), 100.0}},
        {"a repeated point is dropped",
         [] {
             // One point is repeated exactly and one differs by only 1e-11, so points are compared
             // with a tolerance. Of the five, three remain.
             RoadFileWriter("M")
                 .room("r")
                 .node("a", {0, 0, 0})
                 .node("b", {100, 0, 0})
                 .polyline({{0, 0, 0}, {50, 0, 0}, {50, 0, 0}, {50, 0, 1e-11}, {100, 0, 0}})
                 .save("ENV/m.way");
         },
         {"a", "b"},
         {"a>b/1"},
         {100.0}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The loader reads every road file in the folder, so those of the previous case must go
        // first. findFiles gives bare names, hence the folder in front.
        for (const auto& f : platform::findFiles("ENV/*.way")) platform::removeFile("ENV/" + f.name);
        c.write();
        loadWorld();
        EXPECT_EQ(nodeNames(), c.nodes);
        EXPECT_EQ(roadShapes(), c.roads);
        double cumulative = 0.0;
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(roadNetwork().roads.size(), c.lengths.size());
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const AI_Road& r = *roadNetwork().roads[i];
            EXPECT_NEAR(r.length, c.lengths[i], 1e-9);
            // cumulativeLength includes the road itself: it is the running total in table order up
            // to the road's end.
            cumulative += c.lengths[i];
            EXPECT_NEAR(r.cumulativeLength, cumulative, 1e-9);
            EXPECT_EQ(r.name(), "$$$_road_" + std::to_string(i));
            EXPECT_EQ(r.index, RoadId(static_cast<int>(i)));
            // Every curve runs from the road's start node towards its end
            // node, and knows its road and place.
            dvector3 at = r.startNode->position;
            for (int k = 0; k < r.curveCount(); ++k) {
                const RoadCurve& curve = r.curve(k);
                // The tolerance of 0.1 leaves room for nodes that lie slightly off the curve's
                // end, such as the one 0.05 away in the cases above.
                EXPECT_LT(distance(curve.point(0.0, 0), at), 0.1);
                // The end of this curve is where the next one must start. A curve left unturned
                // would break the chain here.
                at = curve.point(1.0, curve.segmentCount() - 1);
                EXPECT_EQ(curve.roadIndex, static_cast<int>(i));
                EXPECT_EQ(curve.placeInRoad, k);
                EXPECT_TRUE(curve.flags & kCurveTaken);
            }
            EXPECT_LT(distance(at, r.endNode->position), 0.1);
            // A road is entered at both of its nodes: in roadsFrom where it starts and in roadsTo
            // where it ends. The entries are pointers to the same record that the road table owns.
            EXPECT_NE(std::find(r.startNode->roadsFrom.begin(), r.startNode->roadsFrom.end(), &r),
                      r.startNode->roadsFrom.end());
            EXPECT_NE(std::find(r.endNode->roadsTo.begin(), r.endNode->roadsTo.end(), &r),
                      r.endNode->roadsTo.end());
        }
    }
    // The last case: the repetition is gone from the polyline.
    EXPECT_EQ(road(0).curve(0).segmentCount(), 2);
}

TEST_F(RoadLoaderTest, FingerprintChainsTheFilesInReadingOrder) {
    // b.way is written first but read second, so the order of writing cannot be what decides the
    // fingerprint.
    RoadNetworkBuilder::chain(3, 50.0, "a").save("ENV/b.way");
    RoadNetworkBuilder::chain(2, 50.0, "x").save("ENV/A.way");
    loadWorld();
    const RoadFilesFingerprint& f = roadFilesFingerprint();
    const auto a = readBytes("ENV/A.way"), b = readBytes("ENV/b.way");
    EXPECT_EQ(f.crc, testkit::roadFilesFingerprint({a, b}));
    // Swapping the files changes the value, so two folders with the same contents under swapped
    // names are told apart.
    EXPECT_NE(f.crc, testkit::roadFilesFingerprint({b, a}));
    EXPECT_EQ(f.bytes, a.size() + b.size());
    // Read again without building: the same fingerprint; a file changed on
    // disk changes it.
    const RoadFilesFingerprint folder = roadFolderFingerprint(aiDataFolder());
    EXPECT_EQ(folder.crc, f.crc);
    EXPECT_EQ(folder.bytes, f.bytes);
    // f is a reference to the fingerprint of the loaded network. The comparison therefore also
    // relies on roadFolderFingerprint leaving that one alone while it reads the changed folder.
    RoadNetworkBuilder::chain(4, 50.0, "x").save("ENV/A.way");
    EXPECT_NE(roadFolderFingerprint(aiDataFolder()).crc, f.crc);
}

TEST_F(RoadLoaderTest, DuplicateNodeKeepsOneRecordWithTheLaterPlace) {
    RoadFileWriter("M")
        .room("first")
        .node("n", {0, 0, 0}, 2)
        .node("m", {100, 0, 0})
        .polyline({{0, 0, 0}, {100, 0, 0}})
        .save("ENV/d1.way");
    testkit::RoadNodeSpec again;
    again.name = "n";
    // The place moves by 0.05 only, near enough for the curve that ends at the old position to
    // find the node still. The frame's last three numbers repeat the new position.
    again.position = {0, 0.05, 0};
    again.flags = 1;  // not applied to a duplicate
    again.withFrame = true;
    again.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0.05, 0};
    RoadFileWriter("M").room("second").node(again).save("ENV/d2.way");
    loadWorld();
    // The node keeps the slot of its first appearance, so n still comes before m although its last
    // record was read later.
    EXPECT_EQ(nodeNames(), (std::vector<std::string>{"n", "m"}));
    const AI_Node& n = nodeAt(node("n"));
    EXPECT_EQ(n.position, dvector3(0, 0.05, 0));
    EXPECT_EQ(n.room->name(), "second");
    // The destination flag comes from the first record and survives. The duplicate adds only the
    // flag that goes with its frame.
    EXPECT_EQ(n.flags, kNodeDestination | kNodeHasFrame);
    EXPECT_EQ(n.frame[1], 1.0);
    EXPECT_NE(dir.read("aimsg.log").find("Duplicate node found n"), std::string::npos);
    EXPECT_EQ(roadShapes(), (std::vector<std::string>{"n>m/1"}));
}

TEST_F(RoadLoaderTest, CurvesCarryTheirFileAttributes) {
    RoadNetworkBuilder net("MOD");
    net.room("r");
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {100, 0, 0});
    // Bits 2 and 3 together: closed along only; bit 6 closes both ways.
    net.road(a, b).lastRoad(3, 0x04 | 0x08 | 0x10 | 0x20 | 0x40);
    load(net);
    const RoadCurve& c = road(0).curve(0);
    // The whole flag word is compared, so a flag too many fails as surely as a missing one.
    EXPECT_EQ(c.flags, kCurveTaken | kCurveClosedAlong | kCurveNoDrivenMark | kCurveSkippedBySearch |
                           kCurveClosedBothWays | kCurveClosedBothWaysMark);
    EXPECT_EQ(c.curveClass, 3);
    EXPECT_EQ(c.widths, (std::vector<double>{4.0, 4.0}));
    EXPECT_EQ(c.room->name(), "r");
    EXPECT_EQ(c.module->name(), "MOD");
    // The module sums up the lengths of its roads, here the single one of 100 m.
    EXPECT_NEAR(c.module->roadLength, 100.0, 1e-12);
}

TEST_F(RoadLoaderTest, BoxesSampleTheCurvesAfterTheirStart) {
    RoadFileWriter("M")
        .room("r")
        .node("a", {0, 0, 0})
        .node("b", {30, 0, 0})
        .polyline({{0, 0, 0}, {10, -5, 2}, {30, 0, 0}})
        .save("ENV/m.way");
    loadWorld();
    // A polyline's box holds its points from the second on.
    EXPECT_EQ(road(0).box.min, dvector3(10, -5, 0));
    // The start (0, 0, 0) is left out, so the smallest x is 10, from the middle point. The zeros
    // in y and z come from the end point, not from the start.
    EXPECT_EQ(road(0).box.max, dvector3(30, 0, 2));

    // Saving under the same name replaces the polyline, so the second load sees the spline alone.
    RoadFileWriter("M")
        .room("r")
        .node("a", {0, 0, 0})
        .node("b", {30, 0, 0})
        .spline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}})
        .save("ENV/m.way");
    loadWorld();
    // A spline's box: its points at 0.05001, 0.10002, ... and at 1.
    EXPECT_NEAR(road(0).box.min.x, 30 * 0.05001, 1e-9);
    // With x = 30t the first sample lies at 1.5003. The last step is cut off at t = 1, so the far
    // end is reached exactly.
    EXPECT_NEAR(road(0).box.max.x, 30.0, 1e-9);
}

TEST_F(RoadLoaderTest, RoomsListTheirCurvesAndTheRoadsAroundThem) {
    RoadNetworkBuilder net("M");
    net.room("west");
    const int w = net.node("w", {0, 0, 0});
    const int m = net.node("m", {100, 0, 0});
    net.road(w, m);
    // A room applies to what is added after it. The road from m to e therefore belongs to east,
    // although its node m was made in west.
    net.room("east");
    const int e = net.node("e", {200, 0, 0});
    const int far = net.node("far", {300, 0, 0});
    net.road(m, e).road(e, far);
    load(net);
    const AI_Room& west = findOrCreateRoom("west");
    const AI_Room& east = findOrCreateRoom("east");
    ASSERT_EQ(west.curves.size(), 1u);
    EXPECT_EQ(east.curves.size(), 2u);
    // West holds its own road and the one meeting it at m; east all three.
    const RoadId wm = findRoadConnecting(node("w"), node("m"));
    const RoadId me = findRoadConnecting(node("m"), node("e"));
    ASSERT_EQ(west.roads.size(), 2u);
    // Roads are numbered as the walk finishes them, so which of the two has the lower index is not
    // laid down here and either order passes.
    EXPECT_TRUE((west.roads[0]->index == wm && west.roads[1]->index == me) ||
                (west.roads[0]->index == me && west.roads[1]->index == wm));
    // Two of these are east's own; the third is west's road, which meets them at m.
    EXPECT_EQ(east.roads.size(), 3u);
    EXPECT_TRUE(std::is_sorted(east.roads.begin(), east.roads.end(),
                               [](const AI_Road* a, const AI_Road* b) { return a->index < b->index; }));
    // The default room of the file holds nothing.
    EXPECT_TRUE(findOrCreateRoom("$$$DefaultRoom").curves.empty());
}

TEST_F(RoadLoaderTest, ALongChainIsWalkedWithoutDeepRecursion) {
    // Every junction of a chain is entered one inside the other; on a
    // thread with a small stack a walk that recursed per junction would
    // run out of it.
    ASSERT_TRUE(RoadNetworkBuilder::chain(5000, 5.0).save("ENV/chain.way"));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared among 5000 nested junctions would leave about 52 bytes for each, too little
    // for a call frame that does any real work.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t loader;
    // A lambda without captures converts to the plain function pointer that pthread_create needs,
    // so the fixture travels through the void pointer.
    auto run = [](void* self) -> void* {
        static_cast<RoadLoaderTest*>(self)->loadWorld();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&loader, &attributes, run, this), 0);
    // The network may be read only after the join: until then the other thread may still be
    // building it, and nothing here locks it.
    pthread_join(loader, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(roadNetwork().roads.size(), 4999u);
    // Post-order: the far end's road first.
    EXPECT_EQ(road(0).startNode->name(), "c4998");
    EXPECT_EQ(road(4998).startNode->name(), "c0");
    // The road at c0 is finished last, so its running total covers all 4999 roads, 24995 in all.
    EXPECT_NEAR(road(4998).cumulativeLength, 4999 * 5.0, 1e-6);
}

TEST_F(RoadLoaderTest, TheSampleAndAGeneratedWorldLoad) {
    ASSERT_TRUE(testkit::writeSimRunWorld("."));
    loadWorld();
    EXPECT_EQ(roadNetwork().nodes.size(), 49u);
    EXPECT_EQ(roadNetwork().roads.size(), 49u);
    EXPECT_EQ(roadNetwork().rooms.size(), 3u);
    EXPECT_EQ(roadNetwork().modules.size(), 1u);
    EXPECT_EQ(roadFilesFingerprint().crc, testkit::roadFilesFingerprint({readBytes("ENV/sim.way")}));

    // Without this the next load would read both files and mix the two worlds.
    platform::removeFile("ENV/sim.way");
    // A grid of 50 by 40 gives the 2000 nodes. The generator must give the same network for the
    // same arguments, as the road count and fingerprint below are fixed numbers.
    const RoadNetworkBuilder big = RoadNetworkBuilder::randomPlanar(50, 40, 100.0, 17);
    load(big, "big.way");
    EXPECT_EQ(roadNetwork().nodes.size(), 2000u);
    EXPECT_EQ(roadNetwork().roads.size(), big.roads().size());
    EXPECT_EQ(roadNetwork().roads.size(), 3363u);
    // This pins the exact bytes of the file, so a change to the generator or to the way files are
    // written shows up here even if the counts stay the same.
    EXPECT_EQ(roadFilesFingerprint().crc, 0x04734016u);
    EXPECT_NEAR(roadNetwork().roads.back()->cumulativeLength, big.totalLength(), 1e-6);
}

using RoadLoaderDeathTest = RoadLoaderTest;

TEST_F(RoadLoaderDeathTest, BrokenSegmentsEndTheProgram) {
    RoadFileWriter("M").room("far").polyline({{0, 0, 0}, {20000, 0, 0}}).save("ENV/m.way");
    // The loader runs and exits in a child process. Its log is a file on disk, so the parent can
    // still read the message afterwards.
    EXPECT_EXIT(loadWorld(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Erroneous Bline segment data found  far 0 [0 0 0]  [20000 0 0]"),
              std::string::npos);

    // A spline needs four control points.
    testkit::RoadSegmentSpec three;
    // With this attribute the segment is read as a spline. Three points would be enough for a
    // polyline, but they are one short of a cubic.
    three.attributes = 1;
    three.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    RoadFileWriter("M").room("short").segment(three).save("ENV/m.way");
    EXPECT_EXIT(loadWorld(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("[1 563]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Empty or single-point road segment found short"),
              std::string::npos);

    // A polyline whose points are all one point.
    RoadFileWriter("M").room("dot").polyline({{5, 5, 5}, {5, 5, 5}}).save("ENV/m.way");
    // Dropping the repeated point leaves a single one, and that makes no segment. The check
    // therefore has to look at the points after cleaning, not at the two in the file.
    EXPECT_EXIT(loadWorld(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Empty or single-point road segment found (1) dot"),
              std::string::npos);
}

}  // namespace
