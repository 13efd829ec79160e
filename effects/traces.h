// Tyre traces: each wheel that touches the ground hands in one contact a
// frame; consecutive contacts at least 0.2 apart become quads laid 0.1
// above the ground under them, kept in two rings of 200 quads (one per
// trace material, shared by all wheels) and drawn in one call per ring.
//
// The trace system of a room hangs its group "_TDTN" under the effects'
// group "afterThis"; "_TDTN" owns the trace node and draws what its
// children queued, with culling off (a quad seen from below still shows).
#pragma once

#include <cstdint>

#include "effects/trace_geometry.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

class TaskManager;
struct MaterialRecord;
struct NodeQuery;
class TraceSystem;

inline constexpr int kTraceWheels = 20;
inline constexpr int kTraceRing = 1200;  // vertices of a ring: 200 quads
inline constexpr int kTraceMaterials = 2;
inline constexpr int kTraceRequests = 10;
inline constexpr float kTraceMinStep = 0.2f;
// The cosine of 5 radians: successive segments turning by more than about
// 73.5° end the trace.
inline constexpr float traceBreakCos = 0.2836622f;
inline constexpr float kTraceLift = 0.1f;
// No depth writes.
inline constexpr uint32_t kTraceMaterialFlags = 0x40000;

// The node that holds the two rings.
class TraceNode : public CallbackNode {
public:
    TraceNode();
    // Queues each ring that holds vertices with its parent "_TDTN".
    int render(int flags, RenderContext* ctx) override;

    TraceVertex buffers[kTraceMaterials][kTraceRing + 1] = {};
    // Vertices written so far (grows without limit; the ring position is
    // the count modulo 1200).
    int64_t counts[kTraceMaterials] = {};
};

// "_TDTN": owns the trace nodes and draws their requests per material.
class TraceDrawGroup : public qvGroup {
public:
    TraceDrawGroup();
    // Tells its trace system, which then neither draws into nor deletes it.
    ~TraceDrawGroup() override;
    int render(int flags, RenderContext* ctx) override;
    // A material's eleventh and later requests of a frame are dropped.
    void request(int material, const TraceVertex* vertices, int count);

    MaterialRecord* materials[kTraceMaterials] = {};
    struct Request {
        const TraceVertex* vertices = nullptr;
        int count = 0;
    };
    Request requests[kTraceMaterials][kTraceRequests];
    int requestCount[kTraceMaterials] = {};
    TraceSystem* system = nullptr;
};

class TraceSystem {
public:
    // The materials name + "0" and name + "1" of the module "common" (the
    // not-found report ends the program when one is missing); the frame
    // count comes from `tasks`.
    TraceSystem(const char* name, TaskManager* tasks, int wheels = kTraceWheels);
    // Detaches and deletes "_TDTN" with its trace node.
    ~TraceSystem();
    TraceSystem(const TraceSystem&) = delete;
    TraceSystem& operator=(const TraceSystem&) = delete;

    // Finds "_TDTN" among the group's children (moving it to the head of
    // its first list) or makes it there. The same group again: nothing.
    void attach(qvGroup* group);

    // One ground contact of a wheel this frame; `material` 0 or 1. A wheel
    // outside 0 … 19 or another material is ignored.
    void addTracePoint(const ContactInfo& contact, float width, int wheel, int material);
    void addTracePoint(const GroundContact* contact, float width, int wheel, int material);

    TraceDrawGroup* drawGroup() const { return group_; }
    // The group is gone with the tree that held it.
    void forgetGroup();
    TraceNode* node() const { return node_; }
    MaterialRecord* material(int i) const { return materials_[i]; }

private:
    struct Wheel {
        qvVector previousDirection, direction;
        qvVector a, b;
        float widthA = 0, widthB = 0;
        ContactInfo infoA, infoB;
        int state = 0;  // 0 idle, 1 first point kept, 2 tracing
        int lastFrame = -2;
    };
    void addSegment(const Wheel& w, int material);

    TaskManager* tasks_;
    int wheelCount_;
    Wheel wheels_[kTraceWheels];
    MaterialRecord* materials_[kTraceMaterials] = {};
    qvGroup* parent_ = nullptr;
    TraceDrawGroup* group_ = nullptr;
    TraceNode* node_ = nullptr;
};

// The trace system of the current room, or null.
TraceSystem* roomTraceSystem();
void setRoomTraceSystem(TraceSystem* traces);
