// The global name table: definitions, duplicates, pending links, owners.
#include "engine/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/name_miss_probe.h"
#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// Exercises the static NameTable, which maps names to untyped pointers and later fills in the
// links that wait for them. Definitions and links may come in either order; resolveLinks then
// writes each found address into the waiting pointer and returns null, or the name that stopped
// it. Entries carry the owner that was set on the calling thread when they were added, so
// removeOwner can drop one owner's entries together. The table outlives a single test, so the
// fixture clears it before and after each one and resets the owner before.
class NameTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        NameTable::clear();
        NameTable::setOwner(nullptr);
    }
    // Pending links hold the addresses of pointers local to the test bodies, which are gone by
    // now; a later resolveLinks would write through them.
    void TearDown() override { NameTable::clear(); }
    int a = 1, b = 2, c = 3, d = 4;
};

TEST_F(NameTableTest, IgnoredNames) {
    NameTable::define(nullptr, &a);
    NameTable::define("", &a);
    NameTable::define("nil", &a);
    NameTable::define("   ", &a);
    EXPECT_EQ(NameTable::definitionCount(), 0u);
    NameTable::define(" x", &a);
    // Leading blanks belong to the name: only a name made up of blanks alone is ignored, and " x"
    // and "x" differ.
    EXPECT_EQ(NameTable::find(" x"), &a);
    EXPECT_EQ(NameTable::find("x"), nullptr);
    int* p = nullptr;
    NameTable::addLink("", &p);
    NameTable::addLink("  ", &p);
    NameTable::addLink(nullptr, &p);
    EXPECT_EQ(NameTable::pendingCount(), 0u);
    NameTable::addLink("nil", &p);  // only definitions refuse "nil"
    EXPECT_EQ(NameTable::pendingCount(), 1u);
}

