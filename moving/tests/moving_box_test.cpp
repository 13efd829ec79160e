// The moving box: construction, its point sets and iterators, its planes,
// the mode bits, the collision detail with its requests and the viewer's
// part in it, the sphere overlap and the damage table.
#include "moving/moving_box.h"

#include <gtest/gtest.h>

#include "moving/tests/moving_test_support.h"
#include "render/group_nodes.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestBall;
using testkit::TestCrate;

class MovingBoxTest : public ::testing::Test {
protected:
    // Makes a plain _MovingBox without the points and planes of a crate, so a test fills in just
    // what it needs. The same matrix serves as both poses, and the caller deletes the box.
    _MovingBox* bareBox(const qvVector& at, float radius = 2) {
        return new _MovingBox(&scene.world, scene.room, scene.ballObject(1, "box"), translationMatrix(at),
                              translationMatrix(at), radius, _MotionObject::AO_BY_NODE, 0.3f, 0.7f);
    }

    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(MovingBoxTest, ANewBoxCollidesAsABoxAndHasNothingYet) {
    _MovingBox* b = bareBox(qvVector(0, 0, 5), 2);
    EXPECT_EQ(b->shape, _MovingItem::kShapeBox);
    EXPECT_EQ(b->boxCollisionDetail, _MovingBox::MOVE_BOX_AS_BOX);
    EXPECT_EQ(b->try_set_box, 0);
    // Of the four low mode bits only 2 starts cleared.
    EXPECT_EQ(b->modeWord & 0xF, 1 | 4 | 8);
    EXPECT_FLOAT_EQ(b->wallRestitution, 0.3f);
    EXPECT_FLOAT_EQ(b->wallFriction, 0.7f);
    // The box was given a radius of 2; its inner radius starts as half of that.
    EXPECT_FLOAT_EQ(b->out.innerRadius, 1);
    EXPECT_FLOAT_EQ(b->out.clearance1, 1);
    EXPECT_FLOAT_EQ(b->out.clearance3, 1);
    // Entry 19 is the last of the 20 point contacts. Its hit point far below means that a contact
    // not yet made cannot pass for one near the box.
    expectNear(b->pointContacts[19].hitPoint, qvVector(0, 0, -1000));
    expectNear(b->pointContacts[0].hitNormal, qvVector(0, 0, 1));
    b->updateCollisionPlanes();
    EXPECT_EQ(b->planeRadius, 0);
    // With no points each bound keeps its starting value, minima at 1e6 and maxima at -1e6, so
    // that any ordinary point would replace it. The order is min x, max x, max y, min y, max z,
    // min z.
    const float bounds[6] = {1e6f, -1e6f, -1e6f, 1e6f, -1e6f, 1e6f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->pointBounds[i], bounds[i]) << i;
    qvVector p;
    EXPECT_EQ(b->nextPoint(p), 0);
    delete b;
}

TEST_F(MovingBoxTest, FullPointSetsRefuseMoreAndTheIteratorsRestartAfterTheirEnd) {
    _MovingBox* b = bareBox(qvVector(0, 0, 5));
    // Set 0 holds the box points and set 1 the ball points. A successful add returns the new
    // count, so 0 is free to mean refused, as for a 21st point or an unknown set.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(b->add_col_point(0, qvVector(float(i), 0, 0), i & 3), i + 1);
    EXPECT_EQ(b->add_col_point(0, qvVector(), 0), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b->add_col_point(1, qvVector(0, float(i), 0), 0), i + 1);
    EXPECT_EQ(b->add_col_point(7, qvVector(), 0), 0);
    EXPECT_EQ(b->nBoxPoints, 20);
    EXPECT_EQ(b->nBallPoints, 4);
    // The kinds were given as i & 3, so point 6 carries 6 & 3 = 2.
    EXPECT_EQ(b->boxPointKind[6], 2);

    // A walk stopped early goes on where it stopped until it is drained.
    qvVector p;
    EXPECT_EQ(b->nextBoxPoint(p), 1);
    EXPECT_EQ(b->nextBoxPoint(p), 2);
    // Two points are already taken, so this loop starts at 3. The iterator returns the point's
    // number counted from 1, and the closing 0 is not stored in last.
    int last = 0;
    while (int i = b->nextBoxPoint(p)) last = i;
    EXPECT_EQ(last, 20);
    EXPECT_EQ(b->nextBoxPoint(p), 1);
    // The cursor lives in the box and not in the caller, so the walk just begun is run to its end
    // to leave it at the start.
    while (b->nextBoxPoint(p)) {
    }

    // Disabled ball points are skipped; all disabled, the walk ends at once.
    b->ballPointOn[0] = b->ballPointOn[2] = 0;
    // Set 1 sends nextPoint and activeCollisionPoints to the ball points. With points 0 and 2 off,
    // the walk gives numbers 2 and 4, which still count the disabled ones.
    b->pointSet = 1;
    EXPECT_EQ(b->nextPoint(p), 2);
    expectNear(p, qvVector(0, 1, 0));
    EXPECT_EQ(b->nextPoint(p), 4);
    EXPECT_EQ(b->nextPoint(p), 0);
    qvVector active[_MovingItem::kMaxCollisionPoints];
    EXPECT_EQ(b->activeCollisionPoints(active), 2);
    for (int& on : b->ballPointOn) on = 0;
    // With nothing enabled the search has to stop after one pass and leave the cursor at 0, ready
    // for the walk after the points are enabled again.
    EXPECT_EQ(b->nextBallPoint(p), 0);
    EXPECT_EQ(b->ballPointCursor, 0);
    b->enableBallPoints();
    EXPECT_EQ(b->activeCollisionPoints(active), 4);
    delete b;
}

TEST_F(MovingBoxTest, PlanesComeIntoTheBodyFrameWithTheirRadiusAndThePointBounds) {
    // The node frame lies 1 m above the body origin and turned a quarter
    // about z.
    _MovingBox* b = bareBox(qvVector(0, 0, 5));
    // This matrix takes node coordinates to body coordinates: a quarter turn about z, then 1 up.
    b->nodeFromBody = multiplyMatrix(rotationZ(1.5707964f), translationMatrix(0, 0, 1));
    b->nodeColPlanes[0].set(1, 0, 0, -0.5f);  // x = 0.5 in the node frame
    b->nodeColPlanes[1].set(0, 0, 1, -2);     // z = 2
    b->nColPlanes = 2;
    b->add_col_point(0, qvVector(1, -2, 3), 0);
    b->add_col_point(0, qvVector(-1, 4, 0), 0);
    b->add_col_point(1, qvVector(5, 0, -6), 0);
    b->ballPointOn[0] = 0;  // counted all the same
    b->updateCollisionPlanes();
    ColPlane plane;
    ASSERT_EQ(b->get_col_plane(plane, 0), 1);
    expectNear(plane.n, rotate(qvVector(1, 0, 0), rotationZ(1.5707964f)));
    // The shift runs along z, at right angles to this normal, so d stays -0.5. The second plane
    // faces along z and moves with it, from z = 2 to z = 3, which gives d = -3.
    EXPECT_NEAR(plane.d, -0.5f, 1e-5f);
    // The foot is the point of the plane nearest to the body origin, the normal times -d.
    expectNear(plane.foot, plane.n * 0.5f);
    ASSERT_EQ(b->get_col_plane(plane, 1), 1);
    expectNear(plane.n, qvVector(0, 0, 1));
    EXPECT_NEAR(plane.d, -3, 1e-5f);
    // The planes are 0.5 and 3 away from the origin, and the radius is the smaller distance.
    EXPECT_NEAR(b->planeRadius, 0.5f, 1e-5f);
    EXPECT_EQ(b->get_col_plane(plane, -1), 0);
    EXPECT_EQ(b->get_col_plane(plane, 2), 0);
    // In the order min x, max x, max y, min y, max z, min z. The 5 and the -6 come from the
    // disabled ball point, which shows that both sets are taken in, whatever is switched on.
    const float bounds[6] = {-1, 5, 4, -2, 3, -6};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(b->pointBounds[i], bounds[i]) << i;
    EXPECT_EQ(b->nextColPlane(plane), 1);
    EXPECT_EQ(b->nextColPlane(plane), 2);
    EXPECT_EQ(b->nextColPlane(plane), 0);
    delete b;
}

TEST_F(MovingBoxTest, ModeBitsOutsideTheirSetsAreLeftAlone) {
    _MovingBox* b = bareBox(qvVector(0, 0, 5));
    // The two calls accept different bits: setting works for 1, 2 and 8 but not for 4 or 16,
    // clearing works for 1, 2 and 4 but not for 0x100. A refused bit leaves the whole word as it
    // was.
    struct Case {
        bool set;
        int bit;
        int before, after;
    } cases[] = {{true, 2, 0, 2},  {true, 4, 0, 0},  {true, 8, 0, 8},      {true, 1, 0, 1},
                 {true, 16, 0, 0}, {false, 4, 4, 0}, {false, 1, 0xF, 0xE}, {false, 0x100, 0x100, 0x100},
                 {false, 2, 2, 0}};
    for (const Case& c : cases) {
        b->modeWord = c.before;
        c.set ? b->setModeBit(c.bit) : b->clearModeBit(c.bit);
        EXPECT_EQ(b->modeWord, c.after) << c.set << " " << c.bit;
    }
    delete b;
}

TEST_F(MovingBoxTest, LowDetailsAreSetAtOnceAndHighOnesWaitForAFreeBody) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 5));
    c->set_Box_Collision_Detail(1);
    EXPECT_EQ(c->boxCollisionDetail, 1);
    c->set_Box_Collision_Detail(2);
    EXPECT_EQ(c->boxCollisionDetail, 1);
    // try_set_box holds the detail that is waiting, with 0 for none. check_box_modes is what
    // grants it, so a request alone changes nothing yet.
    EXPECT_EQ(c->try_set_box, 2);
    c->check_box_modes();  // nothing near it
    EXPECT_EQ(c->boxCollisionDetail, 2);
    EXPECT_EQ(c->try_set_box, 0);

    // A ball overlapping its sphere keeps the request waiting.
    c->reset_Box_Collision_Detail(0);
    auto* ball = new TestBall(scene, qvVector(0.8f, 0, 5), 0.3f);
    // The overlap search works on the neighbour list, so the list is renewed after the ball has
    // been added.
    c->findNeighbours();
    c->set_Box_Collision_Detail(2);
    c->check_box_modes();
    EXPECT_EQ(c->boxCollisionDetail, 0);
    EXPECT_EQ(c->try_set_box, 2);
    EXPECT_EQ(c->findSphereOverlap(), ball);
    // Unlike set_Box_Collision_Detail, the reset does not stop the program on a value out of
    // range: it keeps the detail and just drops the waiting request.
    c->reset_Box_Collision_Detail(7);
    EXPECT_EQ(c->boxCollisionDetail, 0);
    EXPECT_EQ(c->try_set_box, 0);

    // Detail 3 once the box points are free.
    c->set_Box_Collision_Detail(3);
    // The ball is still there, its near side at 0.8 - 0.3 = 0.5 from the crate's centre. The
    // sphere overlap that held back detail 2 does not hold back detail 3.
    c->check_box_modes();
    EXPECT_EQ(c->boxCollisionDetail, 3);
    EXPECT_EQ(c->pointSet, 0);
    delete ball;
    delete c;
}

