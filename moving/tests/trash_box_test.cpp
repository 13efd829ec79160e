// Roadside objects: what each kind makes, standing on the ground, a hit
// that tumbles one until it rests, impact damage, the variant message and
// the shadow.
#include "moving/trash_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/pos_angles.h"
#include "moving/ovation_item.h"
#include "moving/roadside_registry.h"
#include "moving/tests/moving_test_support.h"
#include "testkit/item_message_writer.h"
#include "testkit/roadside_fixture.h"

namespace trash_box_test {

using movingtest::FakeMovingWorld;
using movingtest::RecordedScene;

// These are AO numbers, not kinds. The makers map them: kBin gives kind 0, while kTree leads to
// subtype 6, which the host maker refuses.
constexpr int kBin = 1, kCrate = 2, kBall = 51, kKiosk = 61, kTree = 81;

// The members are built in the order of their declaration and before the constructor body, so the
// kinds load into a world that already exists. The destructor body runs before any member goes, so
// the types and names are cleared while that world still stands.
class TrashBoxTest : public ::testing::Test {
protected:
    TrashBoxTest() { testkit::loadRoadsideKinds(); }
    ~TrashBoxTest() override {
        clearTrashBoxTypes();
        NameTable::clear();
    }

    // A roadside object of the AO number standing at (x, y) on the road.
    _MovingItem* make(int ao, float x, float y, const char* name) {
        // Every object is put 3 m above the road. Box kinds drop to the ground while they are
        // built, and a ball stays at this height.
        const qvMatrix at = translationMatrix(x, y, 3);
        return makeHostRoadsideObject(&scene().world, scene().room, scene().ballObject(0.5f, name), at, ao, 0,
                                      0);
    }
    testkit::MovingScene& scene() { return recorded.scene; }

    FakeMovingWorld fake;
    nettest::Warnings warned;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    RecordedScene recorded;
};

// Gives null for an item of another class, such as a ball. Damage boxes and trees pass, since both
// derive from _TrashBox.
_TrashBox* asTrash(_MovingItem* item) {
    return dynamic_cast<_TrashBox*>(item);
}


TEST_F(TrashBoxTest, EachKindMakesItsObjectStandingOnTheGround) {
    _TrashBox* bin = asTrash(make(kBin, 0, 0, "bin"));
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->boxKind, _MovingBox::kRoadsideObject);
    EXPECT_EQ(bin->kind, 0);
    EXPECT_EQ(bin->mass, 20);
    EXPECT_EQ(bin->nBoxPoints, 8);
    EXPECT_EQ(bin->nColPlanes, 6);
    EXPECT_FLOAT_EQ(bin->wallRestitution, 0.4f);
    // A new object is not scheduled: it stands still until something wakes or hits it.
    EXPECT_EQ(bin->scheduled, 0);
    EXPECT_NE(bin->modeWord & _MovingItem::kModeMayStop, 0);
    // Dropped from 3 m onto the road: its lowest corners touch it.
    EXPECT_NEAR(bin->M.row[3].z, 0.5f, 0.02f);
    // configure copies the net id into the cluster, so variant messages carry the id of the object
    // they belong to.
    EXPECT_EQ(bin->cluster.messageId, bin->netId);