TEST_F(NameTableTest, LookupAlwaysWritesItsResult) {
    // Starts non-null so that the miss visibly overwrites it. Callers can't keep a default in the
    // output.
    void* out = &a;
    EXPECT_EQ(NameTable::lookup("missing", &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(NameTable::lookup(nullptr, &out), 0);
    NameTable::define("Node", &b);
    EXPECT_EQ(NameTable::lookup("Node", &out), 1);
    EXPECT_EQ(out, &b);
    EXPECT_EQ(NameTable::find("node"), nullptr);  // names keep their case
}

// The observer hears the names found in vain, and only those.
TEST_F(NameTableTest, AMissedLookupTellsTheObserver) {
    // Static so that the lambda can reach it without a capture; it is cleared because it keeps its
    // contents if the test runs again.
    static std::vector<std::string> missed;
    missed.clear();
    setNameMissObserver([](const char* name) { missed.push_back(name); });
    NameTable::define("Node", &b);
    void* out = nullptr;
    NameTable::find("Node");
    NameTable::find("gone");
    NameTable::lookup("node", &out);
    NameTable::lookup(nullptr, &out);
    // The observer is global, so it is taken out before later lookups, here and in other tests,
    // can add to the list.
    setNameMissObserver(nullptr);
    NameTable::find("unheard");
    EXPECT_EQ(missed, (std::vector<std::string>{"gone", "node"}));
}

TEST_F(NameTableTest, HashIsByteSumModulo500) {
    EXPECT_EQ(NameTable::hash("AB"), NameTable::hash("BA"));
    // Only the sum of the bytes counts, so names with the same letters share a bucket: 65 + 66 =
    // 131 in either order.
    EXPECT_EQ(NameTable::hash("AB"), (65 + 66) % 500);
    EXPECT_EQ(NameTable::hash(nullptr), 0);
    // Bytes count as unsigned: 255 + 255 = 510, which leaves 10. Signed chars would sum to -2.
    EXPECT_EQ(NameTable::hash("\xff\xff"), 510 % 500);
}

TEST_F(NameTableTest, DuplicateNamesFollowBucketOrder) {
    // The first definition heads its bucket and keeps winning.
    NameTable::define("dup", &a);
    // A new entry goes in right behind the bucket's head. After a, b and c the order is a, c, b,
    // and the search stops at a.
    NameTable::define("dup", &b);
    NameTable::define("dup", &c);
    EXPECT_EQ(NameTable::find("dup"), &a);
    // When another name heads the bucket, the newest definition wins.
    NameTable::clear();
    NameTable::define("upd", &d);  // same byte sum as "dup"
    NameTable::define("dup", &a);
    // With "upd" at the head the order becomes upd, b, a, so the search meets b before a.
    NameTable::define("dup", &b);
    EXPECT_EQ(NameTable::find("dup"), &b);
    EXPECT_EQ(NameTable::find("upd"), &d);
}

TEST_F(NameTableTest, ResolvesLinksAfterLoading) {
    int* p = nullptr;
    int* q = nullptr;
    int* r = nullptr;
    NameTable::addLink("P", &p);
    NameTable::addLink("Q", &q);
    NameTable::addLink("R", &r);
    EXPECT_EQ(NameTable::pendingCount(), 3u);
    NameTable::define("P", &a);
    NameTable::define("Q", &b);
    NameTable::define("R", &c);
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(p, &a);
    EXPECT_EQ(q, &b);
    EXPECT_EQ(r, &c);
    EXPECT_EQ(NameTable::pendingCount(), 0u);
    // With no links left the walk has nothing to do and reports success again.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
}

TEST_F(NameTableTest, UnresolvedLinkStopsTheWalk) {
    // The list lies as P, R, Q: R is visited first.
    int* p = &d;
    int* q = &d;
    int* r = &d;
    NameTable::addLink("P", &p);
    NameTable::addLink("Q", &q);
    NameTable::addLink("R", &r);
    NameTable::define("P", &a);
    NameTable::define("Q", &b);
    ASSERT_NE(NameTable::resolveLinks(), nullptr);
    // A failed walk keeps the list as it was, so calling it again stops at the same name.
    EXPECT_STREQ(NameTable::resolveLinks(), "R");
    // The link that failed is set to null, while those not yet visited keep their old values.
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(p, &d);
    EXPECT_EQ(q, &d);
    EXPECT_EQ(NameTable::pendingCount(), 3u);
    NameTable::define("R", &c);
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(p, &a);
    EXPECT_EQ(q, &b);
    EXPECT_EQ(r, &c);
}

TEST_F(NameTableTest, GeneratorLinksMayStayPending) {
    int* gen = &d;
    int* head = &d;
    NameTable::addLink("$$head", &head);
    NameTable::addLink("$$TreeGenerator", &gen);
    // Null here doesn't mean that nothing is pending: these two links are set to null and kept for
    // a later call, which pendingCount shows.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(gen, nullptr);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(NameTable::pendingCount(), 2u);
    NameTable::define("$$TreeGenerator", &a);
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(gen, &a);
    EXPECT_EQ(NameTable::pendingCount(), 1u);
    // An unresolved head is reported after the rest.
    int* x = nullptr;
    // Drops the "$$head" link still pending, so that "X" is the only link and thus the head.
    NameTable::clear();
    NameTable::addLink("X", &x);
    EXPECT_STREQ(NameTable::resolveLinks(), "X");
}

TEST_F(NameTableTest, RemoveOwner) {
    // Only the addresses of these two serve as owner marks; their values play no part.
    int moduleA = 0, moduleB = 0;
    int* link = nullptr;
    int* other = nullptr;
    NameTable::setOwner(&moduleA);
    NameTable::define("shared", &a);
    NameTable::define("onlyA", &a);
    NameTable::addLink("fromA", &link);
    NameTable::setOwner(&moduleB);
    EXPECT_EQ(NameTable::owner(), &moduleB);
    NameTable::define("shared", &b);
    NameTable::addLink("fromB", &other);
    EXPECT_EQ(NameTable::find("shared"), &a);
    NameTable::removeOwner(&moduleA);
    // Removing the first owner's entry uncovers the second definition, which was there all along
    // but was not found while the first one stood before it.
    EXPECT_EQ(NameTable::find("shared"), &b);
    EXPECT_EQ(NameTable::find("onlyA"), nullptr);
    // The link from moduleA is gone too, so resolveLinks can no longer write to it; only "fromB"
    // still waits.
    EXPECT_EQ(NameTable::pendingCount(), 1u);
    EXPECT_STREQ(NameTable::resolveLinks(), "fromB");
    NameTable::removeOwner(&moduleB);
    EXPECT_EQ(NameTable::definitionCount(), 0u);
    EXPECT_EQ(NameTable::pendingCount(), 0u);
}

// A loader thread's owner is its own: names the main thread defines
// meanwhile keep the main thread's owner.
TEST_F(NameTableTest, EachThreadHasItsOwner) {
    int loader = 0, main = 0;
    NameTable::setOwner(&main);
    std::thread worker([&] {
        NameTable::setOwner(&loader);
        NameTable::define("loaded", &a);
    });
    // Joined before the table is used again, so the worker's definition is in place and the two
    // threads don't touch the table at once.
    worker.join();
    EXPECT_EQ(NameTable::owner(), &main);
    NameTable::define("drawn", &b);
    NameTable::removeOwner(&loader);
    EXPECT_EQ(NameTable::find("loaded"), nullptr);
    EXPECT_EQ(NameTable::find("drawn"), &b);
}

struct Node {
    int id;
};
struct Derived : Node {
    int extra;
};

TEST_F(NameTableTest, TypedLinks) {
    Derived node{{7}, 8};
    Node* link = nullptr;
    // The table hands pointers back without their type, so the address must be stored as the type
    // the link expects. A base class may lie at another address than the whole object, and no
    // conversion happens later.
    NameTable::define("node", static_cast<Node*>(&node));
    NameTable::addLink("node", &link);
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->id, 7);
}

TEST_F(NameTableTest, ManySimilarNames) {
    std::vector<int> values(3000);
    // Sized up front, because addLink keeps the address of each element and a growing vector would
    // move them.
    std::vector<int*> links(values.size(), nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        // 3000 names share 500 buckets, and names such as node_12 and node_21 have equal sums, so
        // each lookup must compare the full name along its chain.
        std::string name = "node_" + std::to_string(i);
        NameTable::addLink(name.c_str(), &links[i]);
        NameTable::define(name.c_str(), &values[i]);
    }
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(links[i], &values[i]) << i;
}

TEST_F(NameTableTest, PoolExhaustionIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // The statement runs in a child process, so the full table and the exit stay out of this one.
    // Repeating a name still takes a new entry, and the loop's <= asks for one more than
    // kEntryCount.
    EXPECT_EXIT(
        {
            int value = 0;
            for (size_t i = 0; i <= NameTable::kEntryCount; ++i) NameTable::define("n", &value);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Not enough blocks in user-defined heap for Name Definition)"),
              std::string::npos);
}

}  // namespace
