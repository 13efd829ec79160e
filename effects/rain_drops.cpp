// The drops' task, the sampling ahead of the camera and the collections of
// the rings.
#include "effects/rain_drops.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "effects/effect_materials.h"
#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/room_effects.h"
#include "effects/snow_rain.h"
#include "effects/triangle_point.h"
#include "marine/marine_task.h"
#include "physics/collision_query.h"
#include "physics/hit_records.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "render/node_query.h"
#include "render/world_module.h"

namespace {

// Set by the CDrops constructor and cleared by its destructor, so the room steps reach the task
// without owning it.
CDrops* drops = nullptr;

// The road probe runs from this far above the sampled point to this far below it, 60 in length.
constexpr float kSampleRise = 30.0f;
constexpr float kSampleBase = 6.0f;
constexpr float kSampleSpeedShare = 0.1f;
constexpr float kSampleDepth = 50.0f;
constexpr int kLeafPlaneCode = 16;
constexpr float kSurfaceInterval = 0.001f * 2.5f;
constexpr float kWaterInterval = 0.001f * 1.5f;
constexpr uint32_t kRainMaterialFlags = 0x40000 | 0x2;
constexpr int kDropKinds[] = {1, 5, 8, 9, 10};

// Rotates about the z axis and leaves z alone. A positive angle turns from +x towards +y: (0, 1,
// 0) turned by 90 degrees becomes (-1, 0, 0).
qvVector turned(const qvVector& v, double angle) {
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    return qvVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// A contact kind other than plane, polygons or terrain is reduced to kSurfaceNone. The node and
// its module come from the room passed in, not from the hit.
SurfaceSource sourceOf(const NodeQuery& q, qvNode* fallbackNode) {
    SurfaceSource s;
    s.contact = contactInfoFrom(&q);
    if (s.contact.kind != kSurfacePlane && s.contact.kind != kSurfacePolygons &&
        s.contact.kind != kSurfaceTerrain)
        s.contact.kind = kSurfaceNone;
    s.node = fallbackNode;
    s.module = fallbackNode ? fallbackNode->module : nullptr;
    return s;
}

struct LeafCollector {
    PointRing* ring;
    float x, y;
};

// Runs for the tags found at the point and skips those that aren't leaf planes or carry no words.
// The plane's height is the bit pattern of a float in the first word, hence the memcpy rather than
// an integer conversion.
void collectLeaf(TagRecord* tag, void* data) {
    auto* c = static_cast<LeafCollector*>(data);
    if (!tag || tag->code != kLeafPlaneCode || tag->wordCount < 1 || !tag->words) return;
    float height;
    std::memcpy(&height, &tag->words[0], sizeof height);
    c->ring->add(qvVector(c->x, c->y, height));
}

// A node at the head of the group's first list, watched through `slot`.
template <class Node>
void attachDropNode(CRenderer*& slot, qvGroup* parent, MaterialRecord* material) {
    // The unique_ptr owns the node until it is attached, so a missing parent or a failed attach
    // deletes it and leaves the slot null.
    auto node = std::make_unique<Node>();
    if (!parent || node->attach(parent, material) != 0) return;
    node->watcher = &slot;
    slot = node.release();
}

// The new task's pointer isn't kept here: the constructor hands the task to the room's task
// manager and makes it the current one.
void dropsStep(RoomEffects& fx) {
    new CDrops(fx.room, findEffectMaterial("drop", fx.common),
               findEffectMaterial(fx.dropsSecondMaterial, fx.common));
}

void releaseDropsStep(RoomEffects&) {
    if (drops) drops->clearSources();
}

}  // namespace

// Each edge of the triangle is 6 + 0.1 × speed + 50 × draw, divided by the cosine of the half
// angle so that the length counts straight ahead. At speed 20 with a draw of 0.5 that is 33 ahead,
// or about 38.1 along an edge 30 degrees off. The two draws are separate, so the far side is
// usually slanted.
bool sampleViewPoint(qvNode*& room, qvVector& point) {
    qvNode* cameraRoom = effectsLink().cameraRoom();
    if (!cameraRoom) return false;
    const double h = effectsLink().cameraViewAngle() / 2;
    const double heading = effectsLink().viewerHeading();
    const qvVector ahead(0, 1, 0);
    qvVector first = turned(turned(ahead, h), heading);
    qvVector second = turned(turned(ahead, -h), heading);
    EffectViewerVehicle vehicle;
    const float speed = effectsLink().followedVehicle(vehicle) ? length(vehicle.velocity) : 0.0f;
    const float reach = kSampleBase + kSampleSpeedShare * speed;
    const float c = static_cast<float>(std::cos(h));
    first = first * ((reach + kSampleDepth * unitDraw()) / c);
    second = second * ((reach + kSampleDepth * unitDraw()) / c);
    const qvVector camera = effectsLink().viewerPosition();
    randomPointInTriangle(point, camera, camera + first, camera + second);
    char portal[kQueryTextSize] = {};
    room = roomAfterMoveNamed(cameraRoom, camera, point, portal, sizeof portal);
    // Room and point may already be overwritten when this is false, so callers use them only after
    // a true result.
    return portal[0] == 0 && room != nullptr;
}

bool surfaceTakesDrops(const NodeQuery& query) {
    const SurfaceRecord r = surfaceRecordOf(query.hitTag);
    if (r.type != 1) return false;
    for (int k : kDropKinds)
        if (r.kind == k) return true;
    return false;
}

void RoadSampleRing::collect() {
    qvNode* room = nullptr;
    qvVector p;
    if (!sampleViewPoint(room, p)) return;
    NodeQuery q;
    const qvVector up(0, 0, kSampleRise);
    if (!segment_road_collision(room, p + up, p - up, q)) return;
    // With anySurface_ set, the surface class and kind no longer matter and a hit on the road is
    // enough.
    if (!anySurface_ && !surfaceTakesDrops(q)) return;
    add(sourceOf(q, room));
}

// One sample can add several points, one for each leaf plane reported there, all with the same x
// and y.
void LeafSampleRing::collect() {
    qvNode* room = nullptr;
    qvVector p;
    if (!sampleViewPoint(room, p)) return;
    LeafCollector c{this, p.x, p.y};
    forEachNodeAtPoint(room, p.x, p.y, p.z - kSampleRise, &collectLeaf, &c);
}

void SeaSampleRing::collect() {
    // Read afresh on each call, before the test, so the ring follows a marine task that has come
    // or gone.
    sea = marineTask;
    if (!sea || !sea->hasSea()) return;
    qvNode* room = nullptr;
    qvVector p;
    if (!sampleViewPoint(room, p)) return;
    add(qvVector(p.x, p.y, sea->heightAt(p)));
}

// ---- the task --------------------------------------------------------------------------------

CDrops::CDrops(NetSystemBase* r, MaterialRecord* drop, MaterialRecord* second)
    : Task(kDropsPriority, "CDrops"), room(r), dropMaterial(drop), secondMaterial(second) {
    // Without a room the task joins no manager and isn't activated, but the nodes below are still
    // made.
    if (room) {
        room->taskManager().add(this);
        activate(1);
    }
    // This changes the material records themselves, so other users of the same record see the new
    // transparency and flags.
    for (MaterialRecord* m : {dropMaterial, secondMaterial}) {
        if (!m) continue;
        m->transparency = 1.0f;
        m->flags |= kRainMaterialFlags;
    }
    qvGroup* after = effectsGroup();
    attachDropNode<DropRenderer>(dropNode, after, dropMaterial);
    attachDropNode<TransparentDropRenderer>(secondNode, after, secondMaterial);
    qvNode* front = effectsLink().foregroundNode();
    rainKey = front ? findNodeIn(front, "rain_key") : nullptr;
    drops = this;
}

CDrops::~CDrops() {
    for (CRenderer** slot : {&dropNode, &secondNode}) {
        CRenderer* node = *slot;
        if (!node) continue;
        // The watcher is cleared before the delete, so the dying node no longer refers to a slot
        // of this task.
        node->watcher = nullptr;
        node->detach();
        delete node;
        *slot = nullptr;
    }
    // A later CDrops may already have taken over as current; it must not be forgotten when an
    // older one goes.
    if (drops == this) drops = nullptr;
}

// The sea wins over the leaves: just one of the two is updated and built in a frame.
DropSystem& CDrops::water() {
    if (marineTask && marineTask->hasSea()) return sea;
    return leaves;
}

void CDrops::run() {
    // Comes before the early return, so the task stays scheduled while the rain key is switched
    // off.
    activate(1);
    if (rainKey && getSwitchIndex(rainKey) == 0) return;
    const float dt = room ? static_cast<float>(room->frameStep) : 0.0f;
    const WeatherReading weather = readWeather();
    DropSystem* systems[4] = {&surface, &sea, &leaves, &snow};
    const bool on = weather.level >= kDropsWeatherLevel;
    if (on) {
        surface.interval = kSurfaceInterval;
        sea.interval = kWaterInterval;
        leaves.interval = kWaterInterval;
    }
    // The weather level sets all four first, then the height bands can only switch off. At level
    // 0.8 with snowBand alone set, the snow stays on and the other three go off.
    for (DropSystem* s : systems) s->setEnabled(on);
    if (!snowBand) snow.setEnabled(false);
    if (!rainBand)
        for (DropSystem* s : {static_cast<DropSystem*>(&surface), static_cast<DropSystem*>(&sea),
                              static_cast<DropSystem*>(&leaves)})
            s->setEnabled(false);
    const bool frozen = effectsLink().worldFreezeFlag() != 0;
    sea.points.sea = marineTask;
    if (!frozen) {
        surface.update(dt);
        water().update(dt);
    }
    if (dropNode) {
        // The reset happens even in a frozen world, where nothing is built afterwards.
        dropNode->reset();
        if (!frozen) {
            surface.build(*dropNode);
            water().build(*dropNode);
        }
    }
    if (!frozen) snow.update(dt);
    if (secondNode) {
        secondNode->reset();
        if (!frozen) snow.buildFading(*secondNode, weather.sceneLight);
    }
}

void CDrops::addContacts(const NodeQuery* contacts, int n) {
    if (!contacts) return;
    for (int i = 0; i < n; ++i) {
        const NodeQuery& q = contacts[i];
        if (!surfaceTakesDrops(q)) continue;
        SurfaceSource s = sourceOf(q, effectsLink().cameraRoom());
        SurfacePointRing& ring = surface.contacts;
        // The counter can pass the ring's size, so it is capped to visit just the filled slots: a
        // counter of 3 compares slots 0 to 2. It is read again for each contact, so duplicates
        // within one call are caught too.
        const int known = static_cast<int>(std::min<uint32_t>(ring.counter, kDropRingSlots));
        bool seen = false;
        for (int k = 0; k < known && !seen; ++k) {
            const ContactInfo& c = ring.slot(k).contact;
            seen = c.polygon == s.contact.polygon && c.shape == s.contact.shape &&
                   c.terrain == s.contact.terrain;
        }
        if (!seen) ring.add(s);
    }
}

void CDrops::clearSources() {
    for (DropSystem* s : {static_cast<DropSystem*>(&surface), static_cast<DropSystem*>(&sea),
                          static_cast<DropSystem*>(&leaves), static_cast<DropSystem*>(&snow)})
        s->setEnabled(false);
}

CDrops* currentDrops() {
    return drops;
}

// Only registers the makers; they run when the room's set-up, entry or release reaches their
// steps.
void installDropSteps() {
    installRoomStep(RoomStep::Drops, &dropsStep);
    installRoomStep(RoomStep::ReleaseOthers, &releaseDropsStep);
}
