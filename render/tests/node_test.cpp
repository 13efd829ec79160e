// Node trees built in code: child lists, traversal with deletion, search
// by name, detach and re-attach, switches, spaces and the point walk.
#include "render/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace {

std::vector<std::string> names(qvNode* head) {
    std::vector<std::string> out;
    for (qvNode* n = head; n; n = n->nextSibling()) out.push_back(n->getName() ? n->getName() : "-");
    return out;
}

TEST(Node, ChildListsPushAndAppend) {
    qvGroupNode g("g");
    g.pushChild(0, new qvGroupNode("b"));
    g.pushChild(0, new qvGroupNode("a"));
    g.addChild(0, new qvGroupNode("c"), nullptr);
    g.addChild(0, new qvGroupNode("b2"), g.childList(0)->nextSibling());
    EXPECT_EQ(names(g.childList(0)), (std::vector<std::string>{"a", "b", "b2", "c"}));
    EXPECT_EQ(g.childList(0)->parent, &g);
    EXPECT_EQ(g.pushChild(1, nullptr), 0);
    EXPECT_EQ(g.addChild(1, nullptr, nullptr), nullptr);

    qvCaseNode empty("empty");
    EXPECT_EQ(empty.listCount(), 0);
    EXPECT_EQ(empty.childList(0), nullptr);
    EXPECT_EQ(empty.pushChild(0, &g), 0);
    qvNode leaf("leaf", ntMesh);
    EXPECT_EQ(leaf.listCount(), -1);
    EXPECT_EQ(leaf.pushChild(0, &g), 0);
}

TEST(Node, EmptyNamesGiveUnnamedNodes) {
    qvNode a("", ntMesh), b(nullptr, ntMesh);
    EXPECT_EQ(a.getName(), nullptr);
    EXPECT_EQ(b.getName(), nullptr);
}

int visitOnlyList1(qvNode* n, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(n->getName());
    return n->getType() == ntCase ? 1 : -1;
}

TEST(Node, TraversalVisitsTheAnsweredListAndDeletesFlaggedNodes) {
    qvCaseNode sw("sw");
    sw.setListCount(2);
    qvNode* keep = new qvGroupNode("in0");
    keep->flags |= kNodeDeleteAfterTraversal;
    sw.pushChild(0, keep);
    qvNode* gone = new qvGroupNode("in1");
    gone->flags |= kNodeDeleteAfterTraversal;
    sw.pushChild(1, new qvGroupNode("stay1"));
    sw.pushChild(1, gone);
    std::vector<std::string> seen;
    sw.traverse(&visitOnlyList1, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"sw", "in1", "stay1"}));
    EXPECT_EQ(names(sw.childList(1)), (std::vector<std::string>{"stay1"}));
    EXPECT_EQ(names(sw.childList(0)), (std::vector<std::string>{"in0"}));
}

TEST(Node, FindNodeInAnswersTheLastVisited) {
    qvGroupNode root("root");
    qvGroupNode* a = new qvGroupNode("x");
    root.pushChild(0, a);
    qvGroupNode* b = new qvGroupNode("x");
    a->pushChild(0, b);
    root.addChild(0, new qvGroupNode("y"), nullptr);
    EXPECT_EQ(findNodeIn(&root, "x"), b);
    EXPECT_EQ(findNodeIn(&root, "root"), &root);
    EXPECT_EQ(findNodeIn(&root, "none"), nullptr);
}

TEST(Node, DetachAndReattach) {
    qvGroupNode root("root");
    qvNode* only = new qvGroupNode("only");
    root.pushChild(0, only);
    EXPECT_EQ(only->detach(), 1);
    EXPECT_EQ(root.childList(0), nullptr);
    EXPECT_EQ(only->parent, nullptr);
    EXPECT_EQ(only->detach(), 0);

    root.pushChild(0, only);
    root.addChild(0, new qvGroupNode("mid"), nullptr);
    qvNode* last = root.addChild(0, new qvGroupNode("last"), nullptr);
    EXPECT_EQ(only->detach(), 1);  // the head: its successor heads the list
    EXPECT_EQ(names(root.childList(0)), (std::vector<std::string>{"mid", "last"}));
    EXPECT_EQ(root.childList(0)->previousSibling(), nullptr);
    EXPECT_EQ(last->detach(), 1);
    EXPECT_EQ(names(root.childList(0)), (std::vector<std::string>{"mid"}));
    qvGroupNode* other = new qvGroupNode("other");
    root.addChild(0, other, nullptr);
    other->pushChild(0, only);
    other->pushChild(0, last);
    EXPECT_EQ(qvNode::attachedRoot(only), &root);
    EXPECT_EQ(qvNode::attachedRoot(&root), nullptr);
    EXPECT_EQ(only->root(), &root);
}

