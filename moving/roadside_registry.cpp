// Roadside objects in the world's object registry, their factories and the
// falling trees.
#include "moving/roadside_registry.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/anm_registry.h"
#include "moving/moving_trace.h"
#include "moving/ovation_item.h"
#include "moving/roadside_record.h"
#include "moving/trash_box.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "render/node.h"

namespace {

// Set and cleared only by installRoadsideHooks. While it is null, storeRoadsideRecord does
// nothing.
AnmRegistry* registry = nullptr;
qvNetWorld* world = nullptr;
// The hooks found at installation. Ours call them first and put them back on removal.
AnmRegistry::Callback previousLoad = nullptr;
AnmRegistry::Callback previousUnload = nullptr;

// Limits for a stored V and iW, both inclusive. The report text in _TrashBox_loadTB repeats 1000
// and 100 by hand, so change them together.
constexpr float kMaxRecordSpeed = 1000;
constexpr float kMaxRecordSpin = 100;
// The body that hit a tree is among its neighbours this near (squared).
constexpr float kTreeHitterDistance2 = 1000;
// The ground is probed from this far above the tree's position to this far below it, a segment of
// 20 in all.
constexpr float kTreeProbe = 10;

// Prints k as SubType and the subtype as subNum. It has no return path, so makeRoadside needs no
// value after calling it.
[[noreturn]] void kindError(int aoNumber, int subtype, int k, qvNode* anmObject) {
    char text[256];
    std::snprintf(text, sizeof text, "createHostTrash #2: SubType(=%d) (subNum=%d) of anmobj(s=%s) ", k,
                  subtype, anmObject && anmObject->getName() ? anmObject->getName() : "");
    (void)aoNumber;
    fatalDynamicError(text);
}

// Turns an AO number into a kind index from 0 to trashCount - 1. Both the AO number and the result
// are checked, because the caller goes on to look up the class by this index.
int techOfAO(int aoNumber, qvNode* anmObject) {
    const int k = numberTechFromAO(aoNumber);
    if (aoNumber <= 0 || aoNumber > kMaxAONumber || k < 0 || k >= trashCount) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "createHostTrash #1: AOnumberTech(=%d)->numberTech(=%d) of anmobj(%s) ", aoNumber, k,
                      anmObject && anmObject->getName() ? anmObject->getName() : "");
        fatalDynamicError(text);
    }
    return k;
}

// Shared by the host and guest factories: a null netId picks the constructor without a net id, any
// other pointer the one that takes it. The class of the kind decides the type, and a kind that no
// branch accepts ends in kindError.
_MovingItem* makeRoadside(qvNetWorld* w, qvNode* room, qvNode* anmObject, const qvMatrix& placement,
                          int aoNumber, int subtype, int form, const int* netId) {
    const int k = techOfAO(aoNumber, anmObject);
    const int c = roadsideClassOf(k);
    // A null placement tells the constructor to take the object where it stands; this happens for
    // form 1 only.
    _TrashBox::Placement at{room, form == kRoadsideFromObject ? nullptr : &placement};
    const int mode = _MotionObject::AO_BY_NODE;
    if (c >= 0 && c <= 2) {
        if (netId) return new _TrashBox(w, anmObject, at, k, subtype, mode, *netId);
        return new _TrashBox(w, anmObject, at, k, subtype, mode);
    }
    // Only the first kind of this class is an ovation item; its other kinds fall through to the
    // report.
    if (c == kOvationClass && k == trashClassStart[kOvationClass]) {
        if (netId) return new _OvationItem(w, anmObject, at, k, subtype, mode, *netId);
        return new _OvationItem(w, anmObject, at, k, subtype, mode);
    }
    if (c == kDamageBoxClass) {
        if (netId) return new _DamageBox(w, anmObject, at, k, subtype, mode, *netId);
        return new _DamageBox(w, anmObject, at, k, subtype, mode);
    }
    kindError(aoNumber, subtype, k, anmObject);
}

// A NaN or infinite component makes the length non-finite and fails the test, so a damaged record
// cannot pass through a comparison alone.
bool withinLimits(const qvVector& v, float limit) {
    const float n = length(v);
    return std::isfinite(n) && n <= limit;
}

// The roadside object (a box of a roadside kind or a sphere item) that the
// registry object made or whose key is the id.
_MovingItem* findRoadsideObject(AnmObject* object) {
    const MovingItemArray items = movingItemArray();
    for (int i = 0; i < items.count; ++i) {
        _MovingItem* item = items.items[i];
        int key = -1;
        // Both branches rebuild the registry id from kind and subtype, the same pair the id was
        // formed from. Boxes of another boxKind and other item types are skipped.
        if (auto* box = dynamic_cast<_TrashBox*>(item)) {
            if (box->boxKind != _MovingBox::kRoadsideObject) continue;
            key = roadsideObjectId(AOnumberTechFromTech(box->kind), box->subtype);
        } else if (auto* ball = dynamic_cast<CartMovingItem*>(item)) {
            key = roadsideObjectId(AOnumberTechFromTech(ball->kind), ball->subtype);
        } else {
            continue;
        }
        // The pointer is compared as a _MovingItem address because _TrashBox_loadTB stores it as
        // one; the id match finds objects that the hook did not make.
        if (object->loaded == static_cast<void*>(item) || key == object->id) return item;
    }
    return nullptr;
}

}  // namespace

