// Contact events of sharp objects: which events a body takes, the filling
// station's pump, the tree, and the posts, traffic lights, radars and lamps
// that tilt or fall by the impulse of the hit, with the two "node fallen"
// messages of every move; and a ball rolled into a sign post.
#include "moving/contact_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/name_table.h"
#include "moving/tests/moving_test_support.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace {

using movingtest::expectNear;
using movingtest::FakeMovingWorld;
using movingtest::RecordedScene;
using testkit::MovingScene;
using testkit::TestBall;

// Event data carries numbers as four bytes, lowest byte first: word(77) gives 77, 0, 0, 0.
std::vector<uint8_t> word(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The switch goes in as a child of the given group, and the raw pointer is returned so that a test
// can read index after the hit. Two list places make 0 and 1 the meaningful positions.
qvCaseNode* makeSwitch(qvGroup* under, const char* name, int index) {
    auto* s = new qvCaseNode(name);
    s->setListCount(2);
    s->index = index;
    under->addChild(0, s, nullptr);
    return s;
}

// A roadside thing at (0, 5, 0): its parent space "e_<name>" holds the node
// that falls ("<name>_pole", upright) and the sharp object; a node "<name>"
// holds its switches.
struct Post {
    // Both the pole and the head are put in the NameTable, under "<name>_pole" and "<name>". The
    // table gets plain pointers while this struct's unique_ptrs hold the parent and the head, so a
    // name left in the table outlives its node unless the table is cleared.
    explicit Post(const char* name) {
        const std::string base = name;
        parent = std::make_unique<qvSpace>(("e_" + base).c_str());
        parent->setMatrix(translationMatrix(0, 5, 0), qvSpace::kAbsolute);
        pole = new qvSpace((base + "_pole").c_str());
        parent->addChild(0, pole, nullptr);
        sharp = new qvGroupNode((base + "_sharp").c_str());
        parent->addChild(0, sharp, nullptr);
        head = std::make_unique<qvGroupNode>(base.c_str());
        NameTable::define(pole->getName(), pole);
        NameTable::define(head->getName(), head.get());
    }
    // The pole's matrix within its parent space, so an upright pole has unitZ in row 2 and the
    // parent's place at (0, 5, 0) does not show up in it.
    qvMatrix local() const {
        qvMatrix m;
        pole->getMatrix(m);
        return m;
    }

    std::unique_ptr<qvSpace> parent;
    qvSpace* pole = nullptr;
    qvGroupNode* sharp = nullptr;
    std::unique_ptr<qvGroupNode> head;
};

class ContactEventTest : public ::testing::Test {
protected:
    // The names registered by a Post point at nodes that die with the test body. Clearing the
    // table here keeps them from reaching the next test.
    void TearDown() override { NameTable::clear(); }

    // A heavy ball just in front of the post, moving at it along +y with
    // the given impulse, holding an event of the subtype.
    TestBall* hitter(float impulse, int subtype, Post& post, const std::vector<uint8_t>& data = {}) {
        // The speed is impulse / kMass, so the ball's momentum equals the impulse asked for: 10000
        // gives 10 along +y at a mass of 1000. No frame is run, so the contact frame, hit point
        // and normal that a real collision would leave behind are filled in by hand.
        auto* b = new TestBall(scene, qvVector(0, 4.5f, 0.6f), 0.5f, kMass);
        b->set_V(qvVector(0, impulse / kMass, 0), "test");
        b->contactFrame = b->invM;
        b->contactRecord.hitPoint = qvVector(0, 5, 0.6f);
        b->contactRecord.hitNormal = qvVector(0, -1, 0);
        Event e;
        e.type = contact_event::kType;
        e.subtype = subtype;
        e.node = post.pole;
        e.sharpObject = post.sharp;
        e.point = qvVector(0, 5, 0.6f);
        // The event merely points into the caller's vector. In the radar test that vector is a
        // temporary, gone once this function has returned, so processContactEvent has to work from
        // what receiveEvent kept.
        e.data = data.data();
        e.dataSize = data.size();
        EXPECT_EQ(b->receiveEvent(e), 1);
        return b;
    }

    static constexpr float kMass = 1000;
    FakeMovingWorld fake;
    RecordedScene recorded;
    // A reference into recorded, which must therefore be declared before it.
    MovingScene& scene = recorded.scene;
};

TEST_F(ContactEventTest, OnlyEventsOfTypeTwoWithAKnownSubtypeAreTaken) {
    auto* b = new TestBall(scene, qvVector(0, 0, 3), 0.5f);
    Event e;
    e.type = 3;
    e.subtype = 1;
    EXPECT_EQ(b->receiveEvent(e), 0);
    e.type = 2;
    // Values on both sides of the known subtypes. A refused event must leave the body as it was,
    // with eventSubtype still 0 and, as checked after the loop, no sharp contact flag.
    for (int subtype : {0, 7, 100}) {
        e.subtype = subtype;
        EXPECT_EQ(b->receiveEvent(e), 0);
        EXPECT_EQ(b->eventSubtype, 0);
    }
    EXPECT_EQ(b->collisionFlags & _MovingItem::kSharpContact, 0);
    // Without a node nothing is kept, but the event counts.
    e.subtype = 1;
    // The return value says that the event was taken, not that there is anything to act on: the
    // flag is set while eventNode stays null, and processContactEvent must cope with that and
    // return 0.
    EXPECT_EQ(b->receiveEvent(e), 1);
    EXPECT_EQ(b->eventNode, nullptr);
    EXPECT_NE(b->collisionFlags & _MovingItem::kSharpContact, 0);
    EXPECT_EQ(b->processContactEvent(), 0);
}

TEST_F(ContactEventTest, TheImpulseDecidesWhetherAPostTiltsOrFalls) {
    struct Case {
        const char* what;
        float impulse;
        bool moved, lies;
        int result;
    };
    // The turning angle grows from 0 at an impulse of 5000 by 1.5393804 for each further 15000.
    // 10000 gives about 0.51 and the post stays standing; 18000 gives about 1.33 and it goes down.
    // At exactly 5000 the angle is 0, yet the matrix is still set and both messages go out.
    const Case cases[] = {
        {"below the threshold nothing moves", 4999, false, false, 0},
        {"at the threshold it is set again upright", 5000, true, false, 0},
        {"it tilts and stands", 10000, true, false, 0},
        {"it lies down and the body keeps the rest", 18000, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case records into its own scene, so the message count starts from zero. That is
        // also why the ball is built here and not by hitter, which puts it in the fixture's scene.
        RecordedScene fresh;
        Post post("sign");
        auto* b = new TestBall(fresh.scene, qvVector(0, 4.5f, 0.6f), 0.5f, kMass);
        b->set_V(qvVector(0, c.impulse / kMass, 0), "test");
        b->contactFrame = b->invM;
        b->contactRecord.hitPoint = qvVector(0, 5, 0.6f);
        Event e;
        e.type = 2;
        e.subtype = contact_event::kPost;
        e.node = post.pole;
        e.sharpObject = post.sharp;
        e.point = qvVector(0, 5, 0.6f);
        ASSERT_EQ(b->receiveEvent(e), 1);
        EXPECT_EQ(b->processContactEvent(), c.result);
        const qvMatrix m = post.local();
        const auto messages = fresh.messages();
        ASSERT_EQ(messages.size(), c.moved ? 2u : 0u);
        // The sharp object is hidden once the post lies, and stays visible for a post that merely
        // tilts.
        EXPECT_EQ(post.sharp->hidden(), c.lies);
        if (!c.moved) {
            expectNear(m.row[2], unitZ);
            continue;
        }
        // First the matrix before the fall, then the new one.
        const size_t upZ = 8 + std::strlen("sign_pole") + 1 + 4 * 8;
        // The message holds two words, the name with its terminator, then the matrix as rows of
        // three floats. The z of row 2 is the ninth float, so its offset is 8 + 10 + 32 = 50 for
        // "sign_pole". An upright pole has 1 there.
        EXPECT_EQ(movingtest::floatAt(messages[0], upZ), 1.0f);
        EXPECT_EQ(movingtest::floatAt(messages[1], upZ), m.row[2].z);
        const float theta = std::min((c.impulse - 5000) * 1.5393804f / 15000, 0.9f * 1.5707963f);
        if (!c.lies) {
            // Tilted toward the impulse by the angle of the impulse.
            expectNear(m.row[2], qvVector(0, std::sin(theta), std::cos(theta)), 1e-3f);
            // Tilting costs the body nothing: its speed is the one it came with.
            expectNear(b->V, qvVector(0, c.impulse / kMass, 0));
        } else {
            // Lying toward the impulse, close to the ground.
            const float beta = 0.98f * 1.5707963f;
            // A fallen post is laid at the fixed angle beta, about 1.539, and not at theta, which
            // is about 1.334 for 18000.
            expectNear(m.row[2], qvVector(0, std::sin(beta), std::cos(beta)), 1e-3f);
            expectNear(m.row[3], qvVector());
            const float absorbed = 0.649612f * 0.9f * 1.5707963f * 15000;
            // The fall takes about 13776 of the impulse, whatever its size. Of 18000 about 4224 is
            // left, so the speed drops from 18 to about 4.22.
            EXPECT_NEAR(b->V.y, c.impulse / kMass * (1 - absorbed / c.impulse), 1e-3f);
        }
    }
}

TEST_F(ContactEventTest, AFallWhoseAbsorptionExceedsTheImpulseDoesNotSlowTheBody) {
    Post post("radar");
    fake.anmId = 77;
    // With the sign post's figures a fall would take 13776 of these 30000 and slow the ball to
    // about 16.2. The radar falls and the ball keeps its 30, so the sign post's figures must not
    // be carried over to radars.
    TestBall* b = hitter(30000, contact_event::kRadar, post, word(77));
    EXPECT_EQ(b->processContactEvent(), 0);
    EXPECT_TRUE(post.sharp->hidden());
    EXPECT_NEAR(b->V.y, 30, 1e-4f);
}

TEST_F(ContactEventTest, ATrafficLightStopsWorkingOnlyWhenItLies) {
    for (float impulse : {10000.0f, 18000.0f}) {
        Post post("tl");
        qvCaseNode* operative = makeSwitch(post.head.get(), "TL_operative", 1);
        TestBall* b = hitter(impulse, contact_event::kTrafficLight, post);
        b->processContactEvent();
        EXPECT_EQ(operative->index, impulse > 15000 ? 0 : 1) << impulse;
        // The next round registers the same names for a new Post. Clearing now, while this one is
        // still alive, leaves no entry pointing at a destroyed node.
        NameTable::clear();
    }
}

TEST_F(ContactEventTest, RadarsAndLampsAreMarkedEvenWhenTheyLieAlready) {
    Post radar("radar");
    qvCaseNode* radarHead = makeSwitch(radar.head.get(), "RadarHeadOn", 0);
    // Turned by 1.4, the pole's up vector has a z of about 0.17, which counts as lying. The hit
    // must not lay it down again, so the sharp object stays visible, but the state bit and the
    // head switch are still set.
    radar.pole->setMatrix(rotationX(1.4f), qvSpace::kAbsolute);  // lying
    fake.anmId = 12;
    TestBall* b = hitter(9000, contact_event::kRadar, radar, word(12));
    EXPECT_EQ(b->processContactEvent(), 0);
    EXPECT_EQ(fake.anmState & 1, 1);
    EXPECT_EQ(radarHead->index, 1);
    EXPECT_FALSE(radar.sharp->hidden());

    Post lamp("lamp");
    qvCaseNode* lampHead = makeSwitch(lamp.head.get(), "FonarHeadOn", 0);
    auto light = std::make_unique<LampNode>("light1");
    auto glow = std::make_unique<qvGroupNode>("glow1");
    NameTable::define("light1", light.get());
    NameTable::define("glow1", glow.get());
    // Two terminated names in a row, the light and then the glow. The second starts right behind
    // the first one's terminator, at 6 + 1 = 7, and is read from the same offset in eventData.
    std::vector<uint8_t> names = {'l', 'i', 'g', 'h', 't', '1', 0, 'g', 'l', 'o', 'w', '1', 0};
    TestBall* c = hitter(9000, contact_event::kStreetLamp, lamp, names);
    EXPECT_STREQ(c->eventData, "light1");
    EXPECT_STREQ(c->eventData + 7, "glow1");
    c->processContactEvent();
    EXPECT_EQ(light->on, 0);
    EXPECT_TRUE(glow->hidden());
    EXPECT_EQ(lampHead->index, 1);
}

TEST_F(ContactEventTest, LampNamesAreKeptBoundedAndTerminated) {
    Post lamp("lamp");
    std::vector<uint8_t> longName(300, 'x');  // no terminator at all
    TestBall* b = hitter(100, contact_event::kStreetLamp, lamp, longName);
    // A name is cut to 99 characters plus a terminator, so the second one then starts at 100. Here
    // the data ran out within the first name, which leaves the second empty.
    EXPECT_EQ(std::strlen(b->eventData), 99u);
    EXPECT_EQ(std::strlen(b->eventData + 100), 0u);
    std::vector<uint8_t> two(150, 'a');
    two[120] = 0;
    TestBall* c = hitter(100, contact_event::kStreetLamp, lamp, two);
    EXPECT_EQ(std::strlen(c->eventData), 99u);
    // The second name is taken from behind the terminator in the source, at 121, and not from
    // where the first was cut: 150 - 121 = 29 characters.
    EXPECT_EQ(std::strlen(c->eventData + 100), 29u);
}

TEST_F(ContactEventTest, AFastBodyBlowsAPumpUpOnce) {
    // The station's event record around the pumps.
    auto* station = new ShapeNode("station", skSphere);
    // The sphere of radius 20 encloses the ball at height 3, which is how the ball finds its
    // station. The station's number, 7, comes from the tag, the pump's number from the event data.
    station->shape = CollisionShape::sphere(qvVector(0, 0, 0), 20);
    station->tag.code = contact_event::kStationEventKind;
    station->tag.value = 7;
    scene.room->addChild(0, station, nullptr);
    auto* b = new TestBall(scene, qvVector(0, 0, 3), 0.5f);
    Event e;
    e.type = 2;
    e.subtype = contact_event::kPump;
    const auto pump1 = word(1);
    e.data = pump1.data();
    e.dataSize = pump1.size();
    const float speeds[] = {4.9f, 5.0f, 8.0f};
    for (float speed : speeds) {
        // The speed before the collision decides, so prevV is set and V is left alone. At 4.9 the
        // station is not even asked; at 5.0 and 8.0 it is asked both times, but the pump is hit
        // once.
        b->prevV = qvVector(speed, 0, 0);
        EXPECT_EQ(b->receiveEvent(e), 1);
    }
    ASSERT_EQ(fake.pumpsHit.size(), 1u);
    EXPECT_EQ(fake.pumpsHit[0], std::make_pair(7, 1));
    EXPECT_EQ(fake.stationsAsked, (std::vector<int>{7, 7}));
    // A pump is dealt with on receipt, so nothing is left for this later step.
    EXPECT_EQ(b->processContactEvent(), 0);
}

TEST_F(ContactEventTest, ATreeSwaysWithTheImpulseTheBodyLost) {
    qvGroupNode tree("tree");
    auto* b = new TestBall(scene, qvVector(0, 0, 3), 0.5f, 100);
    b->outM = b->M;
    b->set_V(qvVector(0, 4, 0), "test");
    b->contactRecord.hitPoint = qvVector(0, 0.5f, 3);
    b->contactRecord.hitNormal = qvVector(0, -1, 0);
    Event e;
    e.type = 2;
    e.subtype = contact_event::kTree;
    // A tree comes in treeNode, not in node as the posts do.
    e.treeNode = &tree;
    EXPECT_EQ(b->receiveEvent(e), 1);
    EXPECT_EQ(b->processContactEvent(), 0);
    ASSERT_EQ(fake.treeHits.size(), 1u);
    EXPECT_EQ(fake.treeHit, &tree);
    // The tree gets its push along the ball's motion, +y, while the ball itself is thrown back.
    EXPECT_GT(fake.treeHits[0].y, 0);
    EXPECT_LT(b->V.y, 0);
}

TEST(ContactEventDeathTest, BadPumpsStationsAndPostsStopTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    auto* b = new TestBall(scene, qvVector(0, 0, 3), 0.5f);
    b->prevV = qvVector(10, 0, 0);
    Event e;
    e.type = 2;
    e.subtype = contact_event::kPump;
    const auto pump3 = word(3);
    e.data = pump3.data();
    e.dataSize = pump3.size();
    // EXPECT_EXIT runs the call in a child process, so the same ball and event can be used again
    // below. The child's warn.log is read from the temporary directory. A prevV of 10 is fast
    // enough for the pump number to be looked at.
    EXPECT_EXIT(b->receiveEvent(e), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log")
                  .find("The number of filling station is WRONG \nparameter 2 (=3) in struct Event "),
              std::string::npos);
    const auto pump0 = word(0);
    e.data = pump0.data();
    EXPECT_EXIT(b->receiveEvent(e), testing::ExitedWithCode(1), "");
    // Pump number 0 is accepted, but this scene has no station record around the ball. The
    // expected text is split after \xB9 because a hex escape would otherwise swallow the digits
    // 32.
    EXPECT_NE(dir.read("warn.log")
                  .find("Not found event \xB9"
                        "32 near the filling station"),
              std::string::npos);

    qvSpace orphan("orphan");
    qvGroupNode sharp("sharp9");
    b->set_V(qvVector(0, 10, 0), "test");
    // With a speed of 10 this makes an impulse of 10000, above the post's threshold of 5000.
    // Receiving the event succeeds; the missing parent stops the program when the contact is
    // processed.
    b->mass = 1000;
    e.subtype = contact_event::kPost;
    e.node = &orphan;
    e.sharpObject = &sharp;
    b->receiveEvent(e);
    b->contactFrame = b->invM;
    EXPECT_EXIT(b->processContactEvent(), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("Space[orphan] has no parent. (Node[sharp9])"), std::string::npos);
}

TEST(ContactEventScenario, ABallRolledIntoASignPostKnocksItOver) {
    FakeMovingWorld fake;
    RecordedScene recorded;
    MovingScene& scene = recorded.scene;
    Post post("sign");
    // The post's sharp object: points up its pole.
    fake.addSharp(post.sharp, post.pole, {qvVector(0, 0, 0.3f), qvVector(0, 0, 0.6f), qvVector(0, 0, 0.9f)});
    // From here on nothing is filled in by hand: the ball has to meet the points on the pole and
    // raise the post event itself. Its impulse of 2000 * 10 = 20000 is enough to lay the post
    // down.
    fake.setEvent(contact_event::kPost, {});
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 2000);
    ball->set_V(qvVector(0, 10, 0), "test");
    // The loop ends with the fall; 60 frames is the limit in case the ball misses.
    for (int i = 0; i < 60 && !post.sharp->hidden(); ++i) scene.frame();
    EXPECT_TRUE(post.sharp->hidden());
    EXPECT_LT(post.local().row[2].z, 0.5f);
    EXPECT_LT(ball->V.y, 10);
    const auto messages = recorded.messages();
    // One fall gives two messages, the matrix before and the one after, with the kind in the
    // second word and the pole's name from byte 8.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(movingtest::wordAt(m, 4), item_message::kNodeFallen);
        EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 8), "sign_pole");
    }
}

}  // namespace