TEST(Node, SwitchIndex) {
    qvCaseNode c("c");
    c.setListCount(3);
    EXPECT_EQ(setSwitchIndex(&c, 2), 3);
    EXPECT_EQ(getSwitchIndex(&c), 2);
    EXPECT_EQ(setSwitchIndex(&c, 3), 3);  // the count itself is refused
    EXPECT_EQ(getSwitchIndex(&c), 2);
    EXPECT_EQ(setSwitchIndex(&c, -1), 0);
    EXPECT_EQ(setSwitchIndex(nullptr, 1), 0);
    EXPECT_EQ(getSwitchIndex(nullptr), -1);
    qvCaseNode other("refer_c");
    other.setListCount(3);
    other.refer = &c;
    EXPECT_EQ(other.selectedList(), 2);
}

TEST(Node, SpaceMatrices) {
    qvSpace parent("p"), lone("l");
    parent.local = translationMatrix(1, 0, 0);
    qvSpace* child = new qvSpace("c");
    child->local = translationMatrix(0, 2, 0);
    parent.pushChild(0, child);
    qvMatrix m;
    EXPECT_EQ(setNodeMatrix(child, 2, translationMatrix(0, 0, 3)), 1);
    getNodeWorldMatrix(child, m);
    EXPECT_FLOAT_EQ(m.row[3].x, 1);
    EXPECT_FLOAT_EQ(m.row[3].y, 2);
    EXPECT_FLOAT_EQ(m.row[3].z, 3);
    EXPECT_EQ(child->mode, qvSpace::kChained);
    lone.mode = qvSpace::kRelative;
    EXPECT_EQ(lone.worldMatrix(m), 1);
    EXPECT_EQ(setNodeMatrix(nullptr, 0, m), 0);
    qvGroupNode g("g");
    EXPECT_EQ(setNodeMatrix(&g, 0, m), 0);
}

// A model's spaces hang under its root group: they keep the mode their file
// gave, so a relative one places its nodes on top of the transform the
// model is drawn with (a vehicle's placement), and an absolute one stays a
// world matrix.
TEST(Node, SpacesUnderAGroupKeepTheirMode) {
    qvGroupNode model("model");
    auto* wheel = new qvSpace("wheel");
    wheel->mode = qvSpace::kRelative;
    wheel->local = translationMatrix(1, 2, 0);
    auto* marker = new qvSpace("marker");
    marker->local = translationMatrix(5, 0, 0);
    model.pushChild(0, wheel);
    model.pushChild(0, marker);
    auto* hub = new qvSpace("hub");
    hub->mode = qvSpace::kRelative;
    hub->local = translationMatrix(0, 0, 3);
    wheel->pushChild(0, hub);

    qvMatrix m;
    EXPECT_EQ(wheel->worldMatrix(m), 1);
    EXPECT_EQ(wheel->mode, qvSpace::kRelative);
    EXPECT_FLOAT_EQ(m.row[3].y, 2);
    EXPECT_EQ(marker->worldMatrix(m), 0);
    EXPECT_EQ(marker->mode, qvSpace::kAbsolute);
    // A space under a space still chains, and answers as its chain's root.
    EXPECT_EQ(hub->worldMatrix(m), 1);
    EXPECT_EQ(hub->mode, qvSpace::kChained);
    EXPECT_FLOAT_EQ(m.row[3].x, 1);
    EXPECT_FLOAT_EQ(m.row[3].y, 2);
    EXPECT_FLOAT_EQ(m.row[3].z, 3);
}