_MovingItem* makeHostRoadsideObject(qvNetWorld* w, qvNode* room, qvNode* anmObject, const qvMatrix& placement,
                                    int aoNumber, int subtype, int form) {
    return makeRoadside(w, room, anmObject, placement, aoNumber, subtype, form, nullptr);
}

_MovingItem* makeGuestRoadsideObject(qvNetWorld* w, qvNode* room, qvNode* anmObject,
                                     const qvMatrix& placement, int aoNumber, int subtype, int form,
                                     int netId) {
    return makeRoadside(w, room, anmObject, placement, aoNumber, subtype, form, &netId);
}

AnmRegistry* roadsideRegistry() {
    return registry;
}

qvNetWorld* roadsideWorld() {
    return world;
}

void installRoadsideHooks(AnmRegistry* r, qvNetWorld* w) {
    // The old hooks go back before the current ones are read. Otherwise a second call with the
    // same registry would save our own hook as the previous one, and it would call itself without
    // end.
    if (registry) {
        registry->setLoadCallback(previousLoad);
        registry->setUnloadCallback(previousUnload);
        previousLoad = previousUnload = nullptr;
    }
    registry = r;
    world = w;
    setTreeBoxFactory(registry ? createHostTreeBox : nullptr);
    if (!registry) return;
    previousLoad = registry->loadCallback();
    previousUnload = registry->unloadCallback();
    registry->setLoadCallback(_TrashBox_loadTB);
    registry->setUnloadCallback(unloadTrashBox);
}

// Snapshots the item into its registry object's data. It does nothing without a registry, with a
// negative anmIndex or when the registry has no such object. The extra value stays 0.
void storeRoadsideRecord(_MovingItem& item, int kind, int subtype, int guest) {
    if (!registry || item.anmIndex < 0) return;
    AnmObject* object = registry->getObject(item.anmIndex);
    if (!object) return;
    RoadsideRecord record;
    record.aoNumber = AOnumberTechFromTech(kind);
    record.subtype = subtype;
    record.guest = guest;
    record.scheduled = item.scheduled;
    record.V = item.V;
    record.iW = item.iW;
    record.M = item.M;
    qvNode* room = item.holdingRoom();
    setRoadsideName(record.roomName, room ? room->getName() : "");
    setRoadsideName(record.nodeName, itemName(item));
    object->data = writeRoadsideRecord(record);
    // Cleared only if it names this item, so another object's entry is not lost and no pointer to
    // a destroyed item stays behind.
    if (object->loaded == static_cast<void*>(&item)) object->loaded = nullptr;
}

// A non-zero answer from the earlier hook ends the call; 0 means the id is not a roadside one.
// Otherwise the record must read well, its room and node must be found, and its kind and speeds
// must be in range, or the program stops with a report.
int _TrashBox_loadTB(AnmObject* object, int flags) {
    if (previousLoad) {
        if (const int r = previousLoad(object, flags)) return r;
    }
    if (!object || !isRoadsideObjectId(object->id)) return 0;
    RoadsideRecord record;
    const bool read = readRoadsideRecord(object->data.data(), object->data.size(), record);
    // After a failed read the record still holds its defaults, so the AO number is 0 and the names
    // are empty; the read flag keeps it from being used.
    const int k = numberTechFromAO(record.aoNumber);
    qvNode* room = read ? findNodeIn(nullptr, record.roomName) : nullptr;
    qvNode* node = read ? findNodeIn(nullptr, record.nodeName) : nullptr;
    // The subtype comes from the id, not from the record's own field, so the rebuilt object
    // matches the id it was asked for.
    const int subtype = object->id % kRoadsideIdsPerKind;
    if (read && room && node && record.aoNumber > 0 && k >= 0 && k < trashCount &&
        withinLimits(record.V, kMaxRecordSpeed) && withinLimits(record.iW, kMaxRecordSpin)) {
        // With the bit clear the caller only asks whether the object could be rebuilt, so nothing
        // is made.
        if (!(flags & 1)) return 1;
        presetNetIndex = object->id;
        MovingWorld& game = movingWorld();
        _MovingItem* item =
            record.guest ? game.createGuestTrash(world, room, node, record.M, record.aoNumber, subtype, 0,
                                                 record.extra)
                         : game.createHostTrash(world, room, node, record.M, record.aoNumber, subtype, 0);
        // A guest copy does not take the preset: it must not reach the next
        // object made here.
        presetNetIndex = -1;
        // Ties the item to its registry object; without it storeRoadsideRecord would find no place
        // for the state at the next unload.
        item->anmIndex = object->id;
        item->set_V(record.V, "_TrashBox_loadTB #1");
        item->set_iW(record.iW, "_TrashBox_loadTB #2");
        if (record.scheduled) {
            item->scheduled = 1;
            item->activateDirect(1);
        }
        object->loaded = item;
        return 1;
    }
    // The addresses are cut to their low 32 bits for printing, and each part is cut to its buffer.
    char a[128], b[128], c[160], d[256];
    std::snprintf(a, sizeof a, "\nobj_name=\"%s\" obj=%0X", record.nodeName,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(node)));
    std::snprintf(b, sizeof b, "\nroom_name=\"%s\" room=%0X", record.roomName,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(room)));
    std::snprintf(c, sizeof c, "\ntype=%d numberTech=%d num=%d max_trashbox=%d", kRoadsideIdClass, k, subtype,
                  trashCount + 1);
    std::snprintf(d, sizeof d, "\nV=[%f %f %f] (?>1000)  W=[%f %f %f] (?>100)",
                  static_cast<double>(record.V.x), static_cast<double>(record.V.y),
                  static_cast<double>(record.V.z), static_cast<double>(record.iW.x),
                  static_cast<double>(record.iW.y), static_cast<double>(record.iW.z));
    const std::string text = std::string("_TrashBox_loadTB():") + a + b + c + d;
    fatalDynamicError(text.c_str());
}

