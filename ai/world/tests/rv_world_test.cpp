// The road-file reader over files written by the test-side writer.
#include "ai/world/rv_world.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "testkit/chunk_writer.h"
#include "testkit/road_file_writer.h"
#include "testkit/temp_dir.h"

namespace rv_world_test {

using testkit::ChunkFileWriter;
using testkit::doublesBody;
using testkit::RoadFileWriter;

// Builds road files in memory chunk by chunk, lets RvWorld read them and checks the rooms, nodes,
// segments and damage report that come out. The bytes reach the reader in two ways: readBytes
// hands them straight to readWorldChunks, while the tests that work in a temporary folder save a
// file and call loadWorldFile, which adds the file name, the return code and the logs. The default
// room stands first in the list even when nothing was read, so a room from the file is looked for
// from index 1 on.
RvWorld readBytes(const std::vector<uint8_t>& bytes) {
    RvWorld w;
    w.readWorldChunks(bytes.data(), bytes.size());
    return w;
}

TEST(RvWorld, ReadsEveryTagOfAWrittenFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::RoadNodeSpec framed;
    framed.name = "node_store_0000";
    framed.position = {1, 2, 3};
    framed.withFrame = true;
    // The last three of the twelve numbers are a position as well. They differ from the 1, 2, 3
    // set above, so the check on n0.position can tell which chunk won.
    framed.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6};
    framed.flags = 3;
    testkit::RoadSegmentSpec poly;
    poly.attributes = 0x20 | 0x04;
    poly.value = 2.5;
    poly.segmentClass = 3;
    poly.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    poly.widths = {6.0, 7.5};
    poly.routeNames = {"north", "south"};
    RoadFileWriter file("ab");
    file.room("town").node(framed).node("plain", {7, 8, 9}).segment(poly);
    // Goes to the room opened last, so town ends with two segments, this one at index 1, and the
    // room opened after it has none.
    file.spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 2);
    file.room("empty");
    ASSERT_TRUE(file.save("ab.way"));

    RvWorld w;
    // Named the Windows way, in another case, as the data folder gives it.
    ASSERT_EQ(w.loadWorldFile(".\\AB.WAY"), 0);
    EXPECT_FALSE(w.damaged()) << w.damage();
    EXPECT_EQ(w.moduleName(), "ab");
    EXPECT_EQ(w.routeName(), "DEFAULT_ROUTE");
    ASSERT_EQ(w.rooms().size(), 3u);
    EXPECT_EQ(w.rooms()[0]->name, "$$$DefaultRoom");
    EXPECT_TRUE(w.rooms()[0]->nodes.empty());
    EXPECT_EQ(w.rooms()[2]->name, "empty");
    EXPECT_TRUE(w.rooms()[2]->nodes.empty());

    const WorldRoom& town = *w.rooms()[1];
    EXPECT_EQ(town.name, "town");
    ASSERT_EQ(town.nodes.size(), 2u);
    const WorldNode& n0 = *town.nodes[0];
    EXPECT_EQ(n0.name, "node_store_0000");
    EXPECT_EQ(n0.position, dvector3(4, 5, 6));  // the later ORTN decides
    EXPECT_TRUE(n0.hasFrame);
    EXPECT_EQ(n0.frame[1], 1.0);
    EXPECT_EQ(n0.flags, 3u);
    const WorldNode& n1 = *town.nodes[1];
    EXPECT_EQ(n1.position, dvector3(7, 8, 9));
    EXPECT_FALSE(n1.hasFrame);
    // A node without ORTN still gets a usable frame: elements 0 and 4, on the diagonal of its
    // rotation part, are 1 and not 0.
    EXPECT_EQ(n1.frame[0], 1.0);
    EXPECT_EQ(n1.frame[4], 1.0);

    ASSERT_EQ(town.segments.size(), 2u);
    const WorldSegment& s0 = *town.segments[0];
    EXPECT_EQ(s0.attributes, 0x24u | kSegmentKindB);
    EXPECT_EQ(s0.value, 2.5);
    EXPECT_EQ(s0.segmentClass, 3);
    ASSERT_EQ(s0.points.size(), 3u);
    EXPECT_EQ(s0.points[2], dvector3(10, 10, 0));
    EXPECT_EQ(s0.widths, (std::vector<double>{6.0, 7.5}));
    EXPECT_EQ(s0.routeNames, (std::vector<std::string>{"north", "south"}));
    const WorldSegment& s1 = *town.segments[1];
    EXPECT_EQ(s1.attributes, kSegmentKindA);
    EXPECT_EQ(s1.segmentClass, 2);
    EXPECT_EQ(s1.points.size(), 4u);
}

