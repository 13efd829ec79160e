/*
 * Builds small scene trees by hand and checks which strip nodes a query around a point returns,
 * and what can be read back about them. collectSharpObjects walks the tree and yields a list with
 * its count; getSharpObjectInfo takes only an index, so it speaks of the latest query and must
 * follow it. The cases cover placement through spaces, selection, references, the limit on
 * results, looping references and trees changed between queries. Warnings are state shared across
 * queries, so the fixture resets them and redirects the log before each test.
 */
#include "game/world/sharp_objects.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/temp_dir.h"

namespace {

// A spike-strip node: zone centre `at`, reach, event type and value, and
// further data words.
ShapeNode* sharp(const char* name, qvVector at, float reach, int type = 40, int value = 250,
                 std::vector<float> more = {}) {
    auto* node = new ShapeNode(name, skPolyline);
    node->shape.count = 2;
    node->shape.points = std::make_unique<qvVector[]>(2);
    node->shape.points[0] = at;
    node->shape.points[1] = at + qvVector{1, 0, 0};
    node->tag.code = type;
    node->tag.value = value;
    // The reach takes word 0, so the count is one more than the extra words: two extras give 3.
    node->tag.wordCount = static_cast<int32_t>(1 + more.size());
    node->tag.words = std::make_unique<uint32_t[]>(1 + more.size());
    // The words are raw 32-bit storage, so the float's bit pattern is kept rather than its value
    // converted; a reader has to cast the bits back.
    node->tag.words[0] = std::bit_cast<uint32_t>(reach);
    for (size_t i = 0; i < more.size(); ++i) node->tag.words[1 + i] = std::bit_cast<uint32_t>(more[i]);
    return node;
}

// The caller keeps ownership: nodes take only a raw pointer to the space, which must stay alive
// for as long as they are queried.
std::unique_ptr<qvSpace> placedAt(float x) {
    auto space = std::make_unique<qvSpace>("place");
    qvMatrix m;
    m.at(3, 0) = x;
    space->setMatrix(m, qvSpace::kAbsolute);
    return space;
}

// A set makes the comparison independent of the order of the walk, but it also hides a node listed
// twice.
std::set<std::string> names(qvNode* const* nodes, int count) {
    std::set<std::string> out;
    for (int i = 0; i < count; ++i) out.insert(nodes[i]->getName());
    return out;
}

class SharpObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        // A warning is logged once and then held back, so without this reset an earlier test could
        // have used it up.
        resetSharpObjectWarnings();
    }
    // The log lies in this fixture's directory, so the name is put back before that member is
    // destroyed.
    void TearDown() override { setWarningLogName("warn.log"); }
    testkit::TempDir dir;
};