TEST(Node, SpritePositions) {
    SpriteNode s("s");
    qvVector* p = setNodePosition(&s, {1, 2, 3});
    ASSERT_EQ(p, &s.position);
    qvVector out;
    getNodePosition(&s, out);
    EXPECT_FLOAT_EQ(out.z, 3);
    qvGroupNode g("g");
    EXPECT_EQ(setNodePosition(&g, {1, 2, 3}), nullptr);
}

void collectTag(TagRecord* tag, void* data) {
    static_cast<std::vector<int>*>(data)->push_back(tag->code);
}

ShapeNode* sphereShape(int code, qvVector c, float r) {
    ShapeNode* s = new ShapeNode("", skSphere);
    s->shape.centre = c;
    s->shape.radius = r;
    s->tag.code = code;
    return s;
}

TEST(Node, PointWalkFindsTheShapesHoldingThePoint) {
    qvGroupNode root("root");
    root.pushChild(0, sphereShape(1, {0, 0, 0}, 5));
    root.addChild(0, sphereShape(2, {100, 0, 0}, 5), nullptr);
    qvSpace space("space");
    space.local = translationMatrix(100, 0, 0);
    SpaceGroupNode* placed = new SpaceGroupNode("placed");
    placed->space = &space;
    placed->pushChild(0, sphereShape(3, {0, 0, 0}, 5));
    root.addChild(0, placed, nullptr);
    // Not walked: depth-sort groups.
    DepthSortNode* sorted = new DepthSortNode("sorted");
    sorted->pushChild(0, sphereShape(4, {100, 0, 0}, 5));
    root.addChild(0, sorted, nullptr);

    std::vector<int> codes;
    forEachNodeAtPoint(&root, 101, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{2, 3}));
    codes.clear();
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{1}));
}

TEST(Node, FramedPointWalkGivesEachShapeItsFrame) {
    qvGroupNode root("root");
    root.pushChild(0, sphereShape(1, {0, 0, 0}, 5));
    qvSpace space("space");
    space.local = multiplyMatrix(rotationZ(1.5707963f), translationMatrix(100, 0, 0));
    SpaceGroupNode* placed = new SpaceGroupNode("placed");
    placed->space = &space;
    placed->pushChild(0, sphereShape(3, {0, 0, 0}, 5));
    root.addChild(0, placed, nullptr);

    struct Seen {
        std::vector<int> codes;
        std::vector<qvMatrix> frames;
    } seen;
    auto collect = [](qvNode* node, TagRecord* tag, const qvMatrix& frame, void* data) {
        ASSERT_NE(node, nullptr);
        auto* s = static_cast<Seen*>(data);
        s->codes.push_back(tag->code);
        s->frames.push_back(frame);
    };
    forEachNodeAtPointFramed(&root, 101, 0, 0, collect, &seen);
    ASSERT_EQ(seen.codes, (std::vector<int>{3}));
    const qvVector ahead = seen.frames[0].transformPoint(qvVector(0, 2, 0));
    // Turned a quarter about Z, then placed 100 along x.
    EXPECT_NEAR(std::fabs(ahead.x - 100), 2, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    seen = Seen();
    forEachNodeAtPointFramed(&root, 1, 0, 0, collect, &seen);
    ASSERT_EQ(seen.codes, (std::vector<int>{1}));
    EXPECT_EQ(seen.frames[0].row[3].x, 0);
}

TEST(Node, PointWalkSeesShapesAddedBelowListsItPassedByBefore) {
    qvGroupNode root("root");
    qvGroupNode* empty = new qvGroupNode("empty");
    qvCaseNode* choice = new qvCaseNode("choice");
    choice->setListCount(2);
    empty->pushChild(0, choice);
    root.pushChild(0, empty);
    // A reference whose object is swapped without any list changing.
    qvGroupNode bare("bare"), marked("marked");
    marked.pushChild(0, sphereShape(7, {0, 0, 0}, 5));
    qvObjectRef* ref = new qvObjectRef("ref");
    ref->object = &bare;
    root.addChild(0, ref, nullptr);

    std::vector<int> codes;
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_TRUE(codes.empty());
    // A shape on the switch's list not chosen now, then the switch turned.
    choice->pushChild(1, sphereShape(5, {0, 0, 0}, 5));
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_TRUE(codes.empty());
    choice->index = 1;
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{5}));
    codes.clear();
    ref->object = &marked;
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{5, 7}));
    // Gone again with its list.
    qvNode* gone = choice->childList(1);
    gone->detach();
    delete gone;
    codes.clear();
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{7}));
    ref->object = nullptr;
}

