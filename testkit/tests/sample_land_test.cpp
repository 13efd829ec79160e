// The sample world's land read back with the game's readers: every road of
// the road file is drawn as asphalt all along its width, and no house,
// warehouse, pump or tree stands on a road; every town's petrol station is
// an object whose pumps can blow up; the street lamps burn in the
// groups the weather switches; the ambushes lay what they lay only while
// they are on.
#include "testkit/sample_land.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/world/rv_world.h"
#include "engine/name_table.h"
#include "physics/hit_records.h"
#include "render/b3d_reader.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "render/world_module.h"
#include "testkit/sample_ambushes.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sample_towns.h"
#include "testkit/sample_world.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

struct Flat {
    double x, y;
};
using Polygon = std::vector<Flat>;

// Inside a convex polygon seen from above, either winding.
bool inside(const Polygon& p, Flat q) {
    int sign = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const Flat a = p[k], b = p[(k + 1) % p.size()];
        const double cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        if (std::fabs(cross) < 1e-9) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

double distanceToSegment(Flat q, const dvector3& a, const dvector3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y);
}

class SampleLandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        ASSERT_EQ(roads.loadWorldFile("ENV/sim.way"), 0);
        module = std::make_unique<qvModule>(testkit::kSimWorldModule);
        std::FILE* file =
            std::fopen(dir.file(std::string("ENV/") + testkit::kSimWorldModule + ".b3d").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readB3d(file, *module), 1);
        std::fclose(file);
        // The faces every room draws, by material, from its first room.
        const std::string room = testkit::kSimWorldRooms[0];
        for (int n = 0;; ++n) {
            auto* pool = dynamic_cast<VertexPoolNode*>(
                findNodeIn(nullptr, (room + "_pool_land_" + std::to_string(n)).c_str()));
            auto* mesh = dynamic_cast<MeshNode*>(
                findNodeIn(nullptr, (room + "_mesh_land_" + std::to_string(n)).c_str()));
            if (!pool || !mesh) break;
            for (const Face& face : mesh->faces) {
                Polygon polygon;
                for (int k = 0; k < face.vertexCount; ++k) {
                    const FaceVertex& v = mesh->faceVertices[static_cast<size_t>(face.firstVertex + k)];
                    const qvVector& p = mesh->vertexTable[v.index].position;
                    polygon.push_back({p.x, p.y});
                }
                faces[static_cast<size_t>(std::clamp<int>(face.material, 0, testkit::kLandMaterialCount - 1))]
                    .push_back(std::move(polygon));
            }
        }
        ASSERT_FALSE(faces[testkit::kLandRoad].empty());
    }
    void TearDown() override {
        module.reset();
        NameTable::clear();
    }

    std::vector<const WorldSegment*> segments() const {
        std::vector<const WorldSegment*> out;
        for (const auto& room : roads.rooms())
            for (const auto& segment : room->segments) out.push_back(segment.get());
        return out;
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    RvWorld roads;
    std::unique_ptr<qvModule> module;
    std::vector<Polygon> faces[testkit::kLandMaterialCount];
};

TEST_F(SampleLandTest, EveryRoadIsDrawnAsAsphaltAllAlongItsWidth) {
    int points = 0;
    for (const WorldSegment* segment : segments()) {
        ASSERT_GE(segment->widths.size(), 1u);
        const double half = segment->widths[0] / 2 - 0.2;
        for (size_t k = 1; k < segment->points.size(); ++k) {
            const dvector3 a = segment->points[k - 1], b = segment->points[k];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
            for (double s = 0; s <= length; s += 5)
                for (double side : {-half, 0.0, half}) {
                    const Flat q{a.x + (b.x - a.x) * s / length + nx * side,
                                 a.y + (b.y - a.y) * s / length + ny * side};
                    const auto covers = [&](const Polygon& p) { return inside(p, q); };
                    const bool drawn = std::any_of(faces[testkit::kLandRoad].begin(),
                                                   faces[testkit::kLandRoad].end(), covers) ||
                                       std::any_of(faces[testkit::kLandAsphalt].begin(),
                                                   faces[testkit::kLandAsphalt].end(), covers);
                    EXPECT_TRUE(drawn) << "no asphalt at (" << q.x << ", " << q.y << ")";
                    ++points;
                }
        }
    }
    EXPECT_GT(points, 3000);
}

