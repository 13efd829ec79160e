// The replication table file as a golden input: every kind of line and
// what it gives, on a station that sends one space and mirrors the rest.
#include "net/replica_table_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/name_table.h"
#include "net/net_hooks.h"
#include "net/replica_table.h"
#include "net/tests/net_test_support.h"
#include "render/group_nodes.h"
#include "testkit/net_table_writer.h"
#include "testkit/temp_dir.h"

namespace {

// The golden file: one line per case, each with what it must give.
std::string golden() {
    return std::string("12 SPACE boom SEND\n")  // send list: space 12
           + "13 SPACE viewer_space\n"          // table, and the camera takes it unchanged
           + "14 switch lamp\n"                 // kind word in the wrong case: skipped
           + "15 SWITCH lamp\n"                 // table: switch 15
           + "16 SWITCH lamp SENDX\n"           // another fourth token: skipped
           + "17 SPACE\n"                       // two tokens: skipped
           + "-5 SPACE boom\n"                  // negative id: refused with a warning
           + "abc SWITCH lamp\n"                // not a number: id 0
           + "18 SPACE nowhere\n"               // unknown name: an entry without a target
           // 59 characters end the piece before the name; the name alone is
           // the next piece, with too few tokens.
           + "19 SPACE" + std::string(51, ' ') + "boom\n" +
           "20\tSPACE\tboom\r\n"  // tabs and a carriage return
           + "\n   \n";
}

struct Expected {
    int id;
    int kind;
    const char* node;  // null: no target
};

class TableFileTest : public ::testing::Test {
protected:
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    void SetUp() override {
        NameTable::clear();
        NameTable::define("boom", &boom);
        NameTable::define("lamp", &lamp);
        NameTable::define("viewer_space", &viewer);
    }
    void TearDown() override { NameTable::clear(); }
    const char* nameOf(void* target) const {
        if (target == &boom) return "boom";
        if (target == &lamp) return "lamp";
        if (target == &viewer) return "viewer_space";
        return nullptr;
    }
    std::vector<Expected> listed(ReplicaEntry* first) const {
        std::vector<Expected> out;
        for (ReplicaEntry* e = first; e; e = e->nextEntry())
            out.push_back({e->id, e->kind, nameOf(e->target)});
        return out;
    }

    qvSpace boom{"boom"};
    qvCaseNode lamp{"lamp"};
    qvSpace viewer{"viewer_space"};
    testkit::TempDir dir;
};

void expectSame(const std::vector<Expected>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_STREQ(got[i].node, want[i].node) << i;
    }
}

TEST_F(TableFileTest, GoldenFile) {
    ReplicaTable table;
    ReplicaEntry sendList;
    const std::string path = dir.write("net.cfg", golden());
    TableFileEntries made;
    TableFileResult r = readReplicaTableFile(path.c_str(), table, sendList, &viewer, made);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.viewerSpaceReplicated);
    expectSame(listed(sendList.nextEntry()), {{12, ReplicaEntry::kSpace, "boom"}});

    std::vector<Expected> inTable;
    for (int id : {0, 13, 15, 18, 19, 20}) {
        ReplicaEntry* e = table.find(id);
        if (e) inTable.push_back({e->id, e->kind, nameOf(e->target)});
    }
    expectSame(inTable, {{0, ReplicaEntry::kSwitch, "lamp"},
                         {13, ReplicaEntry::kSpace, "viewer_space"},
                         {15, ReplicaEntry::kSwitch, "lamp"},
                         {18, ReplicaEntry::kSpace, nullptr},
                         {20, ReplicaEntry::kSpace, "boom"}});
    for (int id : {14, 16, 17, 5}) EXPECT_EQ(table.find(id), nullptr) << id;
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(TableFileTest, EachStationMarksWhatItDrives) {
    // The same line with and without SEND on two stations.
    testkit::NetTableWriter host, guest;
    host.line(12, "SPACE", "boom", true);
    guest.line(12, "SPACE", "boom", false);
    ReplicaTable hostTable, guestTable;
    ReplicaEntry hostSends, guestSends;
    TableFileEntries hostMade, guestMade;
    readReplicaTableFile(dir.write("host.cfg", host.text()).c_str(), hostTable, hostSends, &viewer, hostMade);
    TableFileResult r = readReplicaTableFile(dir.write("guest.cfg", guest.text()).c_str(), guestTable,
                                             guestSends, &viewer, guestMade);
    expectSame(listed(hostSends.nextEntry()), {{12, ReplicaEntry::kSpace, "boom"}});
    EXPECT_EQ(hostTable.find(12), nullptr);
    EXPECT_EQ(guestSends.nextEntry(), nullptr);
    ASSERT_NE(guestTable.find(12), nullptr);
    EXPECT_EQ(guestTable.findTarget(12), &boom);
    EXPECT_FALSE(r.viewerSpaceReplicated);

    // A file that does not open is skipped without a word.
    r = readReplicaTableFile(dir.file("missing.cfg").c_str(), guestTable, guestSends, &viewer, guestMade);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(warnings.empty());
}