// A room's long list of references to bodies that hold no shape: the walk
// passes by them, and still finds what a reference comes to show, what
// joins a referenced object, and no member that left the list.
TEST(Node, PointWalkOverALongListOfReferencesSeesEveryChange) {
    constexpr int kBodies = 12;
    qvGroupNode room("room");
    qvGroupNode bodies[kBodies] = {
        qvGroupNode("b0"), qvGroupNode("b1"), qvGroupNode("b2"), qvGroupNode("b3"),
        qvGroupNode("b4"), qvGroupNode("b5"), qvGroupNode("b6"), qvGroupNode("b7"),
        qvGroupNode("b8"), qvGroupNode("b9"), qvGroupNode("b10"), qvGroupNode("b11")};
    qvObjectRef* refs[kBodies];
    room.pushChild(0, sphereShape(1, {0, 0, 0}, 5));
    for (int i = 0; i < kBodies; ++i) {
        refs[i] = new qvObjectRef("");
        refs[i]->object = &bodies[i];
        room.addChild(0, refs[i], nullptr);
    }
    qvGroupNode marked("marked");
    marked.pushChild(0, sphereShape(7, {0, 0, 0}, 5));
    std::vector<int> codes;
    const auto walkAtOrigin = [&] {
        codes.clear();
        forEachNodeAtPoint(&room, 1, 0, 0, &collectTag, &codes);
        return codes;
    };
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{1}));
    // Swapped without any list changing, and back.
    refs[5]->object = &marked;
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{1, 7}));
    refs[5]->object = &bodies[5];
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{1}));
    // A shape joining one body's object, far below the room.
    qvGroupNode* part = new qvGroupNode("part");
    bodies[3].pushChild(0, part);
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{1}));
    part->pushChild(0, sphereShape(3, {0, 0, 0}, 5));
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{1, 3}));
    // Members leaving: the shape at the head and a reference.
    qvNode* head = room.childList(0);
    head->detach();
    delete head;
    refs[3]->detach();
    delete refs[3];
    EXPECT_TRUE(walkAtOrigin().empty());
    // A shape joining the room itself, at its end.
    room.addChild(0, sphereShape(9, {0, 0, 0}, 5), refs[kBodies - 1]);
    EXPECT_EQ(walkAtOrigin(), (std::vector<int>{9}));
}

// What is cached of the lists below a node holds while its subtree stamp
// stays: a node joining a list moves on the stamps of that list's group and
// of its ancestors, and no other.
TEST(Node, AJoiningNodeMovesOnTheStampsOfTheGroupsAboveItOnly) {
    qvGroupNode root("root");
    qvGroupNode* left = new qvGroupNode("left");
    qvGroupNode* inner = new qvGroupNode("inner");
    qvGroupNode* right = new qvGroupNode("right");
    left->pushChild(0, inner);
    root.pushChild(0, left);
    root.addChild(0, right, nullptr);
    qvNode* first = sphereShape(1, {500, 0, 0}, 1);
    inner->pushChild(0, first);

    struct Stamps {
        uint64_t root, left, inner, right;
    };
    auto stamps = [&] {
        return Stamps{root.subtreeStamp, left->subtreeStamp, inner->subtreeStamp, right->subtreeStamp};
    };
    Stamps before = stamps();
    right->pushChild(0, sphereShape(2, {500, 0, 0}, 1));
    Stamps after = stamps();
    EXPECT_NE(after.root, before.root);
    EXPECT_NE(after.right, before.right);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.inner, before.inner);

    // Joining after a node of another group's list: the list's own group
    // and its ancestors move on.
    before = after;
    root.addChild(0, sphereShape(3, {500, 0, 0}, 1), first);
    after = stamps();
    EXPECT_NE(after.root, before.root);
    EXPECT_NE(after.left, before.left);
    EXPECT_NE(after.inner, before.inner);
    EXPECT_EQ(after.right, before.right);

    // Leaving a list leaves the stamps: there is less below, never more.
    before = after;
    qvNode* gone = right->childList(0);
    gone->detach();
    delete gone;
    after = stamps();
    EXPECT_EQ(after.root, before.root);
    EXPECT_EQ(after.right, before.right);
}