    EXPECT_NE(dynamic_cast<_DamageBox*>(make(kKiosk, 5, 0, "kiosk")), nullptr);
    // The bin made earlier asked for no damage table. Only the constructors of _DamageBox do, so
    // one kiosk makes one table.
    EXPECT_EQ(fake.damageTables, 1);
    auto* ball = dynamic_cast<_OvationItem*>(make(kBall, -5, 0, "ball"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->shape, _MovingItem::kShapeSphere);
    // A ball is not dropped: it stays where it was put.
    EXPECT_NEAR(ball->M.row[3].z, 3, 1e-5);
    // The home matrix of a ball lies 10 above the place it was put: 3 + 10 = 13.
    EXPECT_NEAR(ball->homeMatrix.row[3].z, 13, 1e-5);
}

TEST_F(TrashBoxTest, KindsNoFactoryMakesStopTheProgram) {
    // The exit happens in a child process, so this process goes on. Whatever the child kept in
    // memory is lost with it, which is why the text is read back from the log file.
    EXPECT_EXIT(make(0, 0, 0, "none"), testing::ExitedWithCode(1), "");
    EXPECT_NE(
        dir.read("warn.log").find("createHostTrash #1: AOnumberTech(=0)->numberTech(=0) of anmobj(none) "),
        std::string::npos);
    // An AO number that has a record gets past the first check and is stopped by the second, on
    // its subtype. The two texts tell the cases apart.
    EXPECT_EXIT(make(kTree, 0, 0, "tree"), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("createHostTrash #2: SubType(=6) (subNum=0) of anmobj(s=tree) "),
              std::string::npos);
}

TEST_F(TrashBoxTest, AHitTumblesTheObjectUntilItRestsAgain) {
    _TrashBox* crate = asTrash(make(kCrate, 0, 0, "crate"));
    const qvVector start = crate->M.row[3];
    // The ball starts 3 short of the crate on the x axis and moves towards it at 12, so contact
    // comes after about a quarter of a second, well inside the 600 frames.
    testkit::TestBall ball(scene(), qvVector(-3, 0, 0.8f), 0.3f, 50);
    ball.set_V(qvVector(12, 0, 0), "test");
    ball.make_out();
    bool moved = false;
    int frames = 0;
    for (; frames < 600; ++frames) {
        scene().frame();
        // The flag is latched because scheduled falls back to 0 at rest. Without it the loop would
        // take the crate's first, untouched frames for the end of the tumble.
        moved = moved || crate->scheduled;
        if (moved && !crate->scheduled) break;
    }
    EXPECT_TRUE(moved);
    // Also catches a crate that never rests: the loop then ends at its bound of 600 with scheduled
    // still set.
    EXPECT_EQ(crate->scheduled, 0) << "still moving after " << frames << " frames";
    EXPECT_GT(crate->M.row[3].x - start.x, 0.1f);
    EXPECT_LT(length(crate->V), 0.5f);
    EXPECT_GT(crate->M.row[3].z, 0.3f);  // on the road, not in it
}

TEST_F(TrashBoxTest, ImpactsDamageOnlyFromTheSideAndAboveTheThreshold) {
    auto* kiosk = dynamic_cast<_DamageBox*>(make(kKiosk, 0, 0, "kiosk"));
    ASSERT_NE(kiosk, nullptr);
    // Both points are given in the kiosk's frame and turned into world points, since onImpact
    // takes world points and brings them back through invM.
    const qvVector side = kiosk->M.transformPoint(qvVector(0, 0.5f, 0));
    const qvVector top = kiosk->M.transformPoint(qvVector(0, 0, 0.5f));
    // The impulses are written as a velocity change times a mass of 200. This one comes to 1.9,
    // just under the threshold of 2.
    kiosk->onImpact(side, qvVector(0, 1.9f * 200, 0));
    // A change of 30 is far over the threshold, but the direction to the point is (0, 0, 1). Its z
    // outweighs x and y, so it counts as a hit from above.
    kiosk->onImpact(top, qvVector(0, 0, -30.0f * 200));
    EXPECT_TRUE(fake.parts.empty());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(kiosk->damageTable[i].value, 0) << i;

    // The direction to the point is (0, 1, 0), so entries 1 to 3 take the full deformation and
    // entry 2 takes about half as much again. Entry 0 is never touched by an impact.
    kiosk->onImpact(side, qvVector(0, -30.0f * 200, 0));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(kiosk->damageTable[i].index, 2) << i;
    EXPECT_EQ(kiosk->damageTable[0].index, 0);
    // One impact makes one throw, however many entries it changed.
    ASSERT_EQ(fake.parts.size(), 1u);
    // Three entries changed and reached their last state.
    EXPECT_EQ(fake.parts[0].count, 20);
    EXPECT_FLOAT_EQ(fake.parts[0].size, 0.225f);
    // A body without a damage table throws nothing.
    asTrash(make(kBin, 5, 0, "bin"))->onImpact(side, qvVector(0, -30.0f * 20, 0));
    EXPECT_EQ(fake.parts.size(), 1u);

    // The damage shows on the model through the game's table display.
    qvCaseNode roof("DamageRoofKey");
    // Three cases, 0 to 2, so that the last damage state, 2, has a case to show.
    roof.setListCount(3);
    kiosk->damageTable[1].node = &roof;
    kiosk->applyDamage();
    ASSERT_EQ(fake.shownTables.size(), 1u);
    EXPECT_EQ(fake.shownTables[0].first, kiosk->damageTable);
    EXPECT_EQ(fake.shownTables[0].second, 9);
    EXPECT_EQ(roof.index, 2);
    // The node is a local variable of this test, so the table must let go of it before it is
    // destroyed.
    kiosk->damageTable[1].node = nullptr;
}

TEST_F(TrashBoxTest, TheVariantTravelsFromTheHostAndBadMessagesAreRefused) {
    // The cluster names go in before the types load and the bin is made. A new bin shows variant 0
    // at once, so bin1_car_cl is active without any call from here.
    fake.clusters = {"bin1_car_cl", "bin2_car_cl"};
    loadTrashBoxTypes();
    _TrashBox* bin = asTrash(make(kBin, 0, 0, "bin"));
    EXPECT_EQ(fake.activated, std::vector<std::string>{"bin1_car_cl"});
    // On the host a change of variant does three things: the old cluster goes off, the new one
    // comes on, and one message tells the guests.
    bin->cluster.setVariant(1, bin);
    EXPECT_EQ(fake.deactivated, std::vector<std::string>{"bin1_car_cl"});
    EXPECT_EQ(fake.activated.back(), "bin2_car_cl");
    const auto sent = recorded.messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], testkit::variantMessage(bin->netId, 1, 1));

    // A guest copy takes the variant from the message.
    const qvMatrix at = translationMatrix(4, 0, 3);
    auto* copy = asTrash(makeGuestRoadsideObject(&scene().world, scene().room,
                                                 scene().ballObject(0.5f, "bin"), at, kBin, 1, 0, 5000));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cluster.guest, 1);
    // Sends the bytes through the channel's routing, so the object is found by its net id as for a
    // received message. A result of 1 means the message was taken.
    const auto apply = [&](const std::vector<uint8_t>& m) {
        return routeNetMessage(movingItemChannelId, m.data(), static_cast<int>(m.size()));
    };
    const int id = copy->netId;
    // Variant 7 is outside the known range. The message still counts as handled, and the copy
    // keeps the variant it had.
    EXPECT_EQ(apply(testkit::variantMessage(id, 1, 7)), 1);
    EXPECT_EQ(copy->cluster.variant, 0);
    std::vector<uint8_t> cut = testkit::variantMessage(id, 1, 1);
    // Twelve bytes hold the four that are skipped, the type and the command, but not the variant.
    // The reader runs out on the last field, and the message is refused with a warning.
    cut.resize(12);
    EXPECT_EQ(apply(cut), 1);
    EXPECT_EQ(copy->cluster.variant, 0);
    ASSERT_FALSE(nettest::Warnings::texts().empty());
    EXPECT_EQ(apply(testkit::variantMessage(id, 1, 1)), 1);
    EXPECT_EQ(copy->cluster.variant, 1);
    // Uses are counted per kind and variant, over host and guest objects alike: the bin and its
    // copy both show variant 1.
    EXPECT_EQ(roadsideClusters[0].uses[1], 2);
}

