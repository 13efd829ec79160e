// The module "bd": a stretch of coast where the sea shows, as the world's
// module files hold it. Its materials are the sea's ("mat_sea0",
// "mat_horizon"), a tree's crown and leaves ("tree23", "tree3") and the tree
// shadows' ("shadtree1", "shadtree0"); its group "shore" holds one loaded
// tree drawn by the tree generator.
#pragma once

#include "testkit/b3d_writer.h"

namespace testkit {

struct SeaModuleTree {
    static constexpr const char* kName = "shore_tree";
    // On the shore south of the sea, kind 1 (trunk and one card), tree 3,
    // no leaves, with a collision node.
    static constexpr Vec3 centre{20, 2460, 0};
    static constexpr float size = 30;
    static constexpr int kind = 1, number = 3;
};

B3dWriter seaModule();

}  // namespace testkit
