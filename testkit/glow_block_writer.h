// The parameter blocks of "$$DynamicGlow" callback nodes, built in code for
// every glow type, and such nodes ready to draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector.h"

class CallbackNode;
class qvModule;

namespace testkit {

struct GlowBlock {
    float nearDistance = 5;
    float farDistance = 100;
    float nearSize = 1;
    float farSize = 4;
    float turnFactor = 1;  // not in types 3 and 8
    float phase = 0;       // not in types 3 and 8
    float nearShift = 0;   // types 5 to 9
    float farShift = 0;    // types 5 to 9
    // Up to five characters are written with their terminator; a longer
    // name fills the six name bytes without one.
    std::string material = "glow";
};

// The words of a block of `type` (9, 7 or 11 of them by the type; a type
// outside 0 … 9 gets the 9 words of type 0).
std::vector<uint32_t> dynamicGlowWords(int type, const GlowBlock& block);

// A "$$DynamicGlow" callback node of `type` at `centre` of `module`, with
// the words given (the block's own by default).
std::unique_ptr<CallbackNode> dynamicGlowNode(int type, const GlowBlock& block, const qvVector& centre,
                                              qvModule* module);
std::unique_ptr<CallbackNode> dynamicGlowNode(int type, const std::vector<uint32_t>& words,
                                              const qvVector& centre, qvModule* module);

}  // namespace testkit