TEST_F(MovingBoxTest, SpheresOverlapByOuterAgainstInnerRadius) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 5));  // inner 0.5, outer 0.866
    // The limit is the crate's outer radius plus the ball's inner one, 0.866 + 0.3 = 1.166, so 1.1
    // overlaps and 1.2 does not. Two inner radii would give 0.8 and miss the middle cases.
    struct Case {
        float x;
        bool overlaps;
    } cases[] = {{0.8f, true}, {0.99f, true}, {1.1f, true}, {1.2f, false}};
    for (const Case& k : cases) {
        auto* ball = new TestBall(scene, qvVector(k.x, 0, 5), 0.3f);  // its outer and inner 0.3
        c->findNeighbours();
        EXPECT_EQ(c->findSphereOverlap() == ball, k.overlaps) << k.x;
        delete ball;
    }
    delete c;
}

TEST_F(MovingBoxTest, TheCoupledBodyIsNoNeighbourAndIsForgottenWhenFreed) {
    TestCrate* tractor = new TestCrate(scene, qvVector(0, 0, 5), 1, 100, "tractor");
    TestCrate* trailer = new TestCrate(scene, qvVector(1.2f, 0, 5), 1, 100, "trailer");
    TestBall* ball = new TestBall(scene, qvVector(3, 0, 5), 0.3f);
    // The link is set on one side only, so only the tractor's search leaves its partner out.
    tractor->coupledBody = trailer;
    tractor->findNeighbours();
    EXPECT_EQ(tractor->neighbours[0], ball);
    EXPECT_EQ(tractor->neighbours[1], nullptr);
    // The other way round nothing is left out.
    trailer->findNeighbours();
    // The tractor, 1.2 away, is listed before the ball, which is 1.8 away.
    EXPECT_EQ(trailer->neighbours[0], tractor);
    EXPECT_EQ(trailer->neighbours[1], ball);

    delete trailer;
    // The trailer never pointed back at the tractor, yet freeing it must clear the tractor's
    // pointer, or that would be left dangling.
    EXPECT_EQ(tractor->coupledBody, nullptr);
    delete ball;
    delete tractor;
}

