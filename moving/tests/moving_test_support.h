// What the tests of the moving bodies share: a recording fake of the world
// the game gives them, and the moving-item messages a world sent, read back
// from its recording.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "moving/item_messages.h"
#include "moving/moving_world.h"
#include "net/event_packet.h"
#include "net/tests/net_test_support.h"
#include "platform/byte_reader.h"
#include "render/group_nodes.h"
#include "testkit/moving_scene.h"
#include "testkit/temp_dir.h"

namespace movingtest {

// A sharp object the fake knows: its info, as getSharpObjectInfo answers.
struct FakeSharp {
    qvNode* object = nullptr;
    SharpObjectInfo info;
    std::vector<uint8_t> data;
};

class FakeMovingWorld : public MovingWorld {
public:
    FakeMovingWorld() { setMovingWorld(this); }
    ~FakeMovingWorld() override { setMovingWorld(nullptr); }
    FakeMovingWorld(const FakeMovingWorld&) = delete;
    FakeMovingWorld& operator=(const FakeMovingWorld&) = delete;

    // A sharp object of points (or spheres of the radius) in its node's frame.
    FakeSharp& addSharp(qvNode* object, qvNode* node, std::vector<qvVector> points, float sphereRadius = 0) {
        sharps.push_back({});
        FakeSharp& s = sharps.back();
        s.object = object;
        s.info.node = node;
        s.info.pointCount = static_cast<int>(points.size());
        for (size_t i = 0; i < points.size(); ++i) s.info.points[i] = points[i];
        s.info.spheres = sphereRadius > 0;
        s.info.radius = sphereRadius;
        return s;
    }
    // The event of the last sharp object added.
    void setEvent(int subtype, std::vector<uint8_t> data, qvNode* tree = nullptr) {
        FakeSharp& s = sharps.back();
        s.info.hasEvent = 1;
        s.info.eventWord = static_cast<uint32_t>(contactEventType) | static_cast<uint32_t>(subtype) << 16;
        s.data = std::move(data);
        s.info.treeNode = tree;
    }

    int collectSharpObjects(qvNode*, const qvVector&, float, qvNode** out, int capacity) override {
        ++sharpSearches;
        int n = 0;
        for (FakeSharp& s : sharps)
            if (n < capacity) out[n++] = s.object;
        return n;
    }
    int getSharpObjectInfo(qvNode* object, SharpObjectInfo& info) override {
        for (FakeSharp& s : sharps) {
            if (s.object != object) continue;
            info = s.info;
            info.eventData = s.data.data();
            info.eventDataSize = s.data.size();
            return info.pointCount;
        }
        return -1;
    }
    bool isFallingNode(qvNode* node) override {
        for (FakeSharp& s : sharps)
            if (s.info.node == node) return true;
        return false;
    }
    int getBenzoPumpState(int station) override {
        stationsAsked.push_back(station);
        return pumpState;
    }
    void hitPetrolPump(int station, int pump, _MovingItem*) override {
        pumpsHit.push_back({station, pump});
        pumpState |= 3 << (2 * pump);
    }
    int* findAnmObject(int id) override { return id == anmId ? &anmState : nullptr; }
    void treeCollision(const qvVector& impulse, qvNode* tree, _MovingItem*) override {
        treeHits.push_back(impulse);
        treeHit = tree;
    }
    bool hasViewer() override { return viewer; }
    qvVector viewerPosition() override { return viewerAt; }
    const char* viewerRoomName() override { return "viewerroom"; }
    int roadTraceLevel() override { return traceLevel; }
    bool traceView(qvMatrix& c, int& w, int& h) override {
        c = camera;
        w = width;
        h = height;
        return true;
    }
    void traceLine(int x0, int y0, int x1, int y1, int colour) override {
        lines.push_back({x0, y0, x1, y1, colour});
    }
    bool prnDynamics() override { return trace; }
    int recordMode() override { return record; }
    double worldClock() override { return clock; }

    // The roadside objects' clusters: the names that exist, and what was
    // activated and deactivated (by name).
    void* findClusterObject(const char* name) override {
        for (std::string& c : clusters)
            if (c == name) return &c;
        return nullptr;
    }
    void activateCluster(void* c) override { activated.push_back(*static_cast<std::string*>(c)); }
    void deactivateCluster(void* c) override { deactivated.push_back(*static_cast<std::string*>(c)); }
    // Vehicles: items by id.
    int vehicleOfItem(_MovingItem* item) override {
        for (size_t i = 0; i < vehicles.size(); ++i)
            if (vehicles[i] == item) return static_cast<int>(i);
        return -1;
    }
    _MovingItem* vehicleById(int id) override {
        return id >= 0 && id < static_cast<int>(vehicles.size()) ? vehicles[static_cast<size_t>(id)]
                                                                 : nullptr;
    }
    // A damage table of nine entries, the first three shown by switches.
    void makeDamageTable(_MovingBox& box) override {
        box.damageTable = new DamageEntry[9];
        box.nDamageEntries = 9;
        for (int i = 0; i < 9; ++i) {
            box.damageTable[i].factor = 0.05f;
            box.damageTable[i].maxIndex = 2;
        }
        ++damageTables;
    }
    void showDamageTable(DamageEntry* table, int count) override {
        shownTables.push_back({table, count});
        MovingWorld::showDamageTable(table, count);
    }
    // The roadside objects the registry rebuilds: counted, then made as
    // the defaults make them.
    _MovingItem* createHostTrash(qvNetWorld* world, qvNode* room, qvNode* object, const qvMatrix& placement,
                                 int ao, int subtype, int form) override {
        madeTrash.push_back({ao, subtype, -1});
        return MovingWorld::createHostTrash(world, room, object, placement, ao, subtype, form);
    }
    _MovingItem* createGuestTrash(qvNetWorld* world, qvNode* room, qvNode* object, const qvMatrix& placement,
                                  int ao, int subtype, int form, int netId) override {
        madeTrash.push_back({ao, subtype, netId});
        return MovingWorld::createGuestTrash(world, room, object, placement, ao, subtype, form, netId);
    }
    void addScore(int vehicle, float points) override { scores.push_back({vehicle, points}); }
    void playSound3DScaled(const char* sound, float, float, const qvVector&) override {
        sounds.push_back(sound);
    }
    void spawnCarParts(const qvVector&, const qvVector&, const qvVector& velocity, float speed, int count,
                       float size, int) override {
        parts.push_back({velocity, speed, count, size});
    }
    void addObjectShadow(const NodeQuery*, int count, const qvVector* footprint, float factor,
                         int flag) override {
        shadows.push_back({count, footprint != nullptr, factor, flag});
    }
    // Contacts above this height of x carry the scoring event.
    const uint8_t* contactEvent(const NodeQuery& contact, uint32_t* word, int* flag, size_t* size) override {
        if (scoringData.empty() || contact.hitPoint.x < scoringFromX || contact.hitOwner) {
            *word = 0;
            *flag = 0;
            *size = 0;
            return nullptr;
        }
        *word = 2u | 2u << 16;
        *flag = 1;
        *size = scoringData.size();
        return scoringData.data();
    }

