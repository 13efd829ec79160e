// Pedestrians turn about the vertical to face the camera and are drawn
// together by the one PeopleNode; welding sparkles throw announced bursts;
// the effect light level follows the weather's light.
#include "effects/pedestrians.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animated_fixture.h"
#include "effects/effect_event.h"
#include "effects/spawners.h"
#include "net/event_packet.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "testkit/effect_event_writer.h"

namespace {

using animated_test::AnimatedRoom;
using animated_test::near;

// Calls the two generators by hand on nodes from the testkit. peopleGenerator queues one quad in
// the PeopleNode and returns 1, or returns 0 and queues nothing; rendering the node empties the
// queue, so a test reads its quads before that. Sparks are seen through noteBurst, which leaves
// the size of the latest burst in lastBurst, where −1 means none. The node, the spark emitter and
// the landscape inputs are global and are put back after use.
int lastBurst = -1;
void noteBurst(const qvVector&, const qvVector&, int n) {
    lastBurst = n;
}

class PedestriansTest : public ::testing::Test {
protected:
    PedestriansTest() {
        // The town has materials for numbers 0 and 3 only, so the walker, number 3, can be drawn
        // and a pedestrian numbered 7 cannot.
        town.setMaterialNames({"people0", "people3"});
        makePeopleNode(&group);
        walker = testkit::standingPedestrian(qvVector(10, 20, 0), 3);
        walker->module = &town;
    }
    ~PedestriansTest() override {
        // Runs before the members are destroyed, so the node leaves its group while the group
        // still exists.
        releasePeopleNode();
        landscapeInputs = LandscapeInputs{};
    }
    // A camera at `eye` whose depth axis is `forward` and right axis `right`.
    void look(const qvVector& eye, const qvVector& right, const qvVector& forward, const qvVector& up) {
        // World to camera: the world axes' images are the rows of the
        // transposed basis.
        qvMatrix m(qvVector(right.x, forward.x, up.x), qvVector(right.y, forward.y, up.y),
                   qvVector(right.z, forward.z, up.z), qvVector());
        // The translation is minus the rotated eye, which puts the eye at the camera's origin.
        m.row[3] = rotate(eye, m) * -1.0f;
        r.view.context->setCamera(m, qvMatrix());
    }
    AnimatedRoom r;
    qvModule town{"town"};
    qvGroupNode group{"afterThis"};
    std::unique_ptr<CallbackNode> walker;
};

TEST_F(PedestriansTest, SeenFromTheSideTheQuadFacesTheCameraUpright) {
    // Looking along +x.
    look(qvVector(0, 20, 1), qvVector(0, -1, 0), qvVector(1, 0, 0), qvVector(0, 0, 1));
    ASSERT_EQ(peopleGenerator(0, r.view.context.get(), walker.get()), 1);
    ASSERT_EQ(peopleNode()->count(), 1);
    const PeopleVertex* q = peopleNode()->quad(0);
    const qvVector a(q[0].x, q[0].y, q[0].z), b(q[1].x, q[1].y, q[1].z), c(q[2].x, q[2].y, q[2].z);
    // Corners 0 and 1 are the feet, 1 apart, and corner 2 stands 1.8 above corner 1.
    EXPECT_NEAR(length(b - a), 1, 1e-5);
    EXPECT_NEAR(c.z - b.z, 1.8f, 1e-5);
    // Across the view direction, the normal back towards the camera.
    EXPECT_NEAR((b - a).x, 0, 1e-5);
    // The camera's right is −y, so the left corner lies half a width towards +y: 20 + 0.5.
    EXPECT_TRUE(near(a, qvVector(10, 20.5f, 0)));
    EXPECT_TRUE(near(qvVector(q[0].nx, q[0].ny, q[0].nz), qvVector(-1, 0, 0)));
    EXPECT_EQ(q[2].u, 1.0f);
    EXPECT_EQ(q[2].v, 0.0f);
}

TEST_F(PedestriansTest, SeenFromStraightAboveTheRightAxisIsX) {
    // A view straight down has no horizontal part to turn the quad by, so a fixed axis has to
    // serve.
    look(qvVector(10, 20, 50), qvVector(1, 0, 0), qvVector(0, 0, -1), qvVector(0, 1, 0));
    ASSERT_EQ(peopleGenerator(0, r.view.context.get(), walker.get()), 1);
    const PeopleVertex* q = peopleNode()->quad(0);
    EXPECT_TRUE(near(qvVector(q[1].x - q[0].x, q[1].y - q[0].y, q[1].z - q[0].z), qvVector(1, 0, 0)));
}

TEST_F(PedestriansTest, NoneInAPlayedBackTrackButInTheDemonstration) {
    r.seeFrom(qvVector(10, 0, 1));
    // Replay state 2 suppresses pedestrians, while state 3 lets them through.
    r.link.replay = 2;
    EXPECT_EQ(peopleGenerator(0, r.view.context.get(), walker.get()), 0);
    r.link.replay = 3;
    EXPECT_EQ(peopleGenerator(0, r.view.context.get(), walker.get()), 1);
}

TEST_F(PedestriansTest, WrongWordsOrAMissingMaterialDrawNothing) {
    r.seeFrom(qvVector(10, 0, 1));
    auto lost = testkit::standingPedestrian(qvVector(), 7);
    lost->module = &town;
    EXPECT_EQ(peopleGenerator(0, r.view.context.get(), lost.get()), 0);
    auto cut = testkit::standingPedestrian(qvVector(), 3);
    cut->module = &town;
    // The number is valid here; the tag's word count alone makes the generator refuse the node.
    cut->tag.wordCount = 21;
    EXPECT_EQ(peopleGenerator(0, r.view.context.get(), cut.get()), 0);
    EXPECT_EQ(peopleGenerator(0, nullptr, walker.get()), 0);
    EXPECT_EQ(peopleNode()->count(), 0);
}

TEST_F(PedestriansTest, AllAreDrawnTogetherWithCullingOffAndTheHundredAndFirstIsDropped) {
    r.seeFrom(qvVector(10, 0, 1));
    for (int i = 0; i < 101; ++i) peopleGenerator(0, r.view.context.get(), walker.get());
    EXPECT_EQ(peopleNode()->count(), 100);
    r.view.gfx.clearLines();
    EXPECT_EQ(peopleNode()->render(0, r.view.context.get()), 1);
    EXPECT_EQ(r.view.gfx.count("drawPrimitive TriangleFan 0x112 4"), 100);
    // One more change than there are quads, and the last one leaves clockwise culling set for
    // whatever is drawn next.
    EXPECT_EQ(r.view.gfx.count("setRenderState CullMode"), 101);
    EXPECT_EQ(r.view.gfx.renderState(platform::GfxRenderState::CullMode), platform::kGfxCullCw);
    EXPECT_EQ(peopleNode()->count(), 0);
    // Nothing queued: nothing drawn; a hidden node drops its queue.
    EXPECT_EQ(peopleNode()->render(0, r.view.context.get()), 0);
    peopleGenerator(0, r.view.context.get(), walker.get());
    // A hidden node still has to empty its queue, or old quads would pile up and show once it is
    // visible again.
    peopleNode()->setShown(false);
    EXPECT_EQ(peopleNode()->render(0, r.view.context.get()), 0);
    EXPECT_EQ(peopleNode()->count(), 0);
}

TEST_F(PedestriansTest, TheNodeSitsAtTheHeadOfItsGroupAndLeavesIt) {
    EXPECT_EQ(group.childList(0), peopleNode());
    EXPECT_STREQ(peopleNode()->getName(), "PeopleNode");
    // The fixture's destructor releases once more, so a release without a node has to be harmless.
    releasePeopleNode();
    EXPECT_EQ(group.childList(0), nullptr);
    EXPECT_EQ(peopleNode(), nullptr);
}

TEST_F(PedestriansTest, WeldingThrowsAnnouncedBurstsInAboutFortyPercentOfFrames) {
    installSparkEmitter(&noteBurst);
    EventPacket packet;
    r.link.packet = &packet;
    r.link.role = 1;
    auto welder = testkit::weldingNode(qvVector(1, 2, 3), qvVector(0, 0, 1));
    int bursts = 0;
    for (int i = 0; i < 1000; ++i) {
        // Cleared before each call, so that an old burst is not counted again.
        lastBurst = -1;
        ASSERT_EQ(weldingSparklesGenerator(0, r.view.context.get(), welder.get()), 1);
        if (lastBurst < 0) continue;
        // The bounds fit six sparks per unit of speed, cut to a whole number: 3.2 × 6 = 19.2 gives
        // 19, and 16 × 6 gives 96.
        ++bursts;
        // |v| from 3.2 to 16: 19 to 96 sparks.
        EXPECT_GE(lastBurst, 19);
        EXPECT_LE(lastBurst, 96);
    }
    // At 40 percent, 1000 calls give 400 bursts with a standard deviation of about 15.5, so a
    // margin of 70 is wide enough for chance.
    EXPECT_GT(bursts, 330);
    EXPECT_LT(bursts, 470);
    // Each burst thrown adds exactly one record to the packet.
    EXPECT_EQ(packet.recordCount(), bursts);
    welder->tag.wordCount = 5;
    EXPECT_EQ(weldingSparklesGenerator(0, r.view.context.get(), welder.get()), 0);
    EXPECT_EQ(weldingSparklesGenerator(0, r.view.context.get(), nullptr), 0);
    installSparkEmitter(nullptr);
}

TEST_F(PedestriansTest, TheEffectLightIsThreeQuartersOfTheSceneLight) {
    // The two ends, 1 and 0, show a plain factor with no base light added.
    landscapeInputs.sceneLight = 1;
    EXPECT_FLOAT_EQ(effectLightLevel(), 0.75f);
    landscapeInputs.sceneLight = 0;
    EXPECT_FLOAT_EQ(effectLightLevel(), 0.0f);
}

}  // namespace
