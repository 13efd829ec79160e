// RecordingMovingWorld: the world the game gives the moving bodies, with
// every answer set by the test and every call written down: the sharp
// objects it knows, the pumps hit, the trees pushed, the viewer, the traces
// drawn, the vehicles by id, the damage tables made and shown, the roadside
// objects made, the scores, sounds, car parts and shadows. Installs itself
// for its lifetime; tests derive from it to answer differently.
//
// Header only: tests that use it link the moving library.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "moving/damage_entry.h"
#include "moving/moving_box.h"
#include "moving/moving_world.h"
#include "render/node_query.h"

namespace testkit {

// A sharp object the world knows: its info, as getSharpObjectInfo answers.
struct RecordingSharp {
    qvNode* object = nullptr;
    SharpObjectInfo info;
    std::vector<uint8_t> data;
};

class RecordingMovingWorld : public MovingWorld {
public:
    RecordingMovingWorld() { setMovingWorld(this); }
    ~RecordingMovingWorld() override { setMovingWorld(nullptr); }
    RecordingMovingWorld(const RecordingMovingWorld&) = delete;
    RecordingMovingWorld& operator=(const RecordingMovingWorld&) = delete;

    // A sharp object of points (or spheres of the radius) in its node's frame.
    RecordingSharp& addSharp(qvNode* object, qvNode* node, std::vector<qvVector> points,
                             float sphereRadius = 0) {
        sharps.push_back({});
        RecordingSharp& s = sharps.back();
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
        RecordingSharp& s = sharps.back();
        s.info.hasEvent = 1;
        s.info.eventWord = static_cast<uint32_t>(contactEventType) | static_cast<uint32_t>(subtype) << 16;
        s.data = std::move(data);
        s.info.treeNode = tree;
    }

    int collectSharpObjects(qvNode*, const qvVector&, float, qvNode** out, int capacity) override {
        ++sharpSearches;
        int n = 0;
        for (RecordingSharp& s : sharps)
            if (n < capacity) out[n++] = s.object;
        return n;
    }
    int getSharpObjectInfo(qvNode* object, SharpObjectInfo& info) override {
        for (RecordingSharp& s : sharps) {
            if (s.object != object) continue;
            info = s.info;
            info.eventData = s.data.data();
            info.eventDataSize = s.data.size();
            return info.pointCount;
        }
        return -1;
    }
    bool isFallingNode(qvNode* node) override {
        for (RecordingSharp& s : sharps)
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
    void setTreeHitCallback(TreeHitCallback callback) override { treeCallback = callback; }
    bool hasViewer() override { return viewer; }
    qvVector viewerPosition() override { return viewerAt; }
    const char* viewerRoomName() override { return "viewerroom"; }
    qvMatrix viewerWorldToView() override { return worldToView; }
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
    void scoreCallback(int vehicle, float points) override { scores.push_back({vehicle, points}); }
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
    std::vector<RecordingSharp> sharps;
    int sharpSearches = 0;
    int pumpState = 0;
    std::vector<int> stationsAsked;
    std::vector<std::pair<int, int>> pumpsHit;
    int anmId = -1;
    int anmState = 0;
    std::vector<qvVector> treeHits;
    qvNode* treeHit = nullptr;
    TreeHitCallback treeCallback = nullptr;
    bool viewer = false;
    qvVector viewerAt;
    qvMatrix worldToView = identityMatrix;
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

}  // namespace testkit