// The earlier hook goes first, as on loading. An object that is not found gives 0 and leaves the
// stored data alone.
int unloadTrashBox(AnmObject* object, int flags) {
    if (previousUnload) {
        if (const int r = previousUnload(object, flags)) return r;
    }
    if (!object || !isRoadsideObjectId(object->id)) return 0;
    _MovingItem* item = findRoadsideObject(object);
    if (!item) return 0;
    // The destructor stores the record under the id.
    if (item->anmIndex < 0) item->anmIndex = object->id;
    delete item;
    return 1;
}

int createHostTreeBox(qvNode* room, const qvMatrix& placement, qvNode* tree, qvNode* remove1, qvNode* remove2,
                      int flag) {
    // Checked before the flag, so a null tree or room stops the program even when no tree would be
    // made.
    if (!tree || !room) fatalDynamicError("createHostTreeBox(): treebox==NULL||room==NULL");
    if (flag) return 0;
    const int k = trashClassStart[kTreeClass];
    // The next class's start marks the end of this one, so equal starts mean an empty class.
    if (k >= trashClassStart[kTreeClass + 1]) return 0;  // no tree kind
    auto* fallen = new _FTree(world, room, tree, placement, k, 0, _MotionObject::AO_BY_NODE);
    fallen->scheduled = 1;
    fallen->activate(0);

    // A body made just now has no neighbours yet: gather them, or the
    // vehicle that hit the tree is never found and the tree stays put.
    fallen->collectNeighbours(nullptr);
    const qvVector at = placement.row[3];
    qvVector g = unitZ, point;
    // On a miss g may have been changed by the query, so it is set back to straight up.
    if (!segment_road_point(room, at + unitZ * kTreeProbe, at - unitZ * kTreeProbe, point, g)) g = unitZ;
    for (int i = 0; i < _MovingItem::kNeighbourCount; ++i) {
        _MovingItem* hitter = fallen->neighbours[i];
        // Empty slots are passed over, not taken as the end of the list. The first neighbour
        // nearer than the limit is the one used, even if it stands still and gives no push.
        if (!hitter || fallen->neighbourDist2[i] >= kTreeHitterDistance2) continue;
        const qvVector v = hitter->prevV;
        const float speed = length(v);
        if (speed > 0) {
            // Removes the part of v along the ground normal: v = (3, 0, 4) with g = (0, 0, 1)
            // leaves (3, 0, 0).
            const qvVector t = cross(g, cross(v, g));
            const qvVector d = normalize(normalize(t) + unitZ * 0.2f);
            // The tree gets a fifth of the hitter's speed, tilted slightly upwards: at speed 5 it
            // leaves at speed 1 along about (0.98, 0, 0.20) in the example above.
            fallen->set_V(d * (0.2f * speed), "createHostTreeBox #1");
            // The spin axis is level with the ground and across the push. It is found in world
            // axes and turned into the body's own by the inverse matrix.
            fallen->set_iW(rotate(cross(d, g) * (0.01f * speed), fallen->getInvM()), "createHostTreeBox #2");
        }
        break;
    }
    // The standing tree's nodes leave the scene; the module keeps them (the
    // name table may still name them).
    for (qvNode* gone : {remove1, remove2}) {
        if (!gone) continue;
        gone->detach();
        gone->setShown(false);
    }
    return 1;
}
