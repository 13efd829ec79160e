// The shortcuts that keep a frame of the fifty-car loop cheap give the
// answers of the long way: the point walks pass by lists with nothing to
// find, and a car's best gear value is worked out again only when its mass
// or tech record changes. Frame after frame the walks find the same zone
// records either way, the remembered gear value is the model's own, and
// the loop run without the walks' shortcut ends with every car in the very
// same place.
#include <gtest/gtest.h>

#include <vector>

#include "platform/crt.h"
#include "render/node.h"
#include "vehicles/tests/traffic_loop_world.h"

namespace traffic_loop_shortcuts_test {

constexpr int kCars = 50;
constexpr int kFrames = 150;
constexpr unsigned kSeed = 1;

struct Found {
    std::vector<const TagRecord*> tags;
    std::vector<const qvNode*> nodes;
    std::vector<qvMatrix> frames;
};

void addTag(TagRecord* tag, void* data) {
    static_cast<Found*>(data)->tags.push_back(tag);
}

void addFramed(qvNode* node, TagRecord* tag, const qvMatrix& frame, void* data) {
    Found& f = *static_cast<Found*>(data);
    f.tags.push_back(tag);
    f.nodes.push_back(node);
    f.frames.push_back(frame);
}

bool sameMatrix(const qvMatrix& a, const qvMatrix& b) {
    for (int r = 0; r < 4; ++r)
        if (!(a.row[r].x == b.row[r].x && a.row[r].y == b.row[r].y && a.row[r].z == b.row[r].z)) return false;
    return true;
}

// What both walks find at the vehicle's place, with the shortcut or without.
Found walksAt(_Vehicle& v, bool shortcut) {
    setPointWalkPruning(shortcut);
    Found f;
    qvNode* room = v.getRoom();
    qvNode* root = room ? room->root() : nullptr;
    const qvVector p = v.getM().row[3];
    forEachNodeAtPoint(root, p.x, p.y, p.z, addTag, &f);
    forEachNodeAtPointFramed(root, p.x, p.y, p.z, addFramed, &f);
    setPointWalkPruning(true);
    return f;
}

std::vector<qvMatrix> runLoop(bool shortcut, int* zoneHits) {
    setPointWalkPruning(shortcut);
    platform::crtSrand(kSeed);
    std::vector<qvMatrix> places;
    {
        vehicletest::TrafficLoopWorld w(kCars);
        for (int f = 0; f < kFrames; ++f) {
            w.frame();
            if (!shortcut) continue;
            for (_Vehicle* v : w.cars) {
                const Found fast = walksAt(*v, true), slow = walksAt(*v, false);
                EXPECT_EQ(fast.tags, slow.tags) << "frame " << f;
                EXPECT_EQ(fast.nodes, slow.nodes) << "frame " << f;
                EXPECT_EQ(fast.frames.size(), slow.frames.size());
                for (size_t k = 0; k < fast.frames.size() && k < slow.frames.size(); ++k)
                    EXPECT_TRUE(sameMatrix(fast.frames[k], slow.frames[k])) << "frame " << f;
                *zoneHits += static_cast<int>(fast.tags.size());
                _SecondCar& car = *secondCarOf(*v);
                EXPECT_EQ(car.bestGearValueNow(), car.bestGearValue()) << "frame " << f;
            }
        }
        for (_Vehicle* v : w.cars) places.push_back(v->getM());
        places.push_back(w.local->getM());
    }
    setPointWalkPruning(true);
    return places;
}

TEST(TrafficLoopShortcuts, TheLoopEndsTheSameWithoutThem) {
    int zoneHits = 0, none = 0;
    const std::vector<qvMatrix> longWay = runLoop(false, &none);
    const std::vector<qvMatrix> shortWay = runLoop(true, &zoneHits);
    EXPECT_GT(zoneHits, 0) << "some cars stood in the light's zone";
    ASSERT_EQ(longWay.size(), shortWay.size());
    for (size_t i = 0; i < longWay.size(); ++i)
        EXPECT_TRUE(sameMatrix(longWay[i], shortWay[i])) << "car " << i;
}

TEST(TrafficLoopShortcuts, TheBestGearValueFollowsMassAndRecord) {
    vehicletest::TrafficLoopWorld w(1);
    _SecondCar& car = *secondCarOf(*w.cars[0]);
    const float first = car.bestGearValueNow();
    EXPECT_EQ(first, car.bestGearValue());
    car.mass *= 10;
    EXPECT_EQ(car.bestGearValueNow(), car.bestGearValue());
    EXPECT_NE(car.bestGearValueNow(), first) << "a heavier car is slower";
    car.mass /= 10;
    _Car_V_STR& record = vehicleTech[car.numtech];
    const _Car_V_STR saved = record;
    record.rwheel *= 1.5f;
    EXPECT_EQ(car.bestGearValueNow(), car.bestGearValue());
    EXPECT_NE(car.bestGearValueNow(), first) << "bigger wheels";
    record = saved;
    EXPECT_EQ(car.bestGearValueNow(), first);
}

}  // namespace traffic_loop_shortcuts_test