    static constexpr int contactEventType = 2;
    std::vector<FakeSharp> sharps;
    int sharpSearches = 0;
    int pumpState = 0;
    std::vector<int> stationsAsked;
    std::vector<std::pair<int, int>> pumpsHit;
    int anmId = -1;
    int anmState = 0;
    std::vector<qvVector> treeHits;
    qvNode* treeHit = nullptr;
    bool viewer = false;
    qvVector viewerAt;
    int traceLevel = 0;
    qvMatrix camera;
    int width = 640, height = 480;
    struct Line {
        int x0, y0, x1, y1, colour;
    };
    std::vector<Line> lines;
    bool trace = false;
    int record = kRecordNone;
    double clock = 0;
    std::vector<std::string> clusters, activated, deactivated;
    std::vector<_MovingItem*> vehicles;
    int damageTables = 0;
    std::vector<std::pair<DamageEntry*, int>> shownTables;
    struct MadeTrash {
        int ao, subtype, netId;  // net id -1: made on this station
    };
    std::vector<MadeTrash> madeTrash;
    std::vector<std::pair<int, float>> scores;
    std::vector<std::string> sounds;
    struct Parts {
        qvVector velocity;
        float speed;
        int count;
        float size;
    };
    std::vector<Parts> parts;
    struct Shadow {
        int contacts;
        bool footprint;
        float factor;
        int flag;
    };
    std::vector<Shadow> shadows;
    std::vector<uint8_t> scoringData;
    float scoringFromX = 1e9f;
};

// The scene with a recording of everything its world sends, in a folder of
// its own.
class RecordedScene {
public:
    RecordedScene() {
        path = dir.file("moving.tr");
        EXPECT_TRUE(scene.world.history.openForRecording(path.c_str()));
        scene.world.writeHistoryHeader();
    }

    // The moving-item messages sent so far (the recording ends here).
    std::vector<std::vector<uint8_t>> messages() {
        scene.world.closeHistory();
        std::vector<std::vector<uint8_t>> found;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return found;
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        platform::ByteReader r(bytes.data(), bytes.size());
        while (r.remaining() >= 8) {
            const int32_t marker = r.i32(), length = r.i32();
            std::vector<uint8_t> body(static_cast<size_t>(std::max(length, 0)));
            if (!body.empty()) r.bytes(body.data(), body.size());
            r.i32();
            if (!r.ok() || marker != -1) continue;
            EventPacket packet;
            packet.assign(body.data(), static_cast<int>(body.size()));
            packet.rewind();
            for (int t = packet.recordType(); t == EventPacket::kRecord; t = packet.next()) {
                int type = 0;
                packet.recordType(&type);
                if (type != EventPacket::kDataRecord) continue;
                int id = 0, size = 0;
                std::vector<uint8_t> data(10000);
                if (packet.readData(&id, data.data(), &size, static_cast<int>(data.size())) !=
                    EventPacket::kRecord)
                    continue;
                if (id != movingItemChannelId) continue;
                data.resize(static_cast<size_t>(size));
                found.push_back(std::move(data));
            }
        }
        return found;
    }

    testkit::TempDir dir;
    std::string path;
    testkit::MovingScene scene;
};

inline void expectNear(const qvVector& a, const qvVector& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void expectSameMatrix(const qvMatrix& a, const qvMatrix& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r) expectNear(a.row[r], b.row[r], eps);
}

// Gives the box a damage table of `entries` entries (the box owns it) whose
// first one shows `parts`, a switch of two children, "intact" and
// "broken", reaching the second at full damage.
inline void giveTwoPartDamage(_MovingBox* box, qvCaseNode& parts, int entries, float factor) {
    parts.setListCount(2);  // a child each, owned by the switch
    parts.addChild(0, new qvGroupNode("intact"), nullptr);
    parts.addChild(1, new qvGroupNode("broken"), nullptr);
    box->damageTable = new DamageEntry[entries];
    box->nDamageEntries = entries;
    box->damageTable[0].node = &parts;
    box->damageTable[0].maxIndex = 1;
    box->damageTable[0].factor = factor;
}

inline int32_t wordAt(const std::vector<uint8_t>& m, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

inline float floatAt(const std::vector<uint8_t>& m, size_t offset) {
    float v = 0;
    if (offset + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

}  // namespace movingtest