TEST(RvWorld, TreeRules) {
    // Bare GDAT: no module name. POSN after ORTN decides the position; a
    // node without FLAG has flags 0; two VDATs add up; counts <= 0 add none;
    // unknown tags are skipped everywhere; several ATTRs share one RSEG.
    ChunkFileWriter w;
    // Each begin leaves its chunk open until a matching end. GDAT and GROM stay open across all
    // the statements below and are closed by the last two calls of the final end().end().end(),
    // after RSEG.
    w.begin("GDAT").chunk("JUNK", {1, 2, 3});
    w.begin("GROM").textChunk("RNAM", "r").chunk("ZZZZ", {1});
    w.begin("RNOD")
        .textChunk("NNAM", "n")
        .chunk("QQQQ", {})
        .chunk("ORTN", doublesBody({1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6}));
    w.chunk("POSN", doublesBody({1, 2, 3})).end();
    w.begin("RSEG");
    // The body of ATTR is the attributes word, a double and the segment's class. Attributes
    // written as 0 come back as 2 in the check below, while the 5 of the second ATTR comes back
    // unchanged.
    w.begin("ATTR").u32(0).f64(1.0).i32(0).end();
    w.begin("VDAT").i32(2).f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).end();
    // Adds to the two points of the VDAT before it. The x values run 0, 1 and then 2, 3, 4, so
    // five points with points[4].x of 4 prove both that the lists are joined and that their order
    // is kept.
    w.begin("VDAT").i32(3).f64(2).f64(0).f64(0).f64(3).f64(0).f64(0).f64(4).f64(0).f64(0).end();
    w.begin("VDAT").i32(0).end();
    w.begin("VDAT").i32(-4).end();
    w.chunk("XXXX", {5, 5});
    // A further ATTR starts a new segment. The points read so far stay with the segment before it.
    w.begin("ATTR").u32(5).f64(1.0).i32(1).end();
    w.end().end().end();
    RvWorld r = readBytes(w.data());
    EXPECT_FALSE(r.damaged()) << r.damage();
    EXPECT_EQ(r.moduleName(), "");
    ASSERT_EQ(r.rooms().size(), 2u);
    const WorldRoom& room = *r.rooms()[1];
    ASSERT_EQ(room.nodes.size(), 1u);
    EXPECT_EQ(room.nodes[0]->position, dvector3(1, 2, 3));
    EXPECT_TRUE(room.nodes[0]->hasFrame);
    EXPECT_EQ(room.nodes[0]->flags, 0u);
    ASSERT_EQ(room.segments.size(), 2u);
    EXPECT_EQ(room.segments[0]->attributes, 2u);
    ASSERT_EQ(room.segments[0]->points.size(), 5u);
    EXPECT_EQ(room.segments[0]->points[4].x, 4.0);
    EXPECT_EQ(room.segments[1]->attributes, 5u);
}

TEST(RvWorld, OtherTopTagsAndEmptyFilesGiveOnlyTheDefaultRoom) {
    ChunkFileWriter other;
    // A room counts only inside GDAT. At the top of the file its tag is passed over, and the list
    // keeps just the default room.
    other.begin("GROM").textChunk("RNAM", "x").end();
    EXPECT_EQ(readBytes(other.data()).rooms().size(), 1u);
    EXPECT_EQ(readBytes({}).rooms().size(), 1u);
    RvWorld missing;
    // A file that can't be found gives -1, unlike a damaged or oversized one, which gives 0 in the
    // tests below. The world can still be used, with its default room.
    EXPECT_EQ(missing.loadWorldFile("/nonexistent/road.way"), -1);
    EXPECT_EQ(missing.rooms().size(), 1u);
}

