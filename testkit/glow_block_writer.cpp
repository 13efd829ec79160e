// "$$DynamicGlow" blocks and nodes.
#include "testkit/glow_block_writer.h"

#include <cstring>

#include "render/leaf_nodes.h"

namespace testkit {

namespace {

// Builds a glow block as raw bytes first and packs it into 32-bit words afterwards, because some
// fields do not start on a word boundary. The type picks the layout: how long the block is, where
// the material name lies and whether a pair of shifts follows it. Both node functions end in the
// same builder, which copies the words into the node's tag, so hand-made words can stand in for a
// regular block.
void putFloat(std::vector<uint8_t>& bytes, int at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes[static_cast<size_t>(at + k)] = static_cast<uint8_t>(bits >> (8 * k));
}

}  // namespace

std::vector<uint32_t> dynamicGlowWords(int type, const GlowBlock& b) {
    const bool shortForm = type == 3 || type == 8;
    const bool shifted = type >= 5 && type <= 9;
    // Type 3 takes 7 words, types 5, 6, 7 and 9 take 11, and the rest, type 8 included, take 9.
    const int words = type == 3 ? 7 : (type >= 5 && type <= 9 && type != 8 ? 11 : 9);
    std::vector<uint8_t> bytes(static_cast<size_t>(4 * words), 0);
    putFloat(bytes, 0, b.nearDistance);
    putFloat(bytes, 4, b.farDistance);
    putFloat(bytes, 8, b.nearSize);
    putFloat(bytes, 12, b.farSize);
    if (!shortForm) {
        putFloat(bytes, 16, b.turnFactor);
        putFloat(bytes, 20, b.phase);
    }
    const int name = shortForm ? 16 : 24;
    for (size_t k = 0; k < 6 && k < b.material.size(); ++k)
        bytes[name + k] = static_cast<uint8_t>(b.material[k]);
    if (shifted) {
        // Neither offset is a multiple of four: in type 8 the shifts fill bytes 26 to 33 of 36, in
        // the longer form bytes 34 to 41 of 44.
        const int shiftAt = type == 8 ? 26 : 34;
        putFloat(bytes, shiftAt, b.nearShift);
        putFloat(bytes, shiftAt + 4, b.farShift);
    }
    std::vector<uint32_t> out(static_cast<size_t>(words));
    for (int w = 0; w < words; ++w)
        for (int k = 0; k < 4; ++k) out[w] |= uint32_t{bytes[static_cast<size_t>(4 * w + k)]} << (8 * k);
    return out;
}

std::unique_ptr<CallbackNode> dynamicGlowNode(int type, const std::vector<uint32_t>& words,
                                              const qvVector& centre, qvModule* module) {
    auto node = std::make_unique<CallbackNode>("$$DynamicGlow");
    node->centre = centre;
    node->radius = 1;
    node->module = module;
    node->tag.code = type;
    node->tag.wordCount = static_cast<int32_t>(words.size());
    // With no words the tag keeps a count of 0 and no array is allocated.
    if (!words.empty()) {
        node->tag.words = std::make_unique<uint32_t[]>(words.size());
        std::memcpy(node->tag.words.get(), words.data(), 4 * words.size());
    }
    return node;
}

std::unique_ptr<CallbackNode> dynamicGlowNode(int type, const GlowBlock& block, const qvVector& centre,
                                              qvModule* module) {
    return dynamicGlowNode(type, dynamicGlowWords(type, block), centre, module);
}

}  // namespace testkit