TEST_F(SampleLandTest, NothingStandsOnARoad) {
    const int standing[] = {testkit::kLandWall,     testkit::kLandWallBrick, testkit::kLandPump,
                            testkit::kLandCrown,    testkit::kLandCrownDark, testkit::kLandBush,
                            testkit::kLandConcrete, testkit::kLandMetal};
    const std::vector<const WorldSegment*> all = segments();
    for (int material : standing) {
        for (const Polygon& polygon : faces[material]) {
            for (const Flat& corner : polygon) {
                double nearest = 1e30;
                double half = 0;
                for (const WorldSegment* segment : all)
                    for (size_t k = 1; k < segment->points.size(); ++k) {
                        const double d =
                            distanceToSegment(corner, segment->points[k - 1], segment->points[k]);
                        if (d < nearest) nearest = d, half = segment->widths[0] / 2;
                    }
                EXPECT_GT(nearest, half + 0.5) << testkit::landMaterialNames()[static_cast<size_t>(material)]
                                               << " at (" << corner.x << ", " << corner.y << ")";
            }
        }
    }
}

void noteStation(TagRecord* tag, void* data) {
    const NodeEventRecord e = eventRecordOf(tag);
    if (e.kind == 32) static_cast<std::vector<int>*>(data)->push_back(e.subKind);
}

// Every town's petrol station is a station object with its pumps: its
// node in the room of its fuel node, and at each pump (which stands off
// the roads) the station's event, which a pump's blast looks for.
TEST_F(SampleLandTest, EveryTownsPetrolStationIsAnObjectWhosePumpsBlowUp) {
    const std::vector<testkit::SamplePetrolStationPlace> stations = testkit::samplePetrolStations();
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].objectId, testkit::SamplePetrolStation::kObjectId);
    const std::vector<const WorldSegment*> all = segments();
    for (const testkit::SamplePetrolStationPlace& station : stations) {
        qvNode* node = findNodeIn(nullptr, station.objectNode.c_str());
        ASSERT_NE(node, nullptr) << station.fuelNode;
        EXPECT_EQ(node->getType(), ntObjectRef) << station.fuelNode;
        EXPECT_EQ(station.objectId, 4000 + std::stoi(station.objectNode.substr(10))) << station.fuelNode;
        std::string room;
        for (const testkit::SimNode& n : testkit::simWorldNodes())
            if (n.name == station.fuelNode) room = n.room;
        qvNode* roomNode = findNodeIn(nullptr, room.c_str());
        ASSERT_NE(roomNode, nullptr) << station.fuelNode;
        for (int pump = 0; pump < 3; ++pump) {
            const testkit::Vec3 p = testkit::samplePumpPlace(station.fuelNode, pump);
            std::vector<int> found;
            forEachNodeAtPoint(roomNode, p.x, p.y, p.z + 1, noteStation, &found);
            EXPECT_EQ(found, std::vector<int>{station.objectId}) << station.fuelNode << " " << pump;
            for (const WorldSegment* segment : all)
                for (size_t k = 1; k < segment->points.size(); ++k)
                    EXPECT_GT(distanceToSegment({p.x, p.y}, segment->points[k - 1], segment->points[k]),
                              segment->widths[0] / 2 + 1)
                        << station.fuelNode << " " << pump;
        }
    }
}

// A petrol station stands on a corner of its fuel node, where the road map
// marks it and its signs stand: the zone that fills the tank holds the
// node and the whole forecourt, every pump and every corner of the
// canopy, so the truck is filled wherever a driver stops under the roof.
TEST(SampleTowns, EachPetrolZoneHoldsItsMarkAndTheWholeForecourt) {
    int zones = 0;
    for (const testkit::SimEventNode& e : testkit::simWorldEventNodes()) {
        if (e.code != testkit::kSimEventPetrol) continue;
        ++zones;
        const std::string node = e.name.substr(e.name.find('_') + 1) + "_fuel";
        SCOPED_TRACE(node);
        std::vector<Flat> points;
        for (const testkit::SimNode& n : testkit::simWorldNodes())
            if (n.name == node) points.push_back({n.x, n.y});
        ASSERT_EQ(points.size(), 1u);
        for (int pump = 0; pump < 3; ++pump) {
            const testkit::Vec3 p = testkit::samplePumpPlace(node, pump);
            points.push_back({p.x, p.y});
        }
        // The canopy's pillars, 10.5 m either side of the pumps' row, from
        // the row back 12 m away from the road.
        const testkit::Matrix43 f = testkit::samplePetrolStationFrame(node);
        for (double x : {-10.5, 10.5})
            for (double y : {0.0, 12.0})
                points.push_back({f.row[3].x + f.row[0].x * x + f.row[1].x * y,
                                  f.row[3].y + f.row[0].y * x + f.row[1].y * y});
        for (const Flat& q : points)
            EXPECT_LE(std::hypot(q.x - e.x, q.y - e.y), e.radius) << "(" << q.x << ", " << q.y << ")";
    }
    EXPECT_EQ(zones, 3);
}

