// The shadow grids, their projection on the ground and the node that draws
// them.
#include "effects/projected_shadows.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/effects_link.h"
#include "effects/ground_heights.h"
#include "effects/rain_drops.h"
#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "terrain/terrain.h"
#include "terrain/terrain_world.h"

namespace {

// Lays shadows over the ground as small vertex grids and queues them for drawing. The free
// functions hand contacts and a quad to the one active Shadow node, which takes a record from its
// stack, has the quad laid out as a flat grid and then gives each vertex a ground height. A record
// whose projection fails is popped at once. Shadow::render pops the remaining records and draws
// them with one shared index table. Without an active node no shadow is queued.
Shadow* activeShadow = nullptr;

constexpr float kTurnEpsilon = 0.00001f;
constexpr float kWidenAngle = 0.349f;  // 20°
// Fractions of the grid's own edges, added at both sides and at both ends.
constexpr float kWidenAcross = 0.12f, kWidenAlong = 0.06f;
constexpr float kShortEdge = 1.0f;
// A vertex whose height is not known yet.
constexpr float kUnknown = -9999.9f;

uint16_t indexTable[kShadowIndices];

// Filled row by row for the tallest grid, so a grid with fewer rows uses just the beginning of the
// table: two rows need the first 30 indices.
const uint16_t* buildIndexTable() {
    int k = 0;
    auto at = [](int row, int column) { return static_cast<uint16_t>(row * kShadowColumns + column); };
    for (int i = 1; i < kShadowMaxRows; ++i)
        for (int j = 1; j < kShadowColumns; ++j) {
            // Two triangles share the cell's diagonal. With six columns the first cell gives 0, 7,
            // 1 and 0, 6, 7.
            const uint16_t cell[6] = {at(i - 1, j - 1), at(i, j),     at(i - 1, j),
                                      at(i - 1, j - 1), at(i, j - 1), at(i, j)};
            for (uint16_t v : cell) indexTable[k++] = v;
        }
    return indexTable;
}

qvVector plan(const qvVector& v) {
    return qvVector(v.x, v.y, 0);
}

float planLength(const qvVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// An edge without length in plan yields the default vector instead of a division by zero.
qvVector planUnit(const qvVector& v) {
    const float l = planLength(v);
    return l > 0 ? qvVector(v.x / l, v.y / l, 0) : qvVector();
}

// A quarter turn in plan: clockwise, or counter-clockwise when `left`.
qvVector quarterTurn(const qvVector& v, bool left) {
    return left ? qvVector(-v.y, v.x, 0) : qvVector(v.y, -v.x, 0);
}

// The height difference is divided by the full 3-D length, not the plan length. A difference of 3
// over a length of 5 with factor 2 gives 1.2. The sign is lost here; layoutShadowGrid picks the
// direction from the corner heights.
float slope(const qvVector& a, const qvVector& b, float factor) {
    const float d = length(a - b);
    return d > 0 ? factor * std::fabs(a.z - b.z) / d : 0.0f;
}

void contactsFrom(const NodeQuery* contacts, int count, ContactInfo* out) {
    for (int i = 0; i < count; ++i) out[i] = contactInfoFrom(&contacts[i]);
}

const MaterialRecord* shadowMaterial(int flag) {
    return flag ? effectMaterials.treeShadow : effectMaterials.effectShadow;
}

// The offset keeps the grid out of the ground's own plane, where the two surfaces would compete in
// the depth test.
void lift(ShadowRecord& out, int i, float height) {
    out.vertices[i].z = height + kShadowLift;
}

}  // namespace

// The local static is filled once, on the first call, and shared by all grids.
const uint16_t* shadowIndexTable() {
    static const uint16_t* table = buildIndexTable();
    return table;
}

// Corner 0 is the origin, corner 1 lies across from it and corner 2 along from it. The grid comes
// out flat at z = 0, so the caller has to set the heights. The counts are cleared first, so a
// refused layout leaves an empty record.
bool layoutShadowGrid(const qvVector quad[4], float factor, int rows, ShadowRecord& out) {
    out.indexCount = out.vertexCount = 0;
    if (rows < 2 || rows > kShadowMaxRows) return false;
    qvVector c[4] = {plan(quad[0]), plan(quad[1]), plan(quad[2]), plan(quad[3])};
    const qvVector across = planUnit(quad[1] - quad[0]);
    const qvVector along = planUnit(quad[2] - quad[0]);
    // The plan cross product of the unit edges, the sine of the angle from along to across. Across
    // (1, 0) with along (0, 1) gives -1, which counts as not turned.
    const float s = along.x * across.y - along.y * across.x;
    const bool turned = s > kTurnEpsilon;

    // The higher end and side move outwards (with the orientation flag the
    // conditions are the opposite ones).
    const float sb = slope(quad[0], quad[2], factor);
    const float sa = slope(quad[2], quad[3], factor);
    const float z0 = quad[0].z, z2 = quad[2].z, z3 = quad[3].z;
    float nearPush, farPush, leftPush, rightPush;
    // Ties need no care: equal heights make the slope 0, so whichever side is chosen moves by
    // nothing.
    if (!turned) {
        nearPush = z0 > z2 ? sb : 0;
        farPush = z0 < z2 ? sb : 0;
        leftPush = z2 >= z3 ? sa : 0;
        rightPush = z2 <= z3 ? sa : 0;
    } else {
        nearPush = z0 <= z2 ? sb : 0;
        farPush = z0 >= z2 ? sb : 0;
        leftPush = z2 < z3 ? sa : 0;
        rightPush = z2 > z3 ? sa : 0;
    }
    qvVector a = across, b = along;
    // A first edge under one unit gives an unreliable direction, so it is derived from the other
    // edge. Unturned, along (0, 1) becomes (1, 0), the side on which corner 1 lies.
    if (planLength(quad[1] - quad[0]) < kShortEdge)
        a = planUnit(quarterTurn(planUnit(quad[2] - quad[0]), turned));
    if (planLength(quad[2] - quad[0]) < kShortEdge) b = quarterTurn(a, turned);
    // Each corner moves by the push of its end and that of its side. With nearPush 2 and the
    // others 0, corners 0 and 1 both move 2 against b.
    c[0] = c[0] - b * nearPush - a * leftPush;
    c[1] = c[1] - b * nearPush + a * rightPush;
    c[2] = c[2] + b * farPush - a * leftPush;
    c[3] = c[3] + b * farPush + a * rightPush;

    // True when s exceeds about 0.94: a turned quad whose edges are within 20° of a right angle.
    // An unturned one has a negative s and stays as it is. Without the clamp, rounding could take
    // s past 1, where acos gives NaN.
    if (std::acos(std::clamp(s, -1.0f, 1.0f)) < kWidenAngle) {
        // Both edges are measured before any corner moves, so all four use the same amounts. A 10
        // by 10 grid grows to 12.4 across and 11.2 along.
        const qvVector wa = c[1] - c[0], wb = c[2] - c[0];
        c[0] = c[0] - wa * kWidenAcross - wb * kWidenAlong;
        c[1] = c[1] + wa * kWidenAcross - wb * kWidenAlong;
        c[2] = c[2] - wa * kWidenAcross + wb * kWidenAlong;
        c[3] = c[3] + wa * kWidenAcross + wb * kWidenAlong;
    }

    // The grid is the parallelogram spanned from corner 0 by its edges to corners 1 and 2.
    const qvVector ga = c[1] - c[0], gb = c[2] - c[0];
    const qvVector up(0, 0, 1);
    for (int r = 0; r < rows; ++r) {
        // The check for at least two rows keeps this divisor above zero; v runs from 0 to 1.
        const float v = static_cast<float>(r) / static_cast<float>(rows - 1);
        for (int j = 0; j < kShadowColumns; ++j) {
            const float u = static_cast<float>(j) * 0.2f;
            out.vertices[r * kShadowColumns + j] = makeVertex(c[0] + ga * u + gb * v, up, u, v);
        }
    }
    out.vertexCount = kShadowColumns * rows;
    // Five cells between two rows, six indices each: 5 rows give 30 vertices and 120 indices.
    out.indexCount = 30 * (rows - 1);
    return true;
}

// Heights come from the most exact source first: contact triangles, then terrain or plane, then
// the nearest contact. A late failure returns false with the counts still set, so the caller must
// drop the record, as Shadow::addObjectShadow does. The material is left to the caller as well.
bool projectShadowOnQuad(const ContactInfo* contacts, int count, const qvVector quad[4], float factor,
                         int rows, ShadowRecord& out) {
    out.indexCount = out.vertexCount = 0;
    if (!contacts || count <= 0 || count > kObjectShadowContacts) return false;
    // One contact too far above or below the quad's mean height refuses the whole shadow.
    const float mean = 0.25f * (quad[0].z + quad[1].z + quad[2].z + quad[3].z);
    for (int i = 0; i < count; ++i)
        if (std::fabs(contacts[i].position.z - mean) > kShadowContactReach) return false;
    if (!layoutShadowGrid(quad, factor, rows, out)) return false;

    GroundTriangles triangles;
    const ContactInfo* terrain = nullptr;
    const ContactInfo* plane = nullptr;
    for (int i = 0; i < count; ++i) {
        triangles.addPolygonOf(contacts[i]);
        if (!terrain && contacts[i].kind == kSurfaceTerrain && contacts[i].terrain) terrain = &contacts[i];
        if (!plane && contacts[i].kind == kSurfacePlane && contacts[i].shape) plane = &contacts[i];
    }
    for (int i = 0; i < out.vertexCount; ++i) {
        TraceVertex& v = out.vertices[i];
        float h = triangles.firstTriangleHeight(v.x, v.y);
        // Each source is asked just for vertices the one before left at kNoHeight; the first
        // terrain and the first plane contact serve the whole grid.
        if (h == kNoHeight && terrain) h = terrain->terrain->terrainHeight(v.x, v.y);
        if (h == kNoHeight && plane) h = heightOnSurface(v.x, v.y, *plane);
        v.z = h == kNoHeight ? kUnknown : h;
    }
    // The rest from the tangent plane of the nearest contact, column by
    // column; of two contacts equally near, the one that keeps the column
    // nearer the height of the row before.
    for (int j = 0; j < kShadowColumns; ++j) {
        // Rows go upwards so that the row before already has its height when it is compared.
        for (int r = 0; r < rows; ++r) {
            TraceVertex& v = out.vertices[r * kShadowColumns + j];
            if (v.z != kUnknown) continue;
            float second = kNoHeight;
            float h = nearestContactHeight(contacts, count, v.x, v.y, &second);
            // With a neighbour at 10, a nearest height of 13 and a second of 10.5, the second
            // wins. The first row has no neighbour and keeps the nearest height if there is one.
            const float neighbour = r > 0 ? out.vertices[(r - 1) * kShadowColumns + j].z : kUnknown;
            if (h == kNoHeight)
                h = second;
            else if (second != kNoHeight && neighbour != kUnknown &&
                     std::fabs(second - neighbour) < std::fabs(h - neighbour))
                h = second;
            if (h == kNoHeight) return false;
            v.z = h;
        }
    }
    // Lifting comes last, because the comparisons above need neighbours at bare ground height.
    for (int i = 0; i < out.vertexCount; ++i) lift(out, i, out.vertices[i].z);
    return true;
}

// Uses one height source for the whole grid and a fixed number of rows. Unlike projectShadowOnQuad
// it sets the material itself and clears the counts when it fails.
bool projectSimpleShadow(const ContactInfo* contacts, int count, const qvVector quad[4], float factor,
                         const MaterialRecord* material, bool onTerrain, ShadowRecord& out) {
    out.indexCount = out.vertexCount = 0;
    if (!contacts || count <= 0 || count > kSimpleShadowContacts || !material) return false;
    if (!layoutShadowGrid(quad, factor, kSimpleShadowRows, out)) return false;
    // When no terrain is available, the nearest contact supplies the heights instead.
    const Terrain* terrain = onTerrain ? gameTerrain() : nullptr;
    for (int i = 0; i < out.vertexCount; ++i) {
        TraceVertex& v = out.vertices[i];
        const float h =
            terrain ? terrain->terrainHeight(v.x, v.y) : nearestContactHeight(contacts, count, v.x, v.y);
        if (h == kNoHeight) {
            out.indexCount = out.vertexCount = 0;
            return false;
        }
        lift(out, i, h);
    }
    out.material = material;
    return true;
}

// More detail gives a lower level. The limits are exclusive: exactly 0.75 is level 1.
int shadowDetailLevel(float d) {
    if (d > 0.75f) return 0;
    if (d > 0.5f) return 1;
    if (d > 0.25f) return 2;
    return 3;
}

int shadowDistanceLevel(float d) {
    if (d < 20) return 0;
    if (d < 50) return 1;
    if (d < 90) return 2;
    if (d < 150) return 3;
    return 2;
}

// ---- the node -----------------------------------------------------------------------------------

Shadow::Shadow() : CallbackNode("Shadow") {
    // Fills the shared table now rather than during the first drawing.
    shadowIndexTable();
}

Shadow::~Shadow() {
    // The node may be deleted by something other than releaseShadow; currentShadow must not go on
    // returning it.
    if (activeShadow == this) activeShadow = nullptr;
}

// The record still holds whatever its last user left, so the caller must set its counts and
// material or pop it again.
ShadowRecord* ShadowStack::push() {
    if (count_ >= kShadowRecords) {
        warning("Shadow stack overflow", 0);
        return nullptr;
    }
    return &records_[count_++];
}

// The record stays readable after the pop, but the next push hands out the same one.
ShadowRecord* ShadowStack::pop() {
    return count_ > 0 ? &records_[--count_] : nullptr;
}

bool Shadow::addObjectShadow(const NodeQuery* contacts, int count, const qvVector quad[4], int level,
                             float factor, const MaterialRecord* material) {
    ShadowRecord* record = push();
    if (!record) return false;
    const float distance = length(effectsLink().viewerPosition() - quad[0]);
    // The coarser of the two levels wins: a requested 1 at distance 60, which is level 2, gives 2.
    // The clamp keeps the index within the row table.
    const int used = std::clamp(std::max(level, shadowDistanceLevel(distance)), 0, 3);
    ContactInfo infos[kObjectShadowContacts];
    // A count beyond the local array becomes 0, so the shadow is refused rather than cut short.
    const int n = contacts && count > 0 && count <= kObjectShadowContacts ? count : 0;
    contactsFrom(contacts, n, infos);
    if (n == 0 || !projectShadowOnQuad(infos, n, quad, factor, kShadowRowsByLevel[used], *record)) {
        pop();
        return false;
    }
    record->material = material;
    return true;
}

bool Shadow::addProjectedQuad(const NodeQuery* contacts, int count, const qvVector quad[4], float factor,
                              const MaterialRecord* material) {
    ShadowRecord* record = push();
    if (!record) return false;
    ContactInfo infos[kSimpleShadowContacts];
    const int n = contacts && count > 0 && count <= kSimpleShadowContacts ? count : 0;
    contactsFrom(contacts, n, infos);
    // In replay mode 1 the heights are taken from the terrain instead of the contacts.
    const bool onTerrain = effectsLink().replayMode() == 1;
    if (n == 0 || !projectSimpleShadow(infos, n, quad, factor, material, onTerrain, *record)) {
        pop();
        return false;
    }
    return true;
}

int Shadow::render(int, RenderContext* ctx) {
    // The shadows are the 3-D device's: a soft shadow darkens the ground by
    // blending with it, which the software rasteriser does only through
    // colour tables, unsorted and without the depth test, so there they
    // stood as slabs over the ground and through the lorries. Without a
    // device the frame's records are dropped.
    if (ctx && !ctx->device()) {
        // Popping alone empties the stack; left in place, the records would fill it and later
        // pushes would fail.
        while (pop()) {
        }
        return 1;
    }
    if (ctx) {
        ctx->setClipping(true);
        // The views keep clockwise culling outside such passes, so that is
        // what is put back.
        ctx->setCulling(false);
    }
    // The last record queued is drawn first. Records are popped even without a context or a
    // material, so the stack ends up empty in any case.
    while (ShadowRecord* r = pop()) {
        if (!ctx || r->vertexCount == 0 || r->indexCount == 0 || !r->material) continue;
        ctx->setMaterial(r->material, 0, 0, 0);
        ctx->drawIndexedPrimitives(platform::GfxPrimitive::TriangleList, kTraceVertexFormat, r->vertices,
                                   r->vertexCount, shadowIndexTable(), r->indexCount);
    }
    if (ctx) ctx->setCulling(true);
    return 1;
}

// Any earlier node is released first, so there is one active node at most. Without a foreground
// the node has no parent and is reachable through activeShadow alone.
Shadow* createShadow() {
    releaseShadow();
    auto* node = new Shadow();
    if (qvNode* foreground = effectsLink().foregroundNode()) foreground->pushChild(0, node);
    activeShadow = node;
    return node;
}

Shadow* currentShadow() {
    return activeShadow;
}

void releaseShadow() {
    if (!activeShadow) return;
    Shadow* node = activeShadow;
    // Cleared before the delete, so nothing can reach the node through currentShadow while it is
    // being destroyed. The detach must also come first, or the parent would keep a dead child.
    activeShadow = nullptr;
    node->detach();
    delete node;
}

void addObjectShadow(const NodeQuery* contacts, int count, const qvVector* quad, float factor, int flag) {
    if (activeShadow && quad)
        activeShadow->addObjectShadow(contacts, count, quad, shadowDetailLevel(effectSwitches.shadowDetail),
                                 factor, shadowMaterial(flag));
    // The drops get the contacts even when there is no shadow node or quad.
    if (CDrops* drops = currentDrops(); drops && contacts && count > 0) drops->addContacts(contacts, count);
}

// The simpler path: no detail level is used and the drops are not told of the contacts.
void projectOnGround(const NodeQuery* contacts, int count, const qvVector* quad, float factor, int flag) {
    if (activeShadow && quad) activeShadow->addProjectedQuad(contacts, count, quad, factor, shadowMaterial(flag));
}