// Each line makes a new entry, linked first: of two lines with one id the
// later is the one found and applied.
TEST_F(TableFileTest, ALaterLineWithTheSameIdIsFoundFirst) {
    testkit::NetTableWriter file;
    file.line(25, "SWITCH", "lamp", false);
    file.line(25, "SPACE", "boom", false);
    file.line(26, "SPACE", "boom", true);
    file.line(26, "SPACE", "viewer_space", true);
    ReplicaTable table;
    ReplicaEntry sends;
    TableFileEntries made;
    readReplicaTableFile(dir.write("twice.cfg", file.text()).c_str(), table, sends, &viewer, made);
    ReplicaEntry* newest = table.find(25);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->kind, ReplicaEntry::kSpace);
    EXPECT_EQ(newest->target, &boom);
    // The older entry stays behind it, and a value of its kind is dropped.
    const int lampCase = 0;
    EXPECT_EQ(table.apply(25, 3, &lampCase, sizeof lampCase), 0);
    expectSame(listed(sends.nextEntry()),
               {{26, ReplicaEntry::kSpace, "viewer_space"}, {26, ReplicaEntry::kSpace, "boom"}});
    EXPECT_EQ(made.size(), 4u);
}

// Read again after a module load, the file takes back what its last reading
// made before it makes its entries again: the new nodes get entries, and no
// entry is made twice (a second send would double the record). Entries the
// file did not make stay.
TEST_F(TableFileTest, ReadingAgainReplacesWhatTheLastReadingMade) {
    testkit::NetTableWriter file;
    file.line(31, "SPACE", "late_space", false);
    file.line(32, "SPACE", "late_space", true);
    const std::string path = dir.write("late.cfg", file.text());
    ReplicaTable table;
    ReplicaEntry sends;
    int value = 0;
    table.add(31 + ReplicaTable::kBucketCount, ReplicaEntry::kInt, &value);  // same bucket, not the file's
    sends.linkNew(40, ReplicaEntry::kSpace, &boom);
    TableFileEntries made;
    readReplicaTableFile(path.c_str(), table, sends, &viewer, made);
    ReplicaEntry* mirrored = table.find(31);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->target, nullptr);
    qvSpace late("late_space");
    NameTable::define("late_space", &late);
    readReplicaTableFile(path.c_str(), table, sends, &viewer, made);
    ASSERT_NE(table.find(31), nullptr);
    EXPECT_EQ(table.find(31)->target, &late);
    EXPECT_EQ(table.find(31)->nextEntry() ? table.find(31)->nextEntry()->id : -1,
              31 + ReplicaTable::kBucketCount);
    EXPECT_EQ(table.findTarget(31 + ReplicaTable::kBucketCount), &value);
    ReplicaEntry* sent = sends.nextEntry();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->id, 32);
    EXPECT_EQ(sent->target, &late);
    expectSame(listed(sent->nextEntry()), {{40, ReplicaEntry::kSpace, "boom"}});
    EXPECT_EQ(made.size(), 2u);
}

}  // namespace
