// The collision view of a moving box at road-trace level 2: a mark on each
// box point, or the collision sphere's rings, over the body's own mark; and
// the damage table shown before the node is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"

namespace {

using movingtest::FakeMovingWorld;
using testkit::MovingScene;
using testkit::TestCrate;

// The camera is the world frame: it looks along +y from the origin onto a
// 640 × 480 surface. A body's own mark is four lines; a view mark follows.
constexpr size_t kBodyMarkLines = 4;

struct Seen {
    int x, y;
};

Seen seenAt(const qvVector& p) {
    return {static_cast<int>(320 + p.x / p.y * 320), static_cast<int>(240 - p.z / p.y * 240)};
}

class BoxCollisionViewTest : public ::testing::Test {
protected:
    // The view marks drawn (their centres and diagonal colours).
    std::vector<std::pair<Seen, int>> viewMarks() const {
        std::vector<std::pair<Seen, int>> marks;
        for (size_t i = kBodyMarkLines; i + 3 < fake.lines.size(); i += 4) {
            const auto& vertical = fake.lines[i];
            const auto& diagonal = fake.lines[i + 2];
            marks.push_back({{vertical.x0, (vertical.y0 + vertical.y1) / 2}, diagonal.colour});
        }
        return marks;
    }

    FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BoxCollisionViewTest, TheBoxDetailMarksEveryActivePoint) {
    auto* c = new TestCrate(scene, qvVector(0, 10, 0));
    fake.traceLevel = 2;
    c->refNode.render(0, nullptr);
    ASSERT_EQ(fake.lines.size(), kBodyMarkLines + 8 * 4);
    // The first corner, (-0.5, -0.5, -0.5) from the centre.
    const Seen corner = seenAt(qvVector(-0.5f, 9.5f, -0.5f));
    const auto& l = fake.lines;
    const size_t k = kBodyMarkLines;
    EXPECT_EQ(l[k].x0, corner.x);
    EXPECT_EQ(l[k].y0, corner.y - 3);
    EXPECT_EQ(l[k].y1, corner.y + 3);
    EXPECT_EQ(l[k].colour, 0);
    EXPECT_EQ(l[k + 1].x0, corner.x - 3);
    EXPECT_EQ(l[k + 1].x1, corner.x + 3);
    EXPECT_EQ(l[k + 2].x0, corner.x - 2);
    EXPECT_EQ(l[k + 2].y0, corner.y - 2);
    EXPECT_EQ(l[k + 2].x1, corner.x + 2);
    EXPECT_EQ(l[k + 2].y1, corner.y + 2);
    EXPECT_EQ(l[k + 2].colour, 5);
    EXPECT_EQ(l[k + 3].y0, corner.y + 2);
    EXPECT_EQ(l[k + 3].y1, corner.y - 2);

    // On its ball points the active set is what is marked.
    fake.lines.clear();
    c->add_col_point(1, qvVector(0, 0, -0.5f), 0);
    c->add_col_point(1, qvVector(0, 0, 0.5f), 0);
    c->ballPointOn[1] = 0;
    c->pointSet = 1;
    c->refNode.render(0, nullptr);
    ASSERT_EQ(fake.lines.size(), kBodyMarkLines + 4);
    EXPECT_EQ(viewMarks()[0].first.y, seenAt(qvVector(0, 10, -0.5f)).y);

    // Points behind the camera are left out.
    fake.lines.clear();
    c->pointSet = 0;
    c->setM(scene.room, translationMatrix(0, 1.2f, 0));  // the near corners 0.7 ahead
    c->refNode.render(0, nullptr);
    EXPECT_EQ(fake.lines.size(), kBodyMarkLines + 4 * 4);
    delete c;
}

TEST_F(BoxCollisionViewTest, AsABallTheSphereIsMarkedOnTwoRingsOfAsManyMarksAsItIsNear) {
    auto* c = new TestCrate(scene, qvVector(0, 10, 0));
    c->reset_Box_Collision_Detail(_MovingBox::MOVE_BOX_AS_BALL);
    fake.traceLevel = 2;
    c->refNode.render(0, nullptr);
    // 10 m away: 60 marks a ring, held to 20; the second ring skips the top.
    auto marks = viewMarks();
    ASSERT_EQ(marks.size(), 1u + 20 + 19);
    const Seen centre = seenAt(qvVector(0, 10, 0));
    EXPECT_EQ(marks[0].first.x, centre.x);
    EXPECT_EQ(marks[0].first.y, centre.y);
    EXPECT_EQ(marks[0].second, 4);
    const float R = c->out.collisionRadius;
    const Seen top = seenAt(qvVector(0, 10, R));
    EXPECT_EQ(marks[1].first.x, top.x);
    EXPECT_EQ(marks[1].first.y, top.y);
    EXPECT_EQ(marks[1].second, 5);
    // A quarter turn about y brings the top to the side.
    const Seen side = seenAt(qvVector(R, 10, 0));
    bool sideMarked = false;
    for (const auto& m : marks) sideMarked |= m.first.x == side.x && m.first.y == side.y;
    EXPECT_TRUE(sideMarked);

    // 100 m away: six marks a ring.
    fake.lines.clear();
    c->setM(scene.room, translationMatrix(0, 100, 0));
    c->refNode.render(0, nullptr);
    EXPECT_EQ(viewMarks().size(), 1u + 6 + 5);
    delete c;
}

TEST_F(BoxCollisionViewTest, OnlyLevelTwoShowsTheViewAndLowDetailsShowNone) {
    auto* c = new TestCrate(scene, qvVector(0, 10, 0));
    struct Case {
        int level, detail;
        size_t lines;
    } cases[] = {
        {0, 3, 0}, {1, 3, 0}, {3, 3, kBodyMarkLines}, {2, 0, kBodyMarkLines}, {2, 1, kBodyMarkLines}};
    for (const Case& k : cases) {
        fake.lines.clear();
        fake.traceLevel = k.level;
        c->reset_Box_Collision_Detail(k.detail);
        c->refNode.render(0, nullptr);
        EXPECT_EQ(fake.lines.size(), k.lines) << k.level << " " << k.detail;
    }
    delete c;
}

TEST_F(BoxCollisionViewTest, TheDamageTableIsShownWhenTheNodeIsDrawn) {
    qvCaseNode parts("parts");
    auto* c = new TestCrate(scene, qvVector(0, 10, 0));
    movingtest::giveTwoPartDamage(c, parts, 1, 1);
    int changed = 0, finished = 0;
    c->setDamageState(0, 1, &changed, &finished);
    EXPECT_EQ(parts.index, 0);
    c->refNode.render(0, nullptr);
    EXPECT_EQ(parts.index, 1);
    delete c;
}

}  // namespace