// What is cached of a group's own lists holds while its lists stamp stays:
// a node joining or leaving a list, or the list put in another order, moves
// on the stamp of that list's group, and of no other group.
TEST(Node, AListChangeMovesOnTheListsStampOfItsOwnGroupOnly) {
    qvGroupNode root("root");
    qvGroupNode* left = new qvGroupNode("left");
    qvGroupNode* right = new qvGroupNode("right");
    root.pushChild(0, left);
    root.addChild(0, right, nullptr);
    qvNode* first = sphereShape(1, {500, 0, 0}, 1);
    left->pushChild(0, first);
    right->pushChild(0, sphereShape(2, {500, 0, 0}, 1));

    struct Stamps {
        uint64_t root, left, right;
    };
    auto stamps = [&] { return Stamps{root.listsStamp, left->listsStamp, right->listsStamp}; };
    auto movedOnly = [](const Stamps& before, const Stamps& after, bool root, bool left, bool right) {
        EXPECT_EQ(after.root != before.root, root);
        EXPECT_EQ(after.left != before.left, left);
        EXPECT_EQ(after.right != before.right, right);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool root, left, right;
    };
    qvNode* joined = sphereShape(3, {500, 0, 0}, 1);
    const Step steps[] = {
        {"a node joins the right group's list through the right group", [&] { right->pushChild(0, joined); },
         false, false, true},
        {"a node joins the left group's list after a node of it",
         [&] { root.addChild(0, sphereShape(4, {500, 0, 0}, 1), first); }, false, true, false},
        {"a node leaves the right group's list", [&] { joined->detach(); }, false, false, true},
        {"the left group's list gets another head", [&] { left->setHead(0, left->childList(0)); }, false, true,
         false},
        {"the right group's lists are emptied", [&] { right->setListCount(1); }, false, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Stamps before = stamps();
        step.change();
        movedOnly(before, stamps(), step.root, step.left, step.right);
    }
    delete joined;
}

// The point walk's knowledge that a group holds nothing at the point is
// dropped when a shape joins that group's list through another group's
// call, and kept for the groups the join did not touch.
TEST(Node, PointWalkSeesAShapeJoiningAfterANodeOfABarrenGroup) {
    qvGroupNode root("root");
    qvGroupNode* barrenGroup = new qvGroupNode("barren");
    qvGroupNode* anchor = new qvGroupNode("anchor");
    barrenGroup->pushChild(0, anchor);
    root.pushChild(0, barrenGroup);
    qvGroupNode* other = new qvGroupNode("other");
    root.addChild(0, other, nullptr);

    std::vector<int> codes;
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_TRUE(codes.empty());
    other->addChild(0, sphereShape(8, {0, 0, 0}, 5), anchor);
    forEachNodeAtPoint(&root, 1, 0, 0, &collectTag, &codes);
    EXPECT_EQ(codes, (std::vector<int>{8}));
}

TEST(Node, GroupBoundsHoldEveryChild) {
    qvGroupNode g("g");
    qvNode* a = new qvNode("a", ntMesh);
    a->centre = {0, 0, 0};
    a->radius = 1;
    qvNode* b = new qvNode("b", ntMesh);
    b->centre = {10, 0, 0};
    b->radius = 2;
    qvNode* inner = new qvNode("inner", ntMesh);
    inner->centre = {0.5f, 0, 0};
    inner->radius = 0.1f;
    g.pushChild(0, a);
    g.addChild(0, b, nullptr);
    g.addChild(0, inner, nullptr);
    g.updateBounds();
    EXPECT_FLOAT_EQ(g.centre.x, 5.5f);
    EXPECT_FLOAT_EQ(g.radius, 6.5f);
}

}  // namespace