TEST_F(SharpObjectsTest, CollectsNearbyStripsThroughSpacesReferencesAndCases) {
    qvGroupNode root("root");
    root.pushChild(0, sharp("sharp_near", {10, 0, 0}, 1.0f, 40, 250, {7.5f, 8.5f}));
    // The query below is at x = 10, so this strip is 20 away, more than its reach and the query
    // radius of 1 put together.
    root.pushChild(0, sharp("sharp_far", {30, 0, 0}, 1.0f));
    root.pushChild(0, sharp("spike", {10, 0, 0}, 1.0f));  // not a spike strip by name
    ShapeNode* hidden = sharp("sharp_hidden", {10, 0, 0}, 1.0f);
    hidden->setShown(false);
    root.pushChild(0, hidden);
    auto* sphere = new ShapeNode("sharp_sphere", skSphere);  // not the strip's zone shape
    root.pushChild(0, sphere);

    // A space group places its strip 100 along x.
    auto groupSpace = placedAt(100);
    auto* group = new SpaceGroupNode("group");
    group->space = groupSpace.get();
    // In the group's space -90 becomes -90 + 100 = 10, level with the query point. Read without
    // the space it would be 100 away and missed.
    group->pushChild(0, sharp("sharp_in_group", {-90, 0, 0}, 0.5f));
    root.pushChild(0, group);

    // A case node selecting list 5 of 2: clamped to the last.
    auto* choice = new qvCaseNode("choice");
    choice->setListCount(2);
    choice->index = 5;
    // The first argument of pushChild is the list number, so the two strips sit in different lists
    // and only list 1 is walked.
    choice->pushChild(0, sharp("sharp_unselected", {10, 0, 0}, 1.0f));
    choice->pushChild(1, sharp("sharp_selected", {10, 0, 0}, 1.0f));
    root.pushChild(0, choice);

    // A referenced object placed by the reference's space; a reference with
    // flag 0x10 is not walked.
    qvGroupNode object("object");
    // The same sum through a reference: -190 + 200 = 10.
    object.pushChild(0, sharp("sharp_referenced", {-190, 0, 0}, 1.0f));
    auto refSpace = placedAt(200);
    auto* ref = new qvObjectRef("ref");
    ref->object = &object;
    ref->space = refSpace.get();
    root.pushChild(0, ref);
    qvGroupNode other("other");
    other.pushChild(0, sharp("sharp_not_walked", {10, 0, 0}, 1.0f));
    auto* skipped = new qvObjectRef("skipped");
    skipped->object = &other;
    skipped->flags |= 0x10;
    root.pushChild(0, skipped);

    int count = -1;
    qvNode* const* found = collectSharpObjects(&root, 10, 0, 1, 1.0f, &count);
    EXPECT_EQ(names(found, count),
              (std::set<std::string>{"sharp_near", "sharp_in_group", "sharp_selected", "sharp_referenced"}));

    // The info of the first strip and of the referenced one.
    int index = 0;
    while (std::string(found[index]->getName()) != "sharp_near") ++index;
    const qvVector* point = nullptr;
    const uint32_t* params = nullptr;
    int type = 0, paramCount = 0;
    double value = 0;
    // Starts non-null, so the null expected below proves that the call writes it for a strip that
    // lies under no space.
    qvNode* space = &root;
    EXPECT_EQ(getSharpObjectInfo(index, &point, &type, &value, &params, &paramCount, &space), 2);
    EXPECT_EQ(point->x, 10.0f);
    EXPECT_EQ(type, 40);
    // The tag holds an integer in hundredths: 250 is reported as 2.5.
    EXPECT_DOUBLE_EQ(value, 2.5);
    ASSERT_EQ(paramCount, 2);
    // The parameters begin after the reach, so params[0] is 7.5 and params[1] is 8.5.
    EXPECT_EQ(std::bit_cast<float>(params[1]), 8.5f);
    EXPECT_EQ(space, nullptr);
    for (int i = 0; i < count; ++i)
        if (std::string(found[i]->getName()) == "sharp_referenced") {
            // Outputs the caller does not want may be null.
            getSharpObjectInfo(i, nullptr, nullptr, nullptr, nullptr, nullptr, &space);
            EXPECT_EQ(space, refSpace.get());
        }
    // Valid indices run from 0 to count - 1; count itself is already refused with -1.
    EXPECT_EQ(getSharpObjectInfo(count, &point, &type, &value, &params, &paramCount, &space), -1);
    EXPECT_EQ(getSharpObjectInfo(-1, &point, &type, &value, &params, &paramCount, &space), -1);

    // A radius that takes nothing, and no root.
    collectSharpObjects(&root, 500, 500, 500, 1.0f, &count);
    // The count is written even when nothing is found, so no earlier result lingers in it.
    EXPECT_EQ(count, 0);
    collectSharpObjects(nullptr, 0, 0, 0, 1.0f, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(SharpObjectsTest, KeepsAtMostThirtyAndSkipsStripsWithoutTheirReach) {
    qvGroupNode root("root");
    for (int i = 0; i < 40; ++i)
        root.pushChild(0, sharp(("sharp" + std::to_string(i)).c_str(), {0, 0, 0}, 1.0f));
    // This node matches by name and shape but has no tag words, so there is no reach to read; it
    // is warned about instead.
    auto* bare = new ShapeNode("sharp_bare", skPolyline);
    bare->shape.count = 1;
    bare->shape.points = std::make_unique<qvVector[]>(1);
    root.pushChild(0, bare);
    int count = 0;
    collectSharpObjects(&root, 0, 0, 0, 5.0f, &count);
    EXPECT_EQ(count, kMaxSharpObjects);
    collectSharpObjects(&root, 0, 0, 0, 5.0f, &count);
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("sharp node without its reach"), std::string::npos);
    // First and last occurrence are at the same place, so two queries wrote the warning once.
    EXPECT_EQ(log.find("sharp node without its reach"), log.rfind("sharp node without its reach"));
}

TEST_F(SharpObjectsTest, ReferencesThatLoopEndTheWalk) {
    qvGroupNode a("a");
    qvGroupNode b("b");
    // Two references each way make the paths branch as well as loop; a walk that did not stop
    // would double at every round.
    for (int i = 0; i < 2; ++i) {
        auto* toB = new qvObjectRef("to b");
        toB->object = &b;
        a.pushChild(0, toB);
        auto* toA = new qvObjectRef("to a");
        toA->object = &a;
        b.pushChild(0, toA);
    }
    // The single strip serves as a counter of visits to b, because a node reached by two paths is
    // listed twice.
    b.pushChild(0, sharp("sharp", {0, 0, 0}, 1.0f));
    int count = 0;
    collectSharpObjects(&a, 0, 0, 0, 1.0f, &count);
    EXPECT_EQ(count, 2);  // b by each of a's two references, never a again
}

// A query learns which groups hold no strip; a strip placed deep in one
// later is found by the next query, and one taken away is no longer
// reported.
TEST_F(SharpObjectsTest, StripsAddedOrRemovedAfterAQueryAreSeenByTheNext) {
    qvGroupNode root("root");
    auto* outer = new qvGroupNode("outer");
    auto* inner = new qvGroupNode("inner");
    root.pushChild(0, outer);
    outer->pushChild(0, inner);
    // A polyline whose name is not a strip's: the group is not empty, yet holds nothing to report.
    inner->pushChild(0, new ShapeNode("zone", skPolyline));
    int count = 0;
    collectSharpObjects(&root, 0, 0, 0, 1.0f, &count);
    EXPECT_EQ(count, 0);

    ShapeNode* strip = sharp("sharp", {0, 0, 0}, 1.0f);
    // The strip goes in two levels below the root, so what was learnt about outer and root has to
    // be dropped too, not only about inner.
    inner->pushChild(0, strip);
    qvNode* const* found = collectSharpObjects(&root, 0, 0, 0, 1.0f, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], strip);

    // Detached before it is freed, so inner keeps no pointer to it. Node pointers from the earlier
    // query must not be used after this.
    strip->detach();
    delete strip;
    collectSharpObjects(&root, 0, 0, 0, 1.0f, &count);
    EXPECT_EQ(count, 0);
}

}  // namespace
