// Pedestrians, their node, and the welding sparkles.
#include "effects/pedestrians.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/glows.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "effects/spawners.h"
#include "engine/matrix.h"
#include "engine/name_table.h"
#include "platform/gfx_commands.h"
#include "render/leaf_nodes.h"
#include "render/render_context.h"
#include "render/world_module.h"

namespace {

// Draws pedestrians as camera-facing quads and throws sparks for welding nodes, both from callback
// nodes' data words. The loader-names step registers the generators by name. peopleGenerator turns
// a node's words into a quad and queues it with the single node held in `people`, whose render
// draws and empties the queue. That node must exist before a pedestrian can be queued. The release
// step deletes it together with the cached materials.
PeopleNode* people = nullptr;
// The material each pedestrian node found at its first draw.
std::unordered_map<const qvNode*, const MaterialRecord*> pedestrianMaterials;

// The replay mode of a recorded track played back.
constexpr int kTrackPlayback = 2;
// The cross product of the unit view and the vertical is the sine of the angle between them; below
// this it gives no usable direction.
constexpr float kShortAxis = 0.00001f;
constexpr float kWeldingQuiet = 0.6f;
// Follows the four corners of five words each, which fill words 0 to 19.
constexpr int kMaterialWord = 20;

// The words hold the bit patterns of floats, so the bits are copied; a cast would convert the
// integer's value instead.
float walkerWordFloat(const uint32_t* words, int i) {
    float f;
    std::memcpy(&f, &words[i], sizeof f);
    return f;
}

// The cache is keyed by node address, so an entry means something only while its node lives. A
// failed lookup is not stored and is tried again at the next draw.
const MaterialRecord* pedestrianMaterial(const CallbackNode& node) {
    auto found = pedestrianMaterials.find(&node);
    if (found != pedestrianMaterials.end()) return found->second;
    char name[32];
    // A word of 7 gives "people7"; even the longest negative number fits the 32 bytes.
    std::snprintf(name, sizeof name, "people%d", static_cast<int32_t>(node.tag.words[kMaterialWord]));
    int index = 0;
    const MaterialRecord* m = node.module ? findMaterial(name, node.module, index) : nullptr;
    if (m) pedestrianMaterials.emplace(&node, m);
    return m;
}

// The callback node's data words, or null when it has not `count` of them.
const uint32_t* wordsOf(qvNode* node, int count) {
    // The type check must come before the cast below. The pointer returned still belongs to the
    // node's tag.
    if (!node || node->getType() != ntCallback) return nullptr;
    const TagRecord& tag = static_cast<CallbackNode*>(node)->tag;
    return tag.wordCount == count && tag.words ? tag.words.get() : nullptr;
}

}  // namespace

// ---- the node -----------------------------------------------------------------------------

PeopleNode::PeopleNode() : qvGroupNode("PeopleNode", ntGroupNode, 1) {}

PeopleNode::~PeopleNode() {
    detach();
    count_ = 0;
    // Deleted with the group that holds it (a room set up without a
    // foreground drops its groups whole): forgotten, not deleted again.
    if (people == this) people = nullptr;
}

// The corners are copied, so the caller's array may go away; the material is kept as a pointer and
// must live until render.
bool PeopleNode::add(const PeopleVertex (&quad)[4], const MaterialRecord* material) {
    if (count_ >= kQuads) return false;
    for (int k = 0; k < 4; ++k) quads_[count_][k] = quad[k];
    materials_[count_] = material;
    ++count_;
    return true;
}

int PeopleNode::render(int flags, RenderContext* ctx) {
    // The group is rendered first even with an empty queue. If it reports 0, the quads are dropped
    // so that they cannot show up in a later frame.
    if (!qvGroupNode::render(flags, ctx) || count_ == 0) {
        count_ = 0;
        return 0;
    }
    platform::GfxCommands* device = ctx->device();
    for (int i = 0; i < count_; ++i) {
        ctx->setMaterial(materials_[i], 1, 0, 0);
        if (!device) continue;
        device->setRenderState(platform::GfxRenderState::CullMode, platform::kGfxCullNone);
        // The fan makes triangles 0-1-2 and 0-2-3, so the corners must run round the quad's edge.
        device->drawPrimitive(platform::GfxPrimitive::TriangleFan, platform::kGfxFvfLitVertex, quads_[i], 4);
    }
    // Culling back to the standing clockwise state every drawing leaves.
    if (device) device->setRenderState(platform::GfxRenderState::CullMode, platform::kGfxCullCw);
    count_ = 0;
    return 1;
}

