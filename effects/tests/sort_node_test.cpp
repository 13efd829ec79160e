// The sort node draws its children nearest first; the twins stand for
// switch nodes met in the scene pass, draw them with child 1 at the
// captured place, and are collected at the end of the frame.
#include "effects/sort_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animated_fixture.h"
#include "effects/smoke_effects.h"
#include "render/leaf_nodes.h"
#include "testkit/effect_event_writer.h"

namespace {

using animated_test::AnimatedRoom;

class SortNodeTest : public ::testing::Test {
protected:
    SortNodeTest() { r.seeFrom(qvVector()); }
    SmokePuff* puffAt(float depth) {
        const MaterialFamily& s = effectMaterials.smoke;
        return smokePool->take(r.room.get(), qvVector(0, depth, 0), qvVector(), s.materials, s.count, 1.0f);
    }
    // The depth of each fan drawn, in order.
    std::vector<float> drawnDepths() {
        std::vector<float> depths;
        for (const std::vector<uint8_t>& v : r.view.gfx.keptVertices()) {
            float y;
            std::memcpy(&y, v.data() + 4, sizeof y);
            depths.push_back(y);
        }
        return depths;
    }
    AnimatedRoom r;
};

TEST_F(SortNodeTest, NearestFirst) {
    puffAt(5);
    puffAt(3);
    puffAt(9);
    r.view.gfx.keepVertices(true);
    EXPECT_EQ(r.sort->render(0, r.view.context.get()), 1);
    EXPECT_EQ(drawnDepths(), (std::vector<float>{3, 5, 9}));
    // The list itself is left in that order.
    std::vector<float> listed;
    for (qvNode* c = r.sort->childList(0); c; c = c->nextSibling()) {
        EXPECT_EQ(c->parent, r.sort.get());
        listed.push_back(static_cast<SpriteSetNode*>(c)->position.y);
    }
    EXPECT_EQ(listed, (std::vector<float>{3, 5, 9}));
}

TEST_F(SortNodeTest, EmptyOrHiddenItDrawsNothing) {
    EXPECT_EQ(r.sort->render(0, r.view.context.get()), 0);
    puffAt(4);
    r.sort->setShown(false);
    EXPECT_EQ(r.sort->render(0, r.view.context.get()), 0);
    EXPECT_EQ(r.view.gfx.count("drawPrimitive"), 0);
    // Any list asked for is list 0; the body reads nothing.
    SpriteSetNode extra("extra");
    EXPECT_EQ(r.sort->pushChild(3, &extra), 1);
    EXPECT_EQ(r.sort->childList(0), &extra);
    extra.detach();
}

TEST_F(SortNodeTest, PastAThousandTheRestFollowUnsorted) {
    std::vector<std::unique_ptr<SpriteSetNode>> nodes;
    // Pushed at the head: the first one made ends last, beyond the thousand
    // taken, and is the nearest of all.
    for (int i = 0; i < 1001; ++i) {
        nodes.push_back(std::make_unique<SpriteSetNode>("n"));
        nodes.back()->position = qvVector(0, i == 0 ? 0.5f : static_cast<float>(2000 - i), 0);
        r.sort->pushChild(0, nodes.back().get());
    }
    r.sort->render(0, r.view.context.get());
    std::vector<float> listed;
    for (qvNode* c = r.sort->childList(0); c; c = c->nextSibling())
        listed.push_back(static_cast<SpriteSetNode*>(c)->position.y);
    ASSERT_EQ(listed.size(), 1001u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end() - 1));
    EXPECT_EQ(listed.back(), 0.5f);
    for (auto& n : nodes) n->detach();
}

// A switch of three lists whose children note the list drawn and the
// world transform at that moment.
int drawnList = -1;
qvVector drawnAt;
int noteList0(int, RenderContext* ctx, qvNode*) {
    drawnList = 0;
    drawnAt = ctx->worldTop().row[3];
    return 1;
}
int noteList1(int, RenderContext* ctx, qvNode*) {
    drawnList = 1;
    drawnAt = ctx->worldTop().row[3];
    return 1;
}

class TwinsTest : public SortNodeTest {
protected:
    TwinsTest() {
        sort = new SortNode();
        r.world.foreground->pushChild(0, sort);
        lamp = new qvCaseNode("lamp");
        lamp->setListCount(3);
        auto* off = new CallbackNode("off");
        off->drawCallback = reinterpret_cast<void*>(&noteList0);
        auto* on = new CallbackNode("on");
        on->drawCallback = reinterpret_cast<void*>(&noteList1);
        lamp->pushChild(0, off);
        lamp->pushChild(1, on);
        glow = testkit::staticGlowNode().release();
        lamp->pushChild(0, glow);
        lamp->radius = 1;
        r.world.foreground->pushChild(0, lamp);
        makeTwinsCollector(r.room.get());
    }
    ~TwinsTest() override { forgetTwinsRoom(); }

    SortNode* sort;
    qvCaseNode* lamp;
    CallbackNode* glow;
};

TEST_F(TwinsTest, ATwinDrawsChildOneAtTheCapturedPlaceThenLeavesChildZero) {
    ASSERT_NE(twinsCollector(), nullptr);
    EXPECT_EQ(twinsCollector()->priority(), 1);
    lamp->index = 2;  // another child selected before
    r.view.context->pushMatrix(translationMatrix(qvVector(0, 20, 0)), 0);
    EXPECT_EQ(staticGlowGenerator(0, r.view.context.get(), glow), 1);
    r.view.context->popMatrix();
    EXPECT_EQ(twinsCollector()->used(), 1u);
    ASSERT_NE(sort->childList(0), nullptr);
    EXPECT_STREQ(sort->childList(0)->getName(), "qvNodeCallN");
    drawnList = -1;
    EXPECT_EQ(sort->render(0, r.view.context.get()), 1);
    EXPECT_EQ(drawnList, 1);
    EXPECT_FLOAT_EQ(drawnAt.y, 20);
    EXPECT_EQ(lamp->index, 0);
    // The frame's end takes the twins out again.
    r.frame();  // the collector's first run comes a frame later
    r.frame();
    EXPECT_EQ(sort->childList(0), nullptr);
    EXPECT_EQ(twinsCollector()->used(), 0u);
    // A run with no twin used only resets and re-arms.
    r.frame();
    EXPECT_EQ(twinsCollector()->pendingActivations(), 1);
}

TEST_F(TwinsTest, TheHundredAndFirstGlowOfAFrameIsIgnored) {
    for (int i = 0; i < 101; ++i) staticGlowGenerator(0, r.view.context.get(), glow);
    EXPECT_EQ(twinsCollector()->used(), 100u);
    int hung = 0;
    for (qvNode* c = sort->childList(0); c; c = c->nextSibling()) ++hung;
    EXPECT_EQ(hung, 100);
}

TEST_F(TwinsTest, WithoutTheSortNodeThereIsNoCollectorAndGlowsDoNothing) {
    sort->detach();
    delete sort;
    makeTwinsCollector(r.room.get());
    EXPECT_EQ(twinsCollector(), nullptr);
    EXPECT_EQ(staticGlowGenerator(0, r.view.context.get(), glow), 1);
    // Remade for the remembered room; none once it is forgotten.
    forgetTwinsRoom();
    remakeTwinsCollector();
    EXPECT_EQ(twinsCollector(), nullptr);
}

}  // namespace
