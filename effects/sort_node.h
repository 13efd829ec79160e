// The sort node and the twins: lit things that must be drawn late and in
// depth order (lamp halos, glows, the animated effects' sprites) hang
// under one node of the view's foreground, "__ThatSortNode", which sorts
// its children nearest first before it draws them.
//
// A twin is a small node that stands for a switch node met in the scene
// pass: the "$$StaticGlow" callback node under the switch hands the
// switch, with the world transform of the moment, to the next free twin,
// which is hung under the sort node and draws the switch again, with its
// child 1 selected, at that place. The task "TwinsCollector0" (priority 1,
// after the foreground pass) takes every twin out again at the end of the
// frame. No twin, no order entry is allocated per frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/task_manager.h"
#include "net/system_view.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

class RenderContext;

inline constexpr const char* kSortNodeName = "__ThatSortNode";
inline constexpr const char* kForegroundName = "Foreground_object";
inline constexpr const char* kStaticGlowName = "$$StaticGlow";

class SortNode : public qvGroup {
public:
    static constexpr int kOrderCapacity = 1000;

    explicit SortNode(const char* name = kSortNodeName);
    // The sort node owns none of its children (the effects belong to their
    // pools, the twins to the collector): they are unhooked, not deleted.
    ~SortNode() override;

    // Every child goes into list 0, whatever list is asked for.
    int pushChild(int list, qvNode* node) override;
    // The body holds nothing.
    int loadBody(B3dInput& in) override;
    // Sorts up to 1000 children by their depth ahead of the camera,
    // nearest first (the rest stay after them in their old order), then
    // draws them; 0 when hidden or empty.
    int render(int flags, RenderContext* ctx) override;

private:
    struct Entry {
        qvNode* node;
        float depth;
    };
    std::unique_ptr<Entry[]> order_;
};

// A node that draws a switch node with child 1 selected at a captured
// world transform.
class TwinNode : public qvObjectRef {
public:
    TwinNode();
    int render(int flags, RenderContext* ctx) override;
    // The bounding centre through the captured transform (in the world).
    int boundingPoint(qvVector& out) override;

    qvMatrix transform;
    qvNode* switchNode = nullptr;
};

class TwinsCollector0 : public Task {
public:
    static constexpr int kPriority = 1;
    static constexpr int kTwins = 100;

    explicit TwinsCollector0(SortNode* sortNode);
    ~TwinsCollector0() override;
    // Unhooks this frame's twins and re-arms for the next frame.
    void run() override;

    // Hangs the next twin for `switchNode` at `world`; false when all 100
    // are in use this frame.
    bool addTwin(qvNode* switchNode, const qvMatrix& world);
    uint32_t used() const { return used_; }
    TwinNode& twin(int i) { return twins_[i]; }
    SortNode* sortNode() const { return sortNode_; }
    // The sort node is gone (its tree was deleted): no more twins.
    void forgetSortNode() { sortNode_ = nullptr; }

private:
    std::unique_ptr<TwinNode[]> twins_;
    SortNode* sortNode_;
    uint32_t used_ = 0;
};

// The collector of the current room (null when there is none).
TwinsCollector0* twinsCollector();
// Makes the collector for the room when its foreground holds the sort
// node (else there is none), first run a frame later.
void makeTwinsCollector(NetSystemBase* room);
// The same for the room remembered last (none without one).
void remakeTwinsCollector();
void forgetTwinsRoom();
// What the module set-up does: the collector and the glows' pool.
void setupTwinsAndGlows(NetSystemBase* room);

// The callback of "$$StaticGlow" nodes: a twin of the node's parent at the
// current world transform. Always 1.
int staticGlowGenerator(int flags, RenderContext* ctx, qvNode* node);

// Puts the sort node, its set-up, the collector at each entry, the hiding
// of the glows and the release of both into the room's steps.
void installSortSteps();