TEST_F(MovingBoxTest, TheViewerRaisesTheDetailNearItAndAheadOfIt) {
    fake.viewer = true;  // its view is the world frame: q is the position
    // Ahead means along +y: at 99 that way detail 0 rises, while 99 to the side or behind leaves
    // it. From detail 2 the reach ahead is shorter, with 29 raised and 31 not. Detail 3 is not
    // lowered even at 500.
    struct Case {
        int detail;
        qvVector at;
        int expected;
    } cases[] = {
        {0, {14, 0, 5}, 3}, {0, {0, 99, 5}, 3}, {0, {99, 0, 5}, 0}, {0, {0, -99, 5}, 0}, {1, {0, 16, 5}, 3},
        {2, {6, 0, 3}, 3},  {2, {0, 29, 5}, 3}, {2, {29, 0, 5}, 2}, {2, {0, 31, 5}, 2},  {3, {0, 500, 5}, 3},
    };
    for (const Case& k : cases) {
        TestCrate* c = new TestCrate(scene, k.at);
        c->reset_Box_Collision_Detail(k.detail);
        c->check_box_modes();
        EXPECT_EQ(c->boxCollisionDetail, k.expected) << k.at.x << " " << k.at.y << " " << k.detail;
        // The viewer's raise takes effect within the call and leaves no request waiting.
        EXPECT_EQ(c->try_set_box, 0);
        delete c;
    }
    // Without the viewer-driven bit nothing changes.
    TestCrate* c = new TestCrate(scene, qvVector(0, 1, 5));
    c->reset_Box_Collision_Detail(0);
    // The crate is right next to the viewer, so only the cleared bit can keep its detail at 0.
    c->clearModeBit(_MovingBox::kModeViewerDetail);
    c->check_box_modes();
    EXPECT_EQ(c->boxCollisionDetail, 0);
    delete c;
}

