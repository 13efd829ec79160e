// Thunder: the ten-second rhythm of its flashes, where a flash stands, the
// fog lit for one frame, and the thunder sound at the end of the flash.
#include "effects/thunder.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/pos_angles.h"
#include "platform/crt.h"
#include "render/leaf_nodes.h"
#include "weather_fixture.h"

namespace {

using weather_test::RecordingView;
using weather_test::SkyScene;

struct ThunderWorld {
    ThunderWorld() {
        view.background = scene.group("Background_object");
        view.room = scene.group("room_aa");
        world = std::make_unique<NetSystemBase>();
        thunder = new thunders(world.get(), &view, "flash", "thunderSound", 10.0, 0.3);
        thunder->activateDirect(1);
    }
    ~ThunderWorld() { world.reset(); }
    void frames(int n, double step) {
        for (int i = 0; i < n; ++i) world->runFrame(step);
    }
    // The flash sprite hung under a node, or null.
    static SpriteSetNode* flashUnder(qvNode* parent) {
        qvNode* child = parent->childList(0);
        return child && child->getType() == ntSpriteSet ? static_cast<SpriteSetNode*>(child) : nullptr;
    }

    SkyScene scene;
    RecordingView view;
    std::unique_ptr<NetSystemBase> world;
    thunders* thunder;
};

TEST(ThunderTest, AFlashEveryTenSecondsNotAtExactlyTen) {
    ThunderWorld w;
    // Half-second frames: the total time reaches exactly 10.0 after 20.
    w.frames(20, 0.5);
    EXPECT_EQ(w.world->totalTime, 10.0);
    EXPECT_EQ(w.thunder->flashes, 0);
    w.frames(1, 0.5);
    EXPECT_EQ(w.thunder->flashes, 1);
    EXPECT_EQ(w.thunder->lastFlashTime, 10.5);
    EXPECT_TRUE(w.thunder->thunderFlags & kThunderFlashOn);
    // The flash bit clears a second later.
    w.frames(2, 0.5);
    EXPECT_TRUE(w.thunder->thunderFlags & kThunderFlashOn);
    w.frames(1, 0.5);
    EXPECT_FALSE(w.thunder->thunderFlags & kThunderFlashOn);
    // Disabled: nothing, however long.
    w.thunder->thunderFlags |= kThunderDisabled;
    w.frames(60, 0.5);
    EXPECT_EQ(w.thunder->flashes, 1);
    // Enabled again, the next frame throws one.
    w.thunder->thunderFlags &= ~kThunderDisabled;
    w.frames(1, 0.5);
    EXPECT_EQ(w.thunder->flashes, 2);
}

TEST(ThunderTest, WhereTheFlashStands) {
    ThunderWorld w;
    // The camera looks along x, 100 up from (1000, 2000, 100).
    qvSystem& room = *w.world;
    matrixToPosAngles(qvMatrix({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1000, 2000, 100}), room.x, room.y, room.z,
                      room.yaw, room.pitch, room.roll);
    platform::crtSrand(77);
    w.frames(21, 0.5);
    ASSERT_EQ(w.thunder->flashes, 1);
    platform::crtSrand(77);
    const float offset = static_cast<float>(platform::crtRand() % 600 - 300);
    SpriteSetNode* flash = ThunderWorld::flashUnder(w.view.background);
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->position.x, 1000 + 300);
    EXPECT_FLOAT_EQ(flash->position.y, 2000 - offset);
    EXPECT_FLOAT_EQ(flash->position.z, 20);  // always 20 up, whatever the camera's height

    // Without a background node it hangs under the camera's room.
    w.view.background = nullptr;
    w.frames(21, 0.5);
    EXPECT_NE(ThunderWorld::flashUnder(w.view.room), nullptr);
}

TEST(ThunderTest, TheFlashLightsTheFogForOneFrame) {
    ThunderWorld w;
    w.view.fog.setEntry(8, 10, 20, 30);
    w.frames(21, 0.5);
    ASSERT_EQ(w.thunder->flashes, 1);
    auto fog = [&] {
        const uint8_t* e = w.view.fog.rgb() + 8 * 3;
        return std::vector<int>{e[0], e[1], e[2]};
    };
    EXPECT_EQ(fog(), (std::vector<int>{10, 20, 30}));  // created; its first run is next frame
    w.frames(1, 0.1);
    EXPECT_EQ(fog(), (std::vector<int>{235, 235, 255}));
    w.frames(1, 0.1);
    EXPECT_EQ(fog(), (std::vector<int>{10, 20, 30}));

    // The flash goes at the end of its life (0.7 s).
    ASSERT_NE(ThunderWorld::flashUnder(w.view.background), nullptr);
    w.frames(8, 0.1);
    EXPECT_EQ(ThunderWorld::flashUnder(w.view.background), nullptr);
}

TEST(ThunderTest, TheFogStaysWhenTheViewSaysSo) {
    for (int variant = 0; variant < 2; ++variant) {
        ThunderWorld w;
        if (variant == 0) w.view.options = kViewNoFlashFog;
        if (variant == 1) w.view.depth = 4;
        w.view.fog.setEntry(8, 10, 20, 30);
        w.frames(23, 0.5);
        ASSERT_EQ(w.thunder->flashes, 1);
        EXPECT_EQ(w.view.fog.rgb()[8 * 3], 10) << variant;
    }
}

TEST(ThunderTest, TheSoundPlaysOnceAtTheEndOfTheLife) {
    NetSystemBase world;
    world.frameStep = 0.1;
    RecordingView view;
    auto* flash = new LightningFlash(&world, &view, nullptr, 0, 0, 20, 20, "flash", "thunderSound");
    flash->activateDirect(1);
    // A life of 0.7 s at 0.1 s a frame.
    int playedAt = -1;
    for (int frame = 0; frame < 12 && flash; ++frame) {
        world.runFrame(0.1);
        if (playedAt < 0 && flash->soundPlayed) playedAt = frame;
        if (flash->elapsed > flash->life) flash = nullptr;  // released next frame
    }
    EXPECT_EQ(playedAt, 7);
}

}  // namespace
