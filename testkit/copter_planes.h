// A world for the police helicopter made of planes and a small road
// network: the ground and walls are one-sided planes (a sweep hits a plane
// only coming from its front), the world's vehicles are spheres about their
// positions, and the roads are straight segments between named nodes in
// named rooms. Every shot effect is recorded. The helicopter tests and the
// benchmarks fly over it; header-only so that only they link the vehicles.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "vehicles/helicopters/copter_world.h"
#include "vehicles/vehicle/vehicle.h"

namespace testkit {

class CopterPlanes : public CopterWorld {
public:
    struct Plane {
        qvVector point;
        qvVector normal;     // unit, toward the open side
        bool ground = true;  // found by the ground probe too
    };
    struct Road {
        int a, b;
        int room;
    };
    struct Sound {
        std::string name;
        qvVector at;
        float level, volume;
    };

    // ---- building
    void addPlane(const qvVector& point, const qvVector& normal, bool ground = true) {
        planes.push_back({point, normalize(normal), ground});
    }
    // The flat ground at height z.
    void addGround(float z = 0) { addPlane(qvVector(0, 0, z), qvVector(0, 0, 1)); }
    int addRoom(const std::string& name, qvNode* node) {
        roomNames.push_back(name);
        roomNodes.push_back(node);
        return static_cast<int>(roomNames.size()) - 1;
    }
    int addNode(const qvVector& at) {
        nodes.push_back(at);
        return static_cast<int>(nodes.size()) - 1;
    }
    void addRoad(int a, int b, int room) { roads.push_back({a, b, room}); }
    // One room with one straight road from `from` to `to` through it: the
    // world most helicopter tests fly in.
    int addStraightRoad(const std::string& room, qvNode* node, const qvVector& from, const qvVector& to) {
        const int r = addRoom(room, node);
        const int a = addNode(from);
        addRoad(a, addNode(to), r);
        return r;
    }

    // ---- collision
    bool sweepGround(qvNode*, const void*, float radius, const qvVector& a, const qvVector& b,
                     qvVector& point, qvVector& normal) override {
        ++groundSweeps;
        float t;
        const Plane* p = firstPlane(radius, a, b, true, t);
        if (!p) return false;
        point = a + (b - a) * t - radius * p->normal;
        normal = p->normal;
        return true;
    }

    CopterHit sweepNode(qvNode*, const void* owner, float radius, const qvVector& a,
                        const qvVector& b) override {
        ++nodeSweeps;
        CopterHit hit;
        float best = 2;
        if (const Plane* p = firstPlane(radius, a, b, false, best)) {
            hit.hit = true;
            hit.point = a + (b - a) * best - radius * p->normal;
            hit.normal = p->normal;
        } else {
            best = 2;
        }
        for (_Vehicle* v = CopterWorld::firstVehicle(); v; v = CopterWorld::nextVehicle(v)) {
            if (v == owner) continue;
            float t;
            if (sphereHit(v->getM().row[3], vehicleRadius + radius, a, b, t) && t < best) {
                best = t;
                hit.hit = true;
                hit.vehicle = v;
                hit.point = a + (b - a) * t;
                hit.normal = normalize(hit.point - v->getM().row[3]);
            }
        }
        return hit;
    }

    qvNode* roomAfterMove(qvNode* room, const qvVector&, const qvVector&) override { return room; }

    // ---- roads
    int findRoomId(const char* name) override {
        for (size_t i = 0; i < roomNames.size(); ++i)
            if (name && roomNames[i] == name) return static_cast<int>(i);
        return -1;
    }
    bool roadAt(int roomId, const qvVector& p, CopterRoad& out) override {
        float best = 1e30f;
        bool found = false;
        for (const Road& r : roads) {
            if (roomId >= 0 && r.room != roomId) continue;
            const qvVector A = nodes[r.a], B = nodes[r.b];
            const qvVector d = B - A;
            const float l2 = lengthSquared(d);
            float t = l2 > 0 ? dot(p - A, d) / l2 : 0;
            t = std::fmax(0.0f, std::fmin(1.0f, t));
            const qvVector q = A + d * t;
            const float d2 = lengthSquared(p - q);
            if (d2 < best) {
                best = d2;
                found = true;
                out.nodeA = r.a;
                out.nodeB = r.b;
                out.point = q;
                out.roomName = roomNames[r.room].c_str();
            }
        }
        return found;
    }
    qvVector nodePoint(int node) override {
        return node >= 0 && node < static_cast<int>(nodes.size()) ? nodes[node] : qvVector();
    }
    const char* roomName(int roomId) override {
        return roomId >= 0 && roomId < static_cast<int>(roomNames.size()) ? roomNames[roomId].c_str() : "";
    }
    qvNode* findRoomNode(const char* name) override {
        const int id = findRoomId(name);
        return id >= 0 ? roomNodes[id] : nullptr;
    }
    const char* nameOfRoomNode(qvNode* room) override {
        for (size_t i = 0; i < roomNodes.size(); ++i)
            if (room && roomNodes[i] == room) return roomNames[i].c_str();
        return "";
    }

    // ---- effects
    void playSound(const char* name, const qvVector& at, float level, float volume) override {
        sounds.push_back({name, at, level, volume});
    }
    void sparks(const qvVector& at, const qvVector&) override { sparkPoints.push_back(at); }
    void dust(qvNode* room, const qvVector& at) override {
        dustRooms.push_back(room);
        dustPoints.push_back(at);
    }

    std::vector<Plane> planes;
    std::vector<std::string> roomNames;
    std::vector<qvNode*> roomNodes;
    std::vector<qvVector> nodes;
    std::vector<Road> roads;
    float vehicleRadius = 2;
    int groundSweeps = 0, nodeSweeps = 0;
    std::vector<Sound> sounds;
    std::vector<qvVector> sparkPoints, dustPoints;
    std::vector<qvNode*> dustRooms;

private:
    // The first plane a sphere of the radius meets moving from a to b
    // (from the plane's front), with its fraction t of the way.
    const Plane* firstPlane(float radius, const qvVector& a, const qvVector& b, bool groundOnly,
                            float& t) const {
        const Plane* hit = nullptr;
        float best = 2;
        for (const Plane& p : planes) {
            if (groundOnly && !p.ground) continue;
            const float da = dot(a - p.point, p.normal) - radius;
            const float db = dot(b - p.point, p.normal) - radius;
            // In front of the plane and moving toward it; a sphere that
            // starts touching it hits at once.
            if (da + radius < 0 || db >= da || db >= 0) continue;
            const float s = da > 0 ? da / (da - db) : 0;
            if (s < best) best = s, hit = &p;
        }
        t = best;
        return hit;
    }
    static bool sphereHit(const qvVector& c, float r, const qvVector& a, const qvVector& b, float& t) {
        const qvVector d = b - a;
        const qvVector m = a - c;
        const float A = dot(d, d), B = 2 * dot(m, d), C = dot(m, m) - r * r;
        if (A <= 0) return false;
        if (C <= 0) {
            t = 0;
            return true;
        }
        const float disc = B * B - 4 * A * C;
        if (disc < 0) return false;
        t = (-B - std::sqrt(disc)) / (2 * A);
        return t >= 0 && t <= 1;
    }
};

}  // namespace testkit
