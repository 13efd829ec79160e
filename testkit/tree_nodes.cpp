// Tree node records.
#include "testkit/tree_nodes.h"

#include <cstring>

namespace testkit {

// Packs a tree's settings into one word and builds the tag and callback node that carry it. Both
// tag makers store that word as the code and differ in state and data words; treeNode then adds
// name and sphere. Number and kind keep four bits each, so 16 becomes 0.
uint32_t treeParameterWord(const TreeSpec& tree) {
    return (tree.leaves ? 1u : 0u) | (tree.collision ? 2u : 0u) |
           static_cast<uint32_t>(tree.number & 15) << 4 | static_cast<uint32_t>(tree.kind & 15) << 8;
}

TagSpec loadedTreeTag(const TreeSpec& tree, const std::array<float, 8>& sway) {
    TagSpec tag;
    tag.code = static_cast<int32_t>(treeParameterWord(tree));
    tag.value = 0;
    tag.words.assign(10, 0);
    // Words 0 and 1 stay zero; the eight floats fill 2 to 9 as raw bits.
    for (size_t i = 0; i < sway.size(); ++i) std::memcpy(&tag.words[2 + i], &sway[i], sizeof(float));
    return tag;
}

TagSpec twoWordTreeTag(const TreeSpec& tree, int32_t state, uint32_t crownWord, uint32_t leafWord) {
    TagSpec tag;
    tag.code = static_cast<int32_t>(treeParameterWord(tree));
    tag.value = state;
    tag.words = {crownWord, leafWord};
    return tag;
}

B3dNode treeNode(const std::string& name, Vec3 centre, float size, const TagSpec& tag) {
    return b3d::callback(name, "", kTreeGenerator, tag, Sphere{centre, size});
}

}  // namespace testkit
