// Sprite effects: the quads they stand on, the sheet cells they show as
// time passes, their life, the puff's sound and the flash's material.
#include "moving/motion_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "sound/sound_source.h"

namespace {

TEST(MotionEffect, OneSpriteIsAFlatQuadStandingOnThePoint) {
    NetSystemBase world;
    RoomNode room("room");
    auto* m = new motion(&world, &room, 1, 2, 3, 4.0f, 6.0f, "smoke", 6, 3, 2, 0.1, 0, 100, 1);
    EXPECT_EQ(m->node.parent, &room);
    EXPECT_TRUE(m->node.hidden());
    EXPECT_EQ(m->node.position.z, 3.0f);
    const MotionSprite& s = m->sprite(0);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.colour, 4095);
    const float x[4] = {-2, 2, 2, -2}, y[4] = {0, 0, 6, 6};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(s.x[k], x[k], 1e-6) << k;
        EXPECT_NEAR(s.y[k], y[k], 1e-6) << k;
        EXPECT_NEAR(s.z[k], 0, 1e-6) << k;
    }
    // Frame 0 of a 3 × 2 sheet.
    const float u[4] = {0, 1.0f / 3, 1.0f / 3, 0}, v[4] = {0.5f, 0.5f, 0, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(s.u[k], u[k]);
        EXPECT_FLOAT_EQ(s.v[k], v[k]);
    }
    delete m;
    EXPECT_EQ(room.childList(0), nullptr);
}

TEST(MotionEffect, SeveralSpritesSpreadOverAHalfCircle) {
    NetSystemBase world;
    auto* m = new motion(&world, nullptr, 0, 0, 0, 2.0f, 2.0f, "smoke", 1, 1, 1, 0.1, 0, 100, 4);
    // Sprite 1 spans π/4 … π/2; r = 1, height 2 × 1.5.
    const MotionSprite& s = m->sprite(1);
    const double a0 = 3.14159265358979 / 4;
    EXPECT_NEAR(s.x[0], -std::cos(a0), 1e-6);
    EXPECT_NEAR(s.z[0], -0.9 * std::sin(a0), 1e-6);
    EXPECT_NEAR(s.x[1], 0, 1e-6);
    EXPECT_NEAR(s.z[1], -0.9, 1e-6);
    EXPECT_NEAR(s.z[2], 1.5 * -0.9, 1e-6);
    EXPECT_NEAR(s.x[3], 1.5 * -std::cos(a0), 1e-6);
    EXPECT_NEAR(s.y[2], 3.0, 1e-6);
    EXPECT_FLOAT_EQ(s.u[0], 0.25f);
    EXPECT_FLOAT_EQ(s.u[1], 0.5f);
}

TEST(MotionEffect, APuffPlaysItsSheetOnceAndEnds) {
    NetSystemBase world;
    world.frameStep = 0.125;
    SoundSource bang("bang", 1, false);
    NameTable::define("bang", &bang);
    // Grid 4 at 1/16 s a frame: 16 frames, a life of one second.
    auto* puff = new PuffEffect(&world, nullptr, 0, 0, 0, 1.0f, "dust", 4, 0.0625, "bang");
    EXPECT_EQ(puff->frameCount, 16);
    EXPECT_EQ(puff->columns, 4);
    EXPECT_EQ(puff->rows, 4);
    EXPECT_DOUBLE_EQ(puff->life, 1.0);
    EXPECT_EQ(puff->spriteCount, 4);
    EXPECT_EQ(puff->sound, &bang);
    puff->activateDirect(0);
    std::vector<int> frames;
    TaskManager& tasks = world.taskManager();
    for (int i = 0; i < 12 && tasks.firstTask(); ++i) {
        tasks.tick();
        if (tasks.firstTask()) frames.push_back(puff->frame);
    }
    // Two frames pass each game frame; the run whose elapsed time is past
    // the life releases it (one frame later).
    EXPECT_EQ(frames, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 0, 2}));
    EXPECT_EQ(tasks.firstTask(), nullptr);
    NameTable::clear();

    // In the simple render mode a puff is one flat quad.
    world.simpleRenderMode = 1;
    auto* flat = new PuffEffect(&world, nullptr, 0, 0, 0, 1.0f, "dust", 2, 0.1, "none");
    EXPECT_EQ(flat->spriteCount, 1);
    EXPECT_EQ(flat->sound, nullptr);
}

std::vector<std::string> marked;
void markMaterial(const char* name, int bits) {
    marked.push_back(std::string(name) + ":" + std::to_string(bits));
}

TEST(MotionEffect, AFlashMarksItsMaterial) {
    NetSystemBase world;
    setMaterialFlagHook(markMaterial);
    auto* flash = new FlashEffect(&world, nullptr, 0, 0, 0, 10.0f, "sky", "thunder");
    setMaterialFlagHook(nullptr);
    EXPECT_EQ(marked, std::vector<std::string>{"sky:256"});
    EXPECT_EQ(flash->frameCount, 7);
    EXPECT_EQ(flash->columns, 8);
    EXPECT_DOUBLE_EQ(flash->life, 0.7);
    EXPECT_DOUBLE_EQ(flash->soundGain, 0.8);
    EXPECT_EQ(flash->soundPlayed, 0);
    EXPECT_NEAR(flash->sprite(0).y[2], 40.0f, 1e-5);
}

}  // namespace