// The load goes off as the truck arrives in the unloading point's zone: the
// warehouse's dock that shows the place stands within it, with room before
// the dock for the truck (half its length, 5 m, toward the road).
TEST(SampleTowns, EachUnloadingZoneHoldsItsWarehousesDock) {
    int points = 0;
    for (const testkit::SimEventNode& e : testkit::simWorldEventNodes()) {
        if (e.code != testkit::kSimEventLoadingPoint || e.value % 100 != 0) continue;
        ++points;
        const std::string node = e.name.substr(e.name.find('_') + 1) + "_unload";
        SCOPED_TRACE(node);
        const testkit::Vec3 dock = testkit::sampleYardPlace(node);
        EXPECT_LE(std::hypot(dock.x - e.x, dock.y - e.y) + 5, e.radius)
            << "(" << dock.x << ", " << dock.y << ")";
    }
    EXPECT_EQ(points, 3);
}

}  // namespace

// The weather switches the street lamps by the sixteen groups' names: each
// group's lit child holds a burning head and a pool of light for each of
// its lamps, there where the lamp stands, and nothing shows while it is
// dark.
TEST_F(SampleLandTest, EveryStreetLampBurnsInItsGroupsLitChild) {
    const std::vector<testkit::StreetLamp> lamps = testkit::sampleStreetLamps();
    ASSERT_GT(lamps.size(), 20u);
    for (int group = 0; group < 16; ++group) {
        size_t pools = 0;
        char name[24];
        std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", group);
        qvNode* key = findNodeIn(nullptr, name);
        ASSERT_NE(key, nullptr) << name;
        EXPECT_EQ(key->getType(), ntCase) << name;
        ASSERT_EQ(key->listCount(), 2) << name;
        EXPECT_EQ(key->childList(0), nullptr) << name;
        EXPECT_NE(findNodeIn(key, (std::string(name) + "_lamp").c_str()), nullptr) << name;
        // The pools' middles, where the group's lamps hang their heads.
        std::vector<Flat> middles;
        for (int n = 0;; ++n) {
            auto* mesh = dynamic_cast<MeshNode*>(
                findNodeIn(key, ("mesh_" + std::string(name) + "_lit_" + std::to_string(n)).c_str()));
            if (!mesh) break;
            for (const Face& face : mesh->faces) {
                if (face.material != testkit::kLandLampPool) continue;
                Flat middle{0, 0};
                for (int k = 0; k < face.vertexCount; ++k) {
                    const FaceVertex& v = mesh->faceVertices[static_cast<size_t>(face.firstVertex + k)];
                    middle.x += mesh->vertexTable[v.index].position.x / face.vertexCount;
                    middle.y += mesh->vertexTable[v.index].position.y / face.vertexCount;
                }
                middles.push_back(middle);
            }
        }
        for (size_t k = 0; k < lamps.size(); ++k) {
            if (testkit::streetLampGroup(k) != group) continue;
            const testkit::StreetLamp& lamp = lamps[k];
            const Flat head{lamp.x - lamp.dy * 0.8, lamp.y + lamp.dx * 0.8};
            const bool found = std::any_of(middles.begin(), middles.end(), [&](const Flat& m) {
                return std::hypot(m.x - head.x, m.y - head.y) < 0.1;
            });
            EXPECT_TRUE(found) << name << ": no light under the lamp at (" << lamp.x << ", " << lamp.y << ")";
            ++pools;
        }
        EXPECT_EQ(middles.size(), pools) << name;
    }
}

// The room a new game's truck starts in, the room of Town AA's loading
// point: the land has no passage into its other room, so the truck drives
// every road of the land in it.
std::string startRoom() {
    for (const testkit::SimNode& n : testkit::simWorldNodes())
        if (n.name == "aa_entry") return n.room;
    return {};
}