PeopleNode* peopleNode() {
    return people;
}

void makePeopleNode(qvGroup* parent) {
    people = new PeopleNode();
    if (parent) parent->pushChild(0, people);
}

// The materials go too, because a later node could be given the address of an old one.
void releasePeopleNode() {
    delete people;
    people = nullptr;
    pedestrianMaterials.clear();
}

// ---- the callbacks -------------------------------------------------------------------------

int peopleGenerator(int, RenderContext* ctx, qvNode* node) {
    if (!node || !ctx || !people || effectsLink().replayMode() == kTrackPlayback) return 0;
    const uint32_t* w = wordsOf(node, kPeopleWords);
    if (!w) return 0;
    const MaterialRecord* material = pedestrianMaterial(*static_cast<CallbackNode*>(node));
    if (!material) return 0;
    // The camera's depth axis in the node's frame; the quad turns about
    // the vertical to face it.
    qvVector view = rotate(unitY, inverse(multiplyMatrix(ctx->worldTop(), ctx->camera())));
    view.normalize();
    qvVector right = cross(view, unitZ);
    // Looking almost straight up or down leaves no horizontal direction to normalise, so a fixed
    // axis is used.
    if (length(right) < kShortAxis)
        right = unitX;
    else
        right.normalize();
    const qvVector normal = view * -1.0f;
    PeopleVertex quad[4];
    for (int k = 0; k < 4; ++k) {
        // Corner 2, for example, starts at word 10: three offsets, then u and v.
        const int b = 5 * k;
        const qvVector p =
            node->centre + right * walkerWordFloat(w, b) + view * walkerWordFloat(w, b + 1) + unitZ * walkerWordFloat(w, b + 2);
        quad[k] = {p.x, p.y, p.z, normal.x, normal.y, normal.z, walkerWordFloat(w, b + 3), walkerWordFloat(w, b + 4)};
    }
    // A full queue drops this quad, yet the callback still returns 1.
    people->add(quad, material);
    return 1;
}

int weldingSparklesGenerator(int, RenderContext*, qvNode* node) {
    const uint32_t* w = wordsOf(node, kWeldingWords);
    if (!w) return 0;
    // A quiet frame also returns 1; 0 means that the node lacks its six words.
    if (unitDraw() <= kWeldingQuiet) return 1;
    // A draw of 0.5 gives a = 0.6, so the stored direction is scaled by 9.6 below.
    const float a = 0.2f + 0.8f * unitDraw();
    const qvVector position(walkerWordFloat(w, 0), walkerWordFloat(w, 1), walkerWordFloat(w, 2));
    const qvVector direction(walkerWordFloat(w, 3), walkerWordFloat(w, 4), walkerWordFloat(w, 5));
    spawnSparks(position, direction * (a * 16), true);
    return 1;
}

namespace {

void pedestriansStep(RoomEffects& fx) {
    makePeopleNode(fx.afterThis);
}
void loaderNamesStep(RoomEffects&) {
    // The table takes plain void pointers, so whoever calls one must cast it back to the
    // generator's exact signature.
    NameTable::define(kStaticGlowName, reinterpret_cast<void*>(&staticGlowGenerator));
    NameTable::define(kDynamicGlowName, reinterpret_cast<void*>(&dynamicGlowGenerator));
    NameTable::define(kWeldingSparklesName, reinterpret_cast<void*>(&weldingSparklesGenerator));
    NameTable::define(kPeopleName, reinterpret_cast<void*>(&peopleGenerator));
}
void releasePedestriansStep(RoomEffects&) {
    releasePeopleNode();
}

}  // namespace

void installPedestrianSteps() {
    installRoomStep(RoomStep::Pedestrians, &pedestriansStep);
    installRoomStep(RoomStep::LoaderNames, &loaderNamesStep);
    installRoomStep(RoomStep::ReleasePedestrians, &releasePedestriansStep);
}
