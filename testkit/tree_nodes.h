// Tree nodes of the world's modules as the module files hold them: callback
// nodes drawn by "$$TreeGenerator1" whose bounding sphere gives the tree's
// place and size and whose tag holds the parameter word, the state and the
// data words (10 for a loaded tree with its initial sway, 2 for a fixed
// tree's material words).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "testkit/b3d_writer.h"

namespace testkit {

inline constexpr const char* kTreeGenerator = "$$TreeGenerator1";

struct TreeSpec {
    bool leaves = false;
    bool collision = false;
    int number = 0;  // 0 … 15
    int kind = 0;    // 0 … 15 (kinds above 6 draw nothing)
};

// The parameter word of a tree.
uint32_t treeParameterWord(const TreeSpec& tree);

// A loaded tree: state 0 and ten data words, words 2 … 9 the initial sway
// state (displacement, velocity, acceleration and time of each oscillator).
TagSpec loadedTreeTag(const TreeSpec& tree, const std::array<float, 8>& sway = {});
// A fixed tree (state 1) or one drawn like a working tree without sway
// (any other state), with its two material words (0: looked up at each draw).
TagSpec twoWordTreeTag(const TreeSpec& tree, int32_t state, uint32_t crownWord = 0, uint32_t leafWord = 0);

// The node record of a tree at `centre` of `size` (its bounding radius).
B3dNode treeNode(const std::string& name, Vec3 centre, float size, const TagSpec& tag);

}  // namespace testkit