TEST_F(TrashBoxTest, TheShadowFollowsTheViewer) {
    _TrashBox* bin = asTrash(make(kBin, 0, 0, "bin"));
    // Woken, it settles and its corners keep their contacts with the road.
    bin->wake();
    scene().frames(20);
    bin->refNode.render(0, nullptr);
    EXPECT_TRUE(fake.shadows.empty());  // no viewer
    fake.viewer = true;
    fake.viewerAt = qvVector(40, 0, 2);  // more than √1000 away
    bin->refNode.render(0, nullptr);
    EXPECT_TRUE(fake.shadows.empty());
    // The squared distance is now about 100 + 2, well below 1000; at 40 away it was over 1600.
    fake.viewerAt = qvVector(10, 0, 2);
    bin->refNode.render(0, nullptr);
    ASSERT_EQ(fake.shadows.size(), 1u);
    EXPECT_GE(fake.shadows[0].contacts, 1);
    EXPECT_TRUE(fake.shadows[0].footprint);
    EXPECT_FLOAT_EQ(fake.shadows[0].factor, 1.0f);
    // Lying on its side it has no footprint.
    bin->setM(bin->room, multiplyMatrix(rotationX(1.5707963f), translationMatrix(0, 0, 0.5f)));
    bin->refNode.render(0, nullptr);
    // The last shadow before this one had a footprint, so the check also fails if the tipped bin
    // casts no new shadow.
    EXPECT_FALSE(fake.shadows.back().footprint);
}

