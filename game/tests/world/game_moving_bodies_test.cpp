// What the game answers the moving bodies beyond the spike strips: a damage
// box takes the vehicles' table of nine entries on the model's damage
// switches, and an impact on its side damages it and throws car parts into
// the room's effects; the scene's event records reach the ball game as its
// scoring contacts; and a node that carries no sharp object is not moved by
// another station's "node fallen" message.
#include "game/world/game_moving_world.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_pools.h"
#include "effects/tests/animated_fixture.h"
#include "engine/matrix.h"
#include "engine/name_table.h"
#include "moving/roadside_kinds.h"
#include "moving/roadside_registry.h"
#include "moving/trash_box.h"
#include "net/event_packet.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "testkit/moving_scene.h"
#include "testkit/roadside_fixture.h"

namespace {

constexpr int kKiosk = 61;  // the roadside fixture's damage box

// The vehicles' damage zones: the switch names and their last child.
struct Zone {
    const char* name;
    int maxIndex;
    float factor;
};
constexpr Zone kZones[9] = {{"1", 4, 0.1f},  {"FC", 3, 0.05f}, {"FR", 3, 0.1f},
                            {"FL", 3, 0.1f}, {"R", 1, 0.1f},   {"L", 1, 0.1f},
                            {"BR", 3, 0.1f}, {"BL", 3, 0.1f},  {"BC", 1, 0.1f}};

class GameMovingBodiesTest : public ::testing::Test {
protected:
    GameMovingBodiesTest() {
        setMovingWorld(&gameMovingWorld());
        testkit::loadRoadsideKinds();
        for (int i = 0; i < 9; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Damage%sKey", kZones[i].name);
            switches[i] = std::make_unique<qvCaseNode>(name);
            switches[i]->setListCount(kZones[i].maxIndex + 1);
            NameTable::define(name, switches[i].get());
        }
    }
    ~GameMovingBodiesTest() override {
        setMovingWorld(nullptr);
        clearTrashBoxTypes();
        NameTable::clear();
    }

    _DamageBox* kiosk() {
        return dynamic_cast<_DamageBox*>(makeHostRoadsideObject(&scene.world, scene.room,
                                                                scene.ballObject(0.5f, "kiosk"),
                                                                translationMatrix(0, 0, 3), kKiosk, 0, 0));
    }

    animated_test::AnimatedRoom effects;  // the room's effects, car parts among them
    testkit::MovingScene scene;
    std::unique_ptr<qvCaseNode> switches[9];
};

TEST_F(GameMovingBodiesTest, AnImpactOnADamageBoxDamagesItsSideAndThrowsCarParts) {
    _DamageBox* box = kiosk();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->nDamageEntries, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(box->damageTable[i].node, switches[i].get()) << i;
        EXPECT_EQ(box->damageTable[i].maxIndex, kZones[i].maxIndex) << i;
        EXPECT_FLOAT_EQ(box->damageTable[i].factor, kZones[i].factor) << i;
        EXPECT_EQ(box->damageTable[i].value, 0) << i;
    }

    // A hard push on its +y side: the three front entries take it.
    const int partsBefore = carPartPool->usedCount();
    const qvVector side = box->M.transformPoint(qvVector(0, 0.5f, 0));
    box->onImpact(side, qvVector(0, -30.0f * box->mass, 0));
    for (int i = 0; i < 9; ++i) {
        if (i >= 1 && i <= 3)
            EXPECT_GT(box->damageTable[i].value, 0) << i;
        else
            EXPECT_EQ(box->damageTable[i].value, 0) << i;
    }
    EXPECT_GT(carPartPool->usedCount(), partsBefore) << "the pieces are in the room's effects";

    // The damage shows on the model's switches.
    box->applyDamage();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(switches[i]->index, box->damageTable[i].index) << i;
}

TEST_F(GameMovingBodiesTest, CarPartsGoToTheEffectsAndAreAnnouncedWhenAsked) {
    EventPacket packet;
    effects.link.packet = &packet;
    effects.link.recording = 1;
    const int before = carPartPool->usedCount();
    gameMovingWorld().spawnCarParts(qvVector(1, 2, 3), qvVector(0, 1, 0), qvVector(0, 0, 1), 3, 7, 0.4f, 0);
    EXPECT_EQ(carPartPool->usedCount() - before, 7);
    EXPECT_EQ(packet.recordCount(), 0) << "not asked to send";
    gameMovingWorld().spawnCarParts(qvVector(1, 2, 3), qvVector(0, 1, 0), qvVector(0, 0, 1), 3, 2, 0.4f, 1);
    EXPECT_EQ(packet.recordCount(), 1);
}

TEST_F(GameMovingBodiesTest, AContactsEventRecordIsTheScenesTag) {
    GameMovingWorld& world = gameMovingWorld();
    // The ball game's scoring node: kind 2, sub-kind 2, its flag set, 300
    // points and the node that shows them.
    const std::vector<uint8_t> data = testkit::scoringEventData(300, "score_sign");
    TagRecord tag;
    tag.code = 2 | 2 << 16;
    tag.value = 1;
    tag.wordCount = static_cast<int32_t>((data.size() + 3) / 4);
    tag.words = std::make_unique<uint32_t[]>(static_cast<size_t>(tag.wordCount));
    std::memcpy(tag.words.get(), data.data(), data.size());
    NodeQuery contact;
    contact.hitTag = &tag;
    uint32_t word = 0;
    int flag = 0;
    size_t size = 0;
    const uint8_t* got = world.contactEvent(contact, &word, &flag, &size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(word, 2u | 2u << 16);
    EXPECT_EQ(flag, 1);
    ASSERT_GE(size, data.size());
    EXPECT_EQ(std::memcmp(got, data.data(), data.size()), 0);

    // A node without data, and a contact with no node's tag: no event.
    TagRecord bare;
    bare.code = 5;
    contact.hitTag = &bare;
    EXPECT_EQ(world.contactEvent(contact, &word, &flag, &size), nullptr);
    EXPECT_EQ(size, 0u);
    contact.hitTag = nullptr;
    EXPECT_EQ(world.contactEvent(contact, &word, &flag, &size), nullptr);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(flag, 0);
}

TEST_F(GameMovingBodiesTest, ANodeCarryingNoSharpObjectMayNotFall) {
    // A sharp event node placed by a post's space, and a plain space beside them.
    auto* post = new qvSpace("post_space");
    post->setMatrix(translationMatrix(5, 0, 0), qvSpace::kAbsolute);
    auto* carried = new SpaceGroupNode("post_group");
    carried->space = post;
    auto* sharp = new ShapeNode("post_sharp", skPolyline);
    sharp->shape.count = 2;
    sharp->shape.points = std::make_unique<qvVector[]>(2);
    sharp->shape.points[1] = qvVector(0, 0, 1);
    sharp->tag.code = 1;
    sharp->tag.wordCount = 1;
    sharp->tag.words = std::make_unique<uint32_t[]>(1);
    sharp->tag.words[0] = std::bit_cast<uint32_t>(1.0f);
    carried->pushChild(0, sharp);
    auto* room = new qvGroupNode("post_room");
    room->pushChild(0, post);
    room->pushChild(0, carried);
    auto* plain = new qvSpace("plain_space");
    room->pushChild(0, plain);
    std::unique_ptr<qvGroupNode> keep(room);

    GameMovingWorld& world = gameMovingWorld();
    EXPECT_FALSE(world.isFallingNode(plain));
    EXPECT_FALSE(world.isFallingNode(nullptr));
}

}  // namespace
