/*
 * Checks how memory figures lead to an accelerator level and a texture state, and what follows
 * from them. A table of cards runs through chooseTextureState, which only returns its choice, so
 * even a refused card can be inspected. The full-texture switch is then checked on both sides of
 * state 3, and the fatal exit for too little video memory through checkTextureChoice.
 */
#include "game/app/texture_memory.h"

#include <gtest/gtest.h>

#include "engine/warning_log.h"

namespace {

constexpr uint64_t MB = kMegabyte;

TEST(TextureMemory, ChoosesLevelAndStateFromVideoAndMachineMemory) {
    struct Case {
        uint64_t total, local;
        bool capable;
        uint64_t physical;
        int level, state;
    };
    // The rows sit on or near the limits: an 8 MB card gets level 3 only when capable, and 60 MB
    // of machine memory still allows state 4 where 48 MB drops the same card to 1.
    const Case cases[] = {
        {2 * MB, 0, false, 64 * MB, 1, 0},       // small card
        {4 * MB, 1 * MB, false, 64 * MB, 2, 0},  // plain card, little local memory
        {4 * MB, 2 * MB, false, 64 * MB, 2, 1},
        {8 * MB, 8 * MB, false, 64 * MB, 2, 1},  // large but not capable
        {8 * MB, 1 * MB, true, 64 * MB, 3, 0},
        {8 * MB, 3 * MB, true, 64 * MB, 3, 1},
        {16 * MB, 8 * MB, true, 64 * MB, 3, 2},
        {32 * MB, 16 * MB, true, 64 * MB, 3, 3},
        {64 * MB, 32 * MB, true, 64 * MB, 3, 4},  // 64 MB machine, 32 MB local
        {64 * MB, 32 * MB, true, 48 * MB, 3, 1},  // the same card on 48 MB
        {64 * MB, 32 * MB, true, 60 * MB, 3, 4},  // exactly the least memory
    };
    for (const Case& c : cases) {
        const TextureChoice got = chooseTextureState({c.total, c.local, c.capable}, c.physical);
        EXPECT_EQ(got.acceleratorLevel, c.level) << c.total / MB << " MB, local " << c.local / MB;
        EXPECT_EQ(got.textureState, c.state) << c.total / MB << " MB, local " << c.local / MB;
    }
}

TEST(TextureMemory, FullTexturesFromStateThree) {
    EXPECT_EQ(usesFullTextures(2), 0);
    EXPECT_EQ(usesFullTextures(3), 1);
    EXPECT_EQ(usesFullTextures(4), 1);
}

TEST(TextureMemoryDeathTest, LessThanTwoMegabytesEndsTheProgram) {
    // One byte under 2 MB gives level 0, while exactly 2 MB gives level 1 in the table above.
    EXPECT_EQ(chooseTextureState({2 * MB - 1, 0, true}, 64 * MB).acceleratorLevel, 0);
    EXPECT_EXIT(checkTextureChoice({2 * MB - 1, 0, true}, 64 * MB), ::testing::ExitedWithCode(kFatalExitCode),
                "");
}

}  // namespace
