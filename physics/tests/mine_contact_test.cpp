// Mines under the wheels: a wheel on the ground finds a mine lying on the
// road under it; the world's source tells mines from other objects and
// gives their contact kind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/car_v.h"
#include "physics/vehicle_world.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

// The owner words the fake world knows: its mine and a plain crate.
int mineWord = 0, crateWord = 0;
int mineKind = kMineArmed;

int fakeMineKind(void* owner) {
    return owner == &mineWord ? mineKind : 0;
}

class MineContactTest : public testing::Test {
protected:
    void SetUp() override {
        car_ = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt);
        ASSERT_EQ(car_->getGround(), car_->NUM_W);
        mineKind = kMineArmed;
        setMineKindSource(&fakeMineKind);
    }
    void TearDown() override {
        clearMines();
        setMineKindSource(nullptr);
    }
    void clearMines() {
        for (qvObjectRef* ref : refs_) {
            ref->detach();
            delete ref;
        }
        refs_.clear();
    }

    // A flat object 5 cm over the road, 0.4 m square, under wheel `i`,
    // its reference carrying `owner`.
    void placeUnder(int i, void* owner, const qvVector& shift = {}) {
        const qvVector p = car_->wheel[i].point + shift;
        ShapeNode* shape = testkit::makePolygonShape({{p.x - 0.2f, p.y - 0.2f, 0.05f},
                                                      {p.x + 0.2f, p.y - 0.2f, 0.05f},
                                                      {p.x + 0.2f, p.y + 0.2f, 0.05f},
                                                      {p.x - 0.2f, p.y + 0.2f, 0.05f}});
        // The object answers through its geometry, as a module's do.
        auto object = std::make_unique<qvGroupNode>("mine");
        object->proxy = shape;
        object->addChild(0, shape, nullptr);
        auto* ref = new qvObjectRef("mine_ref");
        ref->object = object.get();
        objects_.push_back(std::move(object));
        ref->owner = owner;
        scene_.road.room->addChild(0, ref, nullptr);
        refs_.push_back(ref);
    }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> car_;
    std::vector<std::unique_ptr<qvGroupNode>> objects_;
    std::vector<qvObjectRef*> refs_;
};

TEST_F(MineContactTest, AnArmedMineUnderAWheelIsAContactAndAHitThatThrowsTheWheelsShareUp) {
    placeUnder(1, &mineWord);
    _Car_V& c = *car_;
    c.findMines();
    EXPECT_EQ(c.mineContact, 1);
    EXPECT_EQ(c.mineContactKind, kMineArmed);
    ASSERT_EQ(c.mineHit, 1);
    EXPECT_EQ(c.mineObject, &mineWord);
    EXPECT_NEAR(c.mineHitPoint.z, 0.05f, 1e-4);
    EXPECT_NEAR(c.mineHitPoint.x, c.wheel[1].point.x, 1e-4);
    const qvVector up = c.pos.row[2];
    EXPECT_NEAR(dot(c.mineHitVector, up), c.mass / c.NUM_W, 1e-2);
    EXPECT_NEAR(length(c.mineHitVector), c.mass / c.NUM_W, 1e-2);
    // A hit not yet taken by the vehicle is not replaced.
    c.mineHitPoint = qvVector(1, 2, 3);
    c.findMines();
    EXPECT_FLOAT_EQ(c.mineHitPoint.x, 1);
}

TEST_F(MineContactTest, WhatTheWorldSaysDecidesBetweenContactHitAndNothing) {
    struct Case {
        const char* what;
        void* owner;
        int kind;
        bool source, besideTheWheel;
        int contact, hit;
    };
    const Case cases[] = {
        {"a mine going off: a contact, no hit", &mineWord, kMineGoingOff, true, false, 1, 0},
        {"a spent mine: a contact, no hit", &mineWord, 3, true, false, 1, 0},
        {"a crate is no mine", &crateWord, kMineArmed, true, false, 0, 0},
        {"a world without mines asks nothing", &mineWord, kMineArmed, false, false, 0, 0},
        {"a mine a metre beside the wheel", &mineWord, kMineArmed, true, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clearMines();
        car_->mineContact = car_->mineHit = 0;
        mineKind = k.kind;
        setMineKindSource(k.source ? &fakeMineKind : nullptr);
        placeUnder(0, k.owner, k.besideTheWheel ? qvVector(-1.0f, 0, 0) : qvVector());
        car_->findMines();
        EXPECT_EQ(car_->mineContact, k.contact);
        if (k.contact) {
            EXPECT_EQ(car_->mineContactKind, k.kind);
        }
        EXPECT_EQ(car_->mineHit, k.hit);
    }
}

TEST_F(MineContactTest, AWheelInTheAirFindsNoMineAndAStepLooksForThem) {
    placeUnder(2, &mineWord);
    _Car_V& c = *car_;
    c.wheel[2].onGround = 0;
    c.findMines();
    EXPECT_EQ(c.mineContact, 0);
    // The model's own step looks under its wheels.
    c.wheel[2].onGround = 1;
    for (int k = 0; k < 5 && !c.mineHit; ++k) c.run();
    EXPECT_EQ(c.mineHit, 1);
    EXPECT_EQ(c.mineObject, &mineWord);
}

}  // namespace