TEST_F(MovingBoxTest, ABoxPointInTheRoadIsPushedOutOnceBeforeTheBoxDetailIsGranted) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.2f));  // its bottom 0.3 deep
    c->reset_Box_Collision_Detail(2);
    c->set_Box_Collision_Detail(3);
    c->check_box_modes();
    EXPECT_EQ(c->boxCollisionDetail, 3);
    EXPECT_EQ(c->try_set_box, 0);
    EXPECT_EQ(c->pointSet, 0);
    // The half edge is 0.5, so the crate ends with its underside 0.01 clear of the road, after a
    // push of 0.31 straight up.
    EXPECT_NEAR(c->M.row[3].z, 0.51f, 1e-3f);
    EXPECT_NEAR(c->M.row[3].x, 0, 1e-5f);
    // A bottom corner touched the road on the way out.
    int touching = 0;
    // The masked bit is added with its own value, so the sum counts corners only in units of
    // kPointTouching.
    for (int i = 0; i < 8; ++i) touching += c->pointContactFlags[i] & _MovingBox::kPointTouching;
    EXPECT_EQ(touching, 4);
    delete c;
}

TEST_F(MovingBoxTest, ABoxThatThreePushesCannotFreeGoesBackAndStaysOnItsBallPoints) {
    // A gap of 0.8 m between the fixture wall and a second one facing it:
    // each push out of one wall drives the crate into the other.
    const float wall = testkit::FixtureRoad::wallX, other = wall - 0.8f;
    scene.road.scene.addPolygon(scene.road.scene.objects(scene.room),
                                {{other, 400, 0}, {other, 400, 5}, {other, -100, 5}, {other, -100, 0}},
                                {12, {}});
    // The crate is 1 wide and centred in the 0.8 gap, so it is 0.5 - 0.4 = 0.1 deep in each wall
    // and no sideways position is free.
    const qvMatrix placed = translationMatrix(wall - 0.4f, 0, 2);
    TestCrate* c = new TestCrate(scene, placed);
    c->reset_Box_Collision_Detail(2);
    c->set_Box_Collision_Detail(3);
    c->check_box_modes();
    // After the failed pushes the old detail, the ball points and the starting pose are all back.
    // Only the request for 3 stays, which makes the next check try again.
    EXPECT_EQ(c->boxCollisionDetail, 2);
    EXPECT_EQ(c->try_set_box, 3);
    EXPECT_EQ(c->pointSet, 1);
    expectNear(c->M.row[3], placed.row[3]);
    EXPECT_EQ(c->getRoom(), scene.room);
    // Tried again each frame, with the same answer.
    c->check_box_modes();
    EXPECT_EQ(c->try_set_box, 3);
    expectNear(c->M.row[3], placed.row[3]);
    delete c;
}

