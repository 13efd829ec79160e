/*
 * Runs the scene-node helpers on a small tree, first with calls that succeed or are quietly
 * ignored, then with wrong nodes and indices that must end the process. The fatal calls run in a
 * child process, and their message is read back from the log file it leaves.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "physics/node_helpers.h"
#include "render/group_nodes.h"
#include "testkit/temp_dir.h"

namespace {

// The tree under test: a switch with three lists, so indices 0 to 2 are valid, and a transform
// node. The root is held by a smart pointer; sw and space are plain pointers into the tree and
// must not be used after it.
struct Tree {
    Tree() {
        root = std::make_unique<qvGroupNode>("root");
        sw = new qvCaseNode("lights");
        sw->setListCount(3);
        root->addChild(0, sw, nullptr);
        space = new qvSpace("door");
        root->addChild(0, space, nullptr);
    }
    std::unique_ptr<qvGroupNode> root;
    qvCaseNode* sw;
    qvSpace* space;
};

// The fatal report a call leaves in "warn.log".
template <class F>
std::string fatalReport(F call) {
    // The log has to land in a fresh directory, so that no report of an earlier case can match.
    // The exit ends only the child process; the file stays readable here until dir goes out of
    // scope.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(call(), testing::ExitedWithCode(1), "");
    return dir.read("warn.log");
}

}  // namespace

TEST(NodeHelpersTest, CaseAndSpaceNodes) {
    Tree t;
    EXPECT_EQ(findNode(t.root.get(), "lights", nullptr), t.sw);
    SetCaseSwitch(t.sw, 2);
    EXPECT_EQ(t.sw->index, 2);
    // The safe variant ignores an index past either end, a null node and a node of another type,
    // so the index stays 2.
    SetCaseSwitchSafe(t.sw, 3);
    SetCaseSwitchSafe(t.sw, -1);
    SetCaseSwitchSafe(nullptr, 0);
    SetCaseSwitchSafe(t.space, 0);
    EXPECT_EQ(t.sw->index, 2);
    SetCaseSwitchSafe(t.sw, 1);
    EXPECT_EQ(t.sw->index, 1);

    ReplaceSpace(t.space, 0, translationMatrix(1, 2, 3));
    // Mode 0 sets the transform and mode 2 combines with what is there: z becomes 3 + 1 = 4 while
    // x stays 1.
    ReplaceSpace(t.space, 2, translationMatrix(0, 0, 1));
    qvMatrix m;
    GetRelSpace(t.space, m);
    EXPECT_FLOAT_EQ(m.row[3].x, 1);
    EXPECT_FLOAT_EQ(m.row[3].z, 4);
}

TEST(NodeHelpersDeathTest, WrongNodesAreFatalWithTheirTexts) {
    Tree t;
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    qvMatrix m;
    // The texts are searched for as parts of the log, so some cases give only a fragment. The
    // calls capture t and m by reference and run while both are in scope.
    const Case cases[] = {
        {[&] { SetCaseSwitch(t.sw, 3); }, "\n lights (type==18) SetCaseSwitch. i==3.(i<0||i>=3)\n"},
        {[&] { SetCaseSwitch(t.sw, -1); }, "SetCaseSwitch. i==-1.(i<0||i>=3)"},
        {[&] { SetCaseSwitch(nullptr, 0); }, "\n node==NULL/SetCaseSwitch\n"},
        {[&] { SetCaseSwitch(t.space, 0); }, "\n door (type==6) SetCaseSwitch (n->getType()!=ntCase)\n"},
        {[&] { ReplaceSpace(t.sw, 0, m); }, "\n lights (type==18) ReplaceSpace(n->getType()!=ntSpace)\n"},
        {[&] { ReplaceSpace(nullptr, 0, m); }, "\n node==NULL/ReplaceSpace\n"},
        {[&] { GetRelSpace(t.sw, m); }, "GetRelSpace(n->getType()!=ntSpace)"},
        {[&] { GetRelSpace(nullptr, m); }, "\n node==NULL/GetRelSpace\n"},
        {[&] { findNode(t.root.get(), "wheel", "InitVehicleNodes"); },
         "InitVehicleNodes\nThere is NO any node with name \"wheel\" in the node \"root\" "},
        {[&] { findNode(nullptr, "nowhere_at_all", nullptr); },
         "There is NO any node with name \"nowhere_at_all\" in the B3D "},
    };
    for (const Case& c : cases) {
        const std::string log = fatalReport(c.call);
        EXPECT_NE(log.find(c.text), std::string::npos) << c.text << "\nin:\n" << log;
    }
}