TEST(RvWorld, DamagedFilesStopInsideTheirData) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Leaves GDAT and GROM open, so each case that uses it has to end with two more end() calls
    // than it has chunks of its own.
    auto room = [](ChunkFileWriter& w) { w.begin("GDAT").begin("GROM").textChunk("RNAM", "r"); };
    ChunkFileWriter bigCount;
    room(bigCount);
    bigCount.begin("RSEG").begin("ATTR").u32(1).f64(1).i32(0).end();
    // The count claims 1000000 points of 24 bytes each, but only one point follows. The count has
    // to be held against the length of the body before points are taken from it.
    bigCount.begin("VDAT").i32(1000000).f64(1).f64(2).f64(3).end().end().end().end();
    ChunkFileWriter longName;
    room(longName);
    longName.begin("RNOD").textChunk("NNAM", std::string(200, 'n')).end().end().end();
    ChunkFileWriter longRoute;
    room(longRoute);
    longRoute.begin("RSEG").begin("ATTR").u32(1).f64(1).i32(0).end();
    longRoute.textChunk("RTEN", std::string(1100, 'r')).end().end().end();
    ChunkFileWriter dataFirst;
    room(dataFirst);
    dataFirst.begin("RSEG").begin("VDAT").i32(1).f64(1).f64(2).f64(3).end().end().end().end();
    ChunkFileWriter shortPos;
    room(shortPos);
    shortPos.begin("RNOD").textChunk("NNAM", "n").chunk("POSN", {1, 2, 3}).end().end().end();
    ChunkFileWriter overrun;
    // GDAT's 12 bytes are right for an 8-byte GROM header and one word. Only the 4000 claimed by
    // GROM is wrong, so the reader must compare a child's length with what its parent has left.
    overrun.rawHeader("GDAT", 12).rawHeader("GROM", 4000).u32(0);
    std::vector<uint8_t> cut = RoadFileWriter("m").room("a").node("n", {1, 2, 3}).bytes();
    // The cut takes away the end of the node but leaves its name, which the checks after the loop
    // expect to find.
    cut.resize(cut.size() - 30);
    ChunkFileWriter oddWidths;
    room(oddWidths);
    oddWidths.begin("RSEG").begin("ATTR").u32(1).f64(1).i32(0).end();
    // Twelve bytes hold one double and four bytes over, so the body can't be divided into whole
    // widths.
    oddWidths.begin("WDTH").f64(1).u32(7).end().end().end().end();

    const Case cases[] = {
        {"point count larger than the body", bigCount.data()},
        {"node name longer than its field", longName.data()},
        {"route name longer than its field", longRoute.data()},
        {"segment data before ATTR", dataFirst.data()},
        {"POSN body too short", shortPos.data()},
        {"room running past its parent", overrun.data()},
        {"file cut short", cut},
        {"widths not whole values", oddWidths.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RvWorld w = readBytes(c.bytes);
        EXPECT_TRUE(w.damaged());
        // Damage doesn't throw away the room it lies in: the default room and the one that was
        // being read are both there.
        EXPECT_EQ(w.rooms().size(), 2u);
    }
    // The sound part of a cut file is kept.
    RvWorld w = readBytes(cut);
    EXPECT_EQ(w.moduleName(), "m");
    EXPECT_EQ(w.rooms()[1]->name, "a");
    ASSERT_EQ(w.rooms()[1]->nodes.size(), 1u);
    EXPECT_EQ(w.rooms()[1]->nodes[0]->name, "n");
    // Faulty fields are dropped, never half-read.
    EXPECT_TRUE(readBytes(bigCount.data()).rooms()[1]->segments[0]->points.empty());
    // A name that is too long is dropped whole. The node stays in its room with an empty name and
    // not with the first letters of the long one.
    EXPECT_EQ(readBytes(longName.data()).rooms()[1]->nodes[0]->name, "");
}