TEST_F(MovingBoxTest, DamageEntriesCountChangedAndFinishedParts) {
    qvCaseNode parts("parts");
    _MovingBox* b = bareBox(qvVector(0, 0, 5));
    EXPECT_EQ(b->setDamageState(0, 10, nullptr, nullptr), 0);  // no table
    movingtest::giveTwoPartDamage(b, parts, 2, 0.05f);
    int changed = 0, finished = 0;
    EXPECT_EQ(b->setDamageState(0, 10, &changed, &finished), 0);
    // One hit of 10 at a factor of 0.05 gives 0.5. The second fills the entry to 1, so it moves on
    // to index 1, the last of its two states, and counts as changed and finished at once.
    EXPECT_FLOAT_EQ(b->damageTable[0].value, 0.5f);
    EXPECT_EQ(b->setDamageState(0, 10, &changed, &finished), 1);
    EXPECT_EQ(b->damageTable[0].index, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(finished, 1);
    // The table has entries 0 and 1; an index on either side of that range is answered with 0.
    EXPECT_EQ(b->setDamageState(2, 10, &changed, &finished), 0);
    EXPECT_EQ(b->setDamageState(-1, 10, &changed, &finished), 0);
    EXPECT_EQ(b->applyDamageTable(), 2);
    EXPECT_EQ(parts.index, 1);

    // Forgotten, the table is the owner's again.
    DamageEntry* kept = b->damageTable;
    // Clearing drops the box's pointer without freeing the array, so the pointer has to be saved
    // beforehand for the delete[] below.
    b->clearDamageTable();
    EXPECT_EQ(b->applyDamageTable(), 0);
    delete[] kept;
    delete b;
}

TEST(MovingBoxDeathTest, BadDetailRequestsStopTheProgramWithTheirTexts) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    movingtest::FakeMovingWorld fake;
    MovingScene scene;
    auto* c = new TestCrate(scene, qvVector(0, 0, 5));
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test and this
    // crate can be used again. The child's log is read back from the temporary directory.
    EXPECT_EXIT(c->set_Box_Collision_Detail(4), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("_MovingBox::set_Box_Collision_Detail() : flag<0||flag>3"),
              std::string::npos);
    EXPECT_EXIT(c->set_Box_Collision_Detail(-1), testing::ExitedWithCode(1), "");
    // Written straight into the field, since the setter would stop on such a value before
    // check_box_modes could see it.
    c->try_set_box = 5;
    EXPECT_EXIT(c->check_box_modes(), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log")
                  .find("_MovingBox::check_box_modes():try_set_box!=MOVE_BOX_AS_BALL||MOVE_BOX_AS_BOX"),
              std::string::npos);
    delete c;
}

}  // namespace