TEST_F(TrashBoxTest, ADamageBoxShowsItsCollisionCaseBeforeItCollides) {
    qvGroupNode hit("hit_kiosk");
    auto* key = new qvCaseNode("CollisionKey");
    key->setListCount(2);
    hit.addChild(0, key, nullptr);
    // The node has to be known by name before the types load, so that the kiosk's kind finds its
    // collision key.
    NameTable::define("hit_kiosk", &hit);
    loadTrashBoxTypes();
    auto* kiosk = dynamic_cast<_DamageBox*>(make(kKiosk, 0, 0, "kiosk"));
    ASSERT_NE(kiosk, nullptr);
    EXPECT_EQ(key->index, 0);
    NodeQuery q;
    q.start = qvVector(-5, 0, 0.5f);
    q.end = qvVector(5, 0, 0.5f);
    // The segment crosses the kiosk at half a metre. The key must change on the way into the
    // collision, as the node is then tested in the case it shows.
    kiosk->refNode.collide(0, q);
    EXPECT_EQ(key->index, 1);
}

TEST_F(TrashBoxTest, AFallenTreeIsPlacedOnAPlaneWithItsLowestCornerOnIt) {
    const qvMatrix standing = translationMatrix(0, 0, 3);
    // Built directly, because the host maker stops the program for a tree.
    auto* tree = new _FTree(&scene().world, scene().room, scene().ballObject(0.5f, "tree"), standing,
                            trashClassStart[kTreeClass], 0, _MotionObject::AO_BY_NODE);
    // Without collision planes placeOnPlane returns at once, and the checks below would measure a
    // tree that was never placed.
    ASSERT_GT(tree->nColPlanes, 0);
    const struct {
        qvVector point, normal;
    } planes[] = {
        {qvVector(1, 1, 2), unitZ},                            // level, above the road
        {qvVector(0, 0, -1), unitZ},                           // level, below it
        {qvVector(0, 0, 1), normalize(qvVector(0, 0.2f, 1))},  // a gentle slope
    };
    // The tree is not reset between planes: each placement starts from where the last one left it,
    // so it is moved up as well as down.
    for (const auto& p : planes) {
        tree->placeOnPlane(p.point, p.normal);
        float lowest = 1e9f;
        // The dot product is the corner's height over the plane along its normal, which holds on a
        // slope too. The smallest must lie between 1 mm below and 2 cm above.
        for (int i = 0; i < tree->nBoxPoints; ++i)
            lowest = std::min(lowest, dot(tree->M.transformPoint(tree->boxPoints[i]) - p.point, p.normal));
        EXPECT_GE(lowest, -1e-3f) << p.point.z;
        EXPECT_LE(lowest, 0.02f) << p.point.z;
        // Moved along the plane's normal only: it stays in its room.
        EXPECT_LT(std::fabs(tree->M.row[3].x), 0.1f) << p.point.z;
        EXPECT_EQ(tree->holdingRoom(), scene().room);
    }
    // A tree without collision planes is not placed.
    const qvMatrix before = tree->M;
    tree->nColPlanes = 0;
    tree->placeOnPlane(qvVector(0, 0, 5), unitZ);
    // With a tolerance of 0 even a rounding change fails, so the matrix must not have been
    // recomputed.
    movingtest::expectSameMatrix(tree->M, before, 0);
}

TEST_F(TrashBoxTest, ABrokenMatrixStopsTheRunNamingItsKind) {
    const struct {
        int tree;
        const char* text;
    } cases[] = {{0, "testAM: while _TrashBox::run#1"}, {1, "testAM: while _FTree::run#1"}};
    for (const auto& c : cases) {
        _TrashBox* box = c.tree ? new _FTree(&scene().world, scene().room, scene().ballObject(0.5f, "tree"),
                                             translationMatrix(0, 0, 3), trashClassStart[kTreeClass], 0,
                                             _MotionObject::AO_BY_NODE)
                                : asTrash(make(kBin, 0, 0, "bin"));
        // A first row of length 2 is no rotation. The check at the start of run must find it
        // before the body is moved, hence the "#1" in both texts.
        box->M.row[0] = qvVector(2, 0, 0);
        EXPECT_EXIT(box->run(), testing::ExitedWithCode(1), "");
        EXPECT_NE(dir.read("warn.log").find(c.text), std::string::npos) << c.text;
    }
}

}  // namespace trash_box_test
