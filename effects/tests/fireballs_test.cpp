// A fireball rises for two seconds throwing smoke, vapour and ever fewer
// fire pieces; a pump's fireball does it in the station's frame, spreads
// flat under the canopy and leaves two long fires at the pump.
#include "effects/fireballs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fire_fixture.h"

namespace {

using fire_test::FireTest;
using fire_test::sameVector;

TEST(Canopy, APieceRisingIntoTheCanopyIsFlattenedUnderIt) {
    struct Case {
        qvVector point, velocity;
        bool flattened;
    };
    for (const Case& c : {
             Case{{0, 5, 3.5f}, {0, 0, 2}, true},       // reaches 5 within the canopy
             Case{{0, 5, 2.5f}, {0, 0, 2}, true},       // exactly 4 counts
             Case{{0, 5, 2.4f}, {0, 0, 2}, false},      // stays below
             Case{{10, 12, 3.9f}, {0, 0, 1}, true},     // on the corner: bounds included
             Case{{10.1f, 5, 3.9f}, {0, 0, 1}, false},  // beside the canopy
             Case{{0, -0.1f, 3.9f}, {0, 0, 1}, false},  // in front of it
             Case{{9, 11, 3.9f}, {2, 2, 1}, false},     // carried out from under it
             Case{{0, 6, 5}, {0, 0, -0.5f}, true},      // above, falling: still ends on it
         }) {
        qvVector p = c.point, v = c.velocity;
        EXPECT_EQ(flattenUnderCanopy(p, v), c.flattened) << c.point.x << " " << c.point.y << " " << c.point.z;
        if (c.flattened) {
            EXPECT_TRUE(sameVector(p, qvVector(c.point.x, c.point.y, kCanopyHeight)));
            EXPECT_TRUE(sameVector(v, qvVector(c.velocity.x, c.velocity.y, 0)));
        } else {
            EXPECT_TRUE(sameVector(p, c.point));
            EXPECT_TRUE(sameVector(v, c.velocity));
        }
    }
}

TEST_F(FireTest, ATankerFireballRisesAndItsFirePiecesStopAfterTwoSeconds) {
    const qvVector p(3, 4, 5);
    auto* ball = new mnBlow2(room.get(), p);
    ASSERT_EQ(fire_test::bursts.size(), static_cast<size_t>(kTankerFireballBursts));
    for (const auto& b : fire_test::bursts) {
        EXPECT_TRUE(sameVector(b.position, p));
        EXPECT_GE(b.velocity.z, 2);
        EXPECT_LE(b.velocity.z, 4);
        EXPECT_LE(std::fabs(b.velocity.x), 4);
        EXPECT_LE(std::fabs(b.velocity.y), 4);
    }
    ball->activateDirect(1);
    int fireEarly = 0, fireLate = 0, lastFrame = 0;
    for (int i = 0; i < 200 && !tasks<mnBlow2>("mnBlow2").empty(); ++i) frames(1);
    EXPECT_TRUE(tasks<mnBlow2>("mnBlow2").empty());
    for (const auto& piece : fire_test::pieces) {
        lastFrame = std::max(lastFrame, piece.frame);
        if (piece.type == 2) {
            (piece.frame < 60 ? fireEarly : fireLate)++;
            EXPECT_FLOAT_EQ(piece.startSize, 3.0f);
            EXPECT_FLOAT_EQ(piece.endSize, 4.5f);
            EXPECT_FLOAT_EQ(piece.life, 0.5f);
        } else if (piece.life == 0.75f) {
            EXPECT_TRUE(piece.type == 0 || piece.type == 1);
            EXPECT_FLOAT_EQ(piece.startSize, 3.0f);
            EXPECT_FLOAT_EQ(piece.endSize, 6.0f);
            EXPECT_FLOAT_EQ(piece.extra, 3.0f);
        } else {
            EXPECT_FLOAT_EQ(piece.life, 3.0f);
            EXPECT_TRUE(sameVector(piece.position, p));
            EXPECT_FLOAT_EQ(piece.startSize, 1.0f);
            EXPECT_FLOAT_EQ(piece.extra, 0.0f);
        }
    }
    // 30 smoke and vapour pieces every run for 2 s; fire pieces grow rare.
    const int runs = lastFrame;
    EXPECT_GE(runs, 120);
    EXPECT_LE(runs, 122);
    EXPECT_GT(fireEarly, 2 * fireLate);
    EXPECT_GT(fireLate, 0);
}

TEST_F(FireTest, APumpFireballSpreadsUnderTheCanopyAndLeavesTwoLongFires) {
    // The station stands at (100, 0, 0) turned a quarter about z.
    qvMatrix placement = rotationZ(1.5707963f);
    placement.row[3] = qvVector(100, 0, 0);
    auto* ball = new mnBlow3(room.get(), placement, qvVector(0, 1, 1));
    ball->pump = 1;
    ball->station = this;
    ball->callback = [](int, int, void*) { return 0; };
    ASSERT_EQ(fire_test::bursts.size(), static_cast<size_t>(kPumpFireballBursts));
    const qvVector pumpAt = placement.transformPoint(qvVector(0, 1, 1));
    for (const auto& b : fire_test::bursts) EXPECT_NEAR(length(b.position - pumpAt), 0, 1e-4);
    ball->activateDirect(1);
    for (int i = 0; i < 200 && !tasks<mnBlow3>("mnBlow3").empty(); ++i) frames(1);
    const qvMatrix back = inverse(placement);
    int flattened = 0;
    for (const auto& piece : fire_test::pieces) {
        const qvVector local = back.transformPoint(piece.position);
        // Nothing is thrown from above the canopy where the piece's path
        // stays under it (pieces start within 2 of the pump and drift at
        // most 1.125 in 0.75 s).
        if (local.y >= 1.2f) {
            EXPECT_LE(local.z, kCanopyHeight + 1e-3f);
        }
        if (std::fabs(local.z - kCanopyHeight) < 1e-3f && std::fabs(piece.velocity.z) < 1e-5f) ++flattened;
    }
    EXPECT_GT(flattened, 50);
    const auto fires = tasks<mnFire>("mnFire");
    ASSERT_EQ(fires.size(), 2u);
    const mnFire* flames = fires[0]->longFire ? fires[0] : fires[1];
    const mnFire* smoke = fires[0]->longFire ? fires[1] : fires[0];
    EXPECT_EQ(flames->longFire, 1);
    EXPECT_EQ(smoke->longFire, 0);
    for (const mnFire* f : fires) {
        EXPECT_NEAR(length(f->position - placement.transformPoint(qvVector(0, 1, 0))), 0, 1e-4);
        EXPECT_NEAR(length(f->velocity - qvVector(0, 0, 4)), 0, 1e-5);
        EXPECT_FLOAT_EQ(f->smokeIntensity, 0.7f);
    }
    EXPECT_GE(flames->life, 60);
    EXPECT_LE(flames->life, 90);
    EXPECT_GE(smoke->life, 30);
    EXPECT_LE(smoke->life, 45);
    const auto notices = tasks<BenzoNotify>("BenzoNotify");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->pump, 1);
    EXPECT_EQ(notices[0]->station, this);
    EXPECT_FLOAT_EQ(notices[0]->life, flames->life);
}

}  // namespace