TEST(RvWorld, ShortPointListLeavesTheFollowingSegmentsRead) {
    ChunkFileWriter w;
    w.begin("GDAT").begin("GROM").textChunk("RNAM", "r");
    w.begin("RSEG").begin("ATTR").u32(1).f64(1).i32(0).end();
    // Two bytes are too few even for the point count. The chunk's own length is right, though, so
    // the reader can step over it and find the next ATTR where it should be.
    w.chunk("VDAT", {1, 0});
    w.begin("ATTR").u32(1).f64(2).i32(3).end();
    w.begin("VDAT").i32(1).f64(1).f64(2).f64(3).end().end().end().end();
    RvWorld r = readBytes(w.data());
    EXPECT_TRUE(r.damaged());
    const WorldRoom& room = *r.rooms()[1];
    ASSERT_EQ(room.segments.size(), 2u);
    EXPECT_TRUE(room.segments[0]->points.empty());
    EXPECT_EQ(room.segments[1]->segmentClass, 3);
    ASSERT_EQ(room.segments[1]->points.size(), 1u);
    EXPECT_EQ(room.segments[1]->points[0], dvector3(1, 2, 3));
}

// A file that ends inside a chunk's header says so with the bytes that
// were there; the rooms before it are read.
TEST(RvWorld, HeaderCutShortIsReportedAsAShortHeader) {
    ChunkFileWriter w;
    w.begin("GDAT").begin("GROM").textChunk("RNAM", "r").end().end();
    std::vector<uint8_t> bytes = w.data();
    for (const char c : {'G', 'R', 'O'}) bytes.push_back(static_cast<uint8_t>(c));
    // The top chunk's length takes the cut header in, as a writer killed
    // while it wrote the next room leaves it.
    bytes[4] = static_cast<uint8_t>(bytes[4] + 3);
    RvWorld r = readBytes(bytes);
    ASSERT_TRUE(r.damaged());
    EXPECT_EQ(r.damage(), "short chunk header of 3 of its 8 bytes (\"GRO\")");
    ASSERT_EQ(r.rooms().size(), 2u);
    EXPECT_EQ(r.rooms()[1]->name, "r");
}

TEST(RvWorld, DamagedFileIsReportedWithItsName) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ChunkFileWriter w;
    w.rawHeader("GDAT", 12).rawHeader("GROM", 4000).u32(0);
    ASSERT_TRUE(w.save("bad.way"));
    RvWorld r;
    // Damage found while reading isn't a failed load: the result is 0, and only the log and
    // damaged() tell of it.
    EXPECT_EQ(r.loadWorldFile("bad.way"), 0);
    const std::string log = dir.read("aimsg.log");
    EXPECT_NE(log.find("Damaged road file bad.way"), std::string::npos) << log;
    EXPECT_NE(log.find("[200 0]"), std::string::npos);
}

// A road file padded far past any road file (a sparse terabyte) is not
// taken into memory: the default room alone, and both logs say why.
TEST(RvWorld, AFileTooLargeForAnyRoadFileIsNotRead) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ChunkFileWriter w;
    w.begin("GDAT").begin("GROM").textChunk("RNAM", "r").end().end();
    ASSERT_TRUE(w.save("big.way"));
    // The content at the front is a sound file with a room "r", so the size alone can explain why
    // one room is found. 1 << 40 is the 1099511627776 bytes that the warning names.
    ASSERT_TRUE(platform::truncateFile(dir.file("big.way"), uint64_t(1) << 40));
    RvWorld r;
    EXPECT_EQ(r.loadWorldFile("big.way"), 0);
    EXPECT_EQ(r.rooms().size(), 1u);
    EXPECT_NE(dir.read("aimsg.log").find("Road file not read: its size is beyond any road file's big.way"),
              std::string::npos)
        << dir.read("aimsg.log");
    EXPECT_NE(
        dir.read("warn.log").find("File too large to read, left as it is: big.way (1099511627776 bytes"),
        std::string::npos)
        << dir.read("warn.log");
}

}  // namespace rv_world_test
