// The GL device's key of its current state, kept part by part: each part's
// hash is taken again when a command says the part changed, and the key is
// then the one the whole state gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx_pipeline.h"

namespace platform::gfxgl {
namespace {

struct PartChange {
    std::string what;
    uint32_t parts;
    std::function<void(FixedState&)> change;
};

std::vector<PartChange> partChanges() {
    return {
        {"view", keyPartBit(kKeyTransforms), [](FixedState& s) { s.view.m[3][2] = 5; }},
        {"projection", keyPartBit(kKeyTransforms), [](FixedState& s) { s.projection.m[2][3] = 1; }},
        {"viewport", keyPartBit(kKeyViewport), [](FixedState& s) { s.viewport.width = 320; }},
        {"a light", keyPartBit(kKeyLights), [](FixedState& s) { s.lights[3].diffuse.g = 0.5f; }},
        {"a light on", keyPartBit(kKeyLights), [](FixedState& s) { s.lightOn[7] = true; }},
        {"material", keyPartBit(kKeyMaterial), [](FixedState& s) { s.material.power = 12; }},
        {"render state", keyPartBit(kKeyRender),
         [](FixedState& s) { s.render[static_cast<int>(GfxRenderState::CullMode)] = kGfxCullNone; }},
        {"stage 0 texture", keyStageBit(0), [](FixedState& s) { s.stages[0].texture = 42; }},
        {"stage 7 state", keyStageBit(7),
         [](FixedState& s) { s.stages[7].state[static_cast<int>(GfxStageState::AddressU)] = kGfxAddressClamp; }},
    };
}

// Each part changed and said to have changed: the kept key is the whole
// state's key, and another than before.
TEST(GfxStateKey, AChangedPartIsHashedAgain) {
    for (const PartChange& c : partChanges()) {
        SCOPED_TRACE(c.what);
        FixedState state(true);
        StateKeyCache cache;
        const uint64_t before = cache.key(state);
        EXPECT_EQ(before, stateKey(state));
        c.change(state);
        cache.changed(c.parts);
        const uint64_t after = cache.key(state);
        EXPECT_EQ(after, stateKey(state));
        EXPECT_NE(after, before);
    }
}

// The cache keeps what it hashed: a part changed behind its back still
// gives the old key, while every other part's change is taken in.
TEST(GfxStateKey, OnlyThePartsSaidToChangeAreHashedAgain) {
    FixedState state(true);
    StateKeyCache cache;
    const uint64_t first = cache.key(state);
    state.material.power = 3;
    EXPECT_EQ(cache.key(state), first);
    state.stages[1].texture = 9;
    cache.changed(keyStageBit(1));
    const uint64_t second = cache.key(state);
    EXPECT_NE(second, first);
    EXPECT_NE(second, stateKey(state));  // the material is still the old one
    cache.changed(kKeyAllParts);
    EXPECT_EQ(cache.key(state), stateKey(state));
}

// The world transform and the clip status are left out of the key.
TEST(GfxStateKey, WorldAndClipStatusAreNotPartOfTheKey) {
    const FixedState a(true);
    FixedState b = a;
    b.world.m[3][0] = 10;
    b.clipStatus.minX = -3;
    EXPECT_EQ(stateKey(a), stateKey(b));
    EXPECT_TRUE(sameBesideWorld(a, b));
}

}  // namespace
}  // namespace platform::gfxgl
