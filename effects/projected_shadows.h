// Projected shadows: vehicles and moving bodies cast a soft shadow, a
// textured grid laid over their footprint quad and bent to follow the
// ground under it (road polygons, the terrain, flat planes). Each caster
// asks for one shadow a frame; the room's `Shadow` node keeps up to 50 and
// draws them all when the scene reaches it.
//
// The quad: corner 0, corner 1 across from it, corner 2 along from it,
// corner 3 opposite. The caster's factor pushes the higher end and the
// higher side of a tilted quad outwards by factor × the slope.
#pragma once

#include <cstdint>

#include "effects/trace_geometry.h"
#include "render/leaf_nodes.h"

struct MaterialRecord;
struct NodeQuery;

inline constexpr int kShadowRecords = 50;
inline constexpr int kShadowColumns = 6;
inline constexpr int kShadowMaxRows = 36;
inline constexpr int kShadowVertices = kShadowColumns * kShadowMaxRows;  // 216
inline constexpr int kShadowIndices = 30 * (kShadowMaxRows - 1);         // 1050
// Rows by level of detail, and of the simple shadow.
inline constexpr int kShadowRowsByLevel[4] = {32, 16, 4, 4};
inline constexpr int kSimpleShadowRows = 16;
// Most contacts a projection takes.
inline constexpr int kObjectShadowContacts = 39;
inline constexpr int kSimpleShadowContacts = 15;
// A contact further than this from the quad's mean height suppresses the
// object shadow.
inline constexpr float kShadowContactReach = 3.0f;
inline constexpr float kShadowLift = 0.1f;

struct ShadowRecord {
    TraceVertex vertices[kShadowVertices];
    int indexCount = 0;
    int vertexCount = 0;
    const MaterialRecord* material = nullptr;
};

// The index table all records share: cells of two triangles, row by row.
const uint16_t* shadowIndexTable();

// Lays out a grid of `rows` rows (2 … 36) over the quad moved by the
// factor, every vertex in plan with z 0. False for another row count.
bool layoutShadowGrid(const qvVector quad[4], float factor, int rows, ShadowRecord& out);

// The object shadow: the grid laid on the polygons, terrain or planes the
// contacts stand on, else on the tangent planes of the nearest contacts.
// Fails for no contacts or more than 39, for a contact more than 3 from
// the quad's mean height, and when a vertex finds no height.
bool projectShadowOnQuad(const ContactInfo* contacts, int count, const qvVector quad[4], float factor,
                         int rows, ShadowRecord& out);
// The simple shadow of a vehicle whose motion is computed elsewhere: 16
// rows on the terrain (`onTerrain`) or on the nearest contact's tangent
// plane. Fails for no contacts or more than 15 and without a material.
bool projectSimpleShadow(const ContactInfo* contacts, int count, const qvVector quad[4], float factor,
                         const MaterialRecord* material, bool onTerrain, ShadowRecord& out);

// The level of detail for the shadow detail setting (0 … 3, coarser up)
// and for the distance of the quad from the viewer.
int shadowDetailLevel(float shadowDetail);
int shadowDistanceLevel(float distance);

// The frame's shadow records, handed out and taken back last first.
class ShadowStack {
public:
    // The next free record, or null with the warning "Shadow stack
    // overflow" once 50 are in use; `pop` the last taken, or null.
    ShadowRecord* push();
    ShadowRecord* pop();
    int count() const { return count_; }
    const ShadowRecord& record(int i) const { return records_[i]; }

private:
    ShadowRecord records_[kShadowRecords];
    int count_ = 0;
};

// The room's shadow node "Shadow".
class Shadow : public CallbackNode {
public:
    Shadow();
    ~Shadow() override;

    ShadowRecord* push() { return stack_.push(); }
    ShadowRecord* pop() { return stack_.pop(); }
    int count() const { return stack_.count(); }
    const ShadowRecord& record(int i) const { return stack_.record(i); }

    // One object shadow at the coarser of `level` and the distance level.
    bool addObjectShadow(const NodeQuery* contacts, int count, const qvVector quad[4], int level,
                         float factor, const MaterialRecord* material);
    // One simple shadow.
    bool addProjectedQuad(const NodeQuery* contacts, int count, const qvVector quad[4], float factor,
                          const MaterialRecord* material);

    // Draws every record (last taken first) and empties the stack.
    int render(int flags, RenderContext* ctx) override;

private:
    ShadowStack stack_;
};

// Makes the node at the head of the foreground's first child list and makes
// it the current one; `releaseShadow` deletes it.
Shadow* createShadow();
Shadow* currentShadow();
void releaseShadow();

// The casters' entry points. `flag` set draws with "shadtree0", clear with
// "effect_Shadow". The object shadow's contacts go on to the rain drops.
void addObjectShadow(const NodeQuery* contacts, int count, const qvVector* quad, float factor, int flag);
void projectOnGround(const NodeQuery* contacts, int count, const qvVector* quad, float factor, int flag);