// The ambushes' switches of the land: the police's spike strip across the
// loop road and the racketeers' booth are there only while the ambush is
// on; the strip's event names the post's world object and lies across the
// whole road, met by a truck driving in the room it started in. The
// racketeers' mines are world objects of their own.
TEST_F(SampleLandTest, TheAmbushesLayTheirStripAndBoothOnlyWhileOn) {
    using Strip = testkit::SampleSpikeStrip;
    qvNode* police = findNodeIn(nullptr, Strip::kSwitch);
    qvNode* racketeers = findNodeIn(nullptr, testkit::kSampleRacketeerSwitch);
    ASSERT_NE(police, nullptr);
    ASSERT_NE(racketeers, nullptr);
    for (qvNode* key : {police, racketeers}) {
        EXPECT_EQ(key->getType(), ntCase);
        EXPECT_EQ(key->childList(0), nullptr);
        EXPECT_NE(key->childList(1), nullptr);
    }
    qvNode* room = findNodeIn(nullptr, startRoom().c_str());
    ASSERT_NE(room, nullptr);
    struct Found {
        int strips = 0, object = 0;
        float width = 0, across = 0;
    };
    auto stripsAt = [&](float x, float y) {
        Found found;
        forEachNodeAtPoint(
            room, x, y, 1.0f,
            [](TagRecord* tag, void* data) {
                const NodeEventRecord e = eventRecordOf(tag);
                if (e.kind != 31 || e.flag < 8 || e.word(0) != 7) return;
                auto& f = *static_cast<Found*>(data);
                ++f.strips;
                f.object = e.subKind;
                float w[7];
                for (int i = 0; i < 7; ++i) w[i] = std::bit_cast<float>(e.word(1 + i));
                f.across = std::hypot(w[3] - w[0], w[4] - w[1]);
                f.width = w[6];
            },
            &found);
        return found;
    };
    const float middle = (Strip::y0 + Strip::y1) / 2;
    setSwitchIndex(police, 0);
    EXPECT_EQ(stripsAt(Strip::x, middle).strips, 0);
    setSwitchIndex(police, 1);
    const Found on = stripsAt(Strip::x + 4, middle);
    EXPECT_EQ(on.strips, 1);
    EXPECT_EQ(on.object, 2002);
    EXPECT_GE(on.across, 6.0f);
    EXPECT_GT(on.width, 0.01f);
    EXPECT_LE(on.width, 1.5f);
    for (const char* mine : {"anmobj0001001", "anmobj0001002", "anmobj0001003"}) {
        qvNode* node = findNodeIn(nullptr, mine);
        ASSERT_NE(node, nullptr) << mine;
        EXPECT_EQ(node->getType(), ntObjectRef) << mine;
    }
}

// What a truck meets on the roads lies in the room it drives in, Town CC's
// and the loop road's as much as Town AA's: every event node of the world
// (loading points, petrol stations, the speed cameras, the zones) is found
// at its place from that room, and so is every ambush post and mine.
TEST_F(SampleLandTest, WhatATruckMeetsAnywhereLiesInTheRoomItDrivesIn) {
    qvNode* room = findNodeIn(nullptr, startRoom().c_str());
    ASSERT_NE(room, nullptr);
    for (const testkit::SimEventNode& e : testkit::simWorldEventNodes()) {
        struct Seek {
            int32_t code;
            bool found = false;
        } seek{e.code};
        forEachNodeAtPoint(
            room, static_cast<float>(e.x), static_cast<float>(e.y), 1.0f,
            [](TagRecord* tag, void* data) {
                auto& s = *static_cast<Seek*>(data);
                s.found = s.found || eventRecordOf(tag).kind == s.code;
            },
            &seek);
        EXPECT_TRUE(seek.found) << e.name << " (" << e.room << ") is not met from " << startRoom();
    }
    for (const testkit::SampleAmbushPost& post : testkit::sampleAmbushPosts())
        EXPECT_NE(findNodeIn(room, post.node.c_str()), nullptr) << post.node << " is not in " << startRoom();
}

// Wherever a truck leaves the land for the water (along the spur road, on
// the grass beside it, from the east), its way crosses a portal into the
// coast module, whose room shows the sea.
TEST_F(SampleLandTest, EveryWayToTheWaterCrossesAPortalIntoTheCoast) {
    std::vector<const PortalNode*> portals;
    for (int k = 0;; ++k) {
        const auto* portal = dynamic_cast<const PortalNode*>(
            findNodeIn(nullptr, ("portal_coast_" + std::to_string(k)).c_str()));
        if (!portal) break;
        portals.push_back(portal);
    }
    ASSERT_FALSE(portals.empty());
    struct Way {
        qvVector from, to;
    };
    const Way ways[] = {
        {{1000, 2200, 1}, {1000, 2520, 1}},    // the spur road
        {{1261, 2200, 1}, {1261, 2520, 1}},    // beside it
        {{-1000, 2200, 1}, {-1000, 2520, 1}},  // far west of it
        {{2400, 3000, 1}, {1800, 3000, 1}},    // from the east
    };
    for (const Way& way : ways) {
        bool crossed = false;
        for (const PortalNode* p : portals) {
            const float a = dot(p->normal, way.from - p->corners[0]),
                        b = dot(p->normal, way.to - p->corners[0]);
            if ((a < 0) == (b < 0)) continue;
            const qvVector at = way.from + (way.to - way.from) * (a / (a - b));
            crossed = crossed || (p->withinRectangle(at) && std::string(p->externalModule) == "bd");
        }
        EXPECT_TRUE(crossed) << way.from.x << " " << way.from.y;
    }
}
