// The kinds of roadside objects that can be knocked over: their numbering in
// the world's object table, and the shared model clusters of each kind.
//
// The kinds are the roadside tech records (physics/trash_tech.h), grouped in
// six classes by trashClassStart. A kind's object number (its AO number)
// runs 1..30 for class 0, 31..40, 41..50, 51..60, 61..80 and 81..90 for
// classes 1 to 5; a roadside object's id in the world's object table is
// 200000 + 1000 × AO number + subtype.
#pragma once

#include <cstdint>

#include "physics/trash_tech.h"

class _MovingItem;
class qvNode;

// How a roadside object is placed: from its scene object (an object
// reference it takes over and hides), or as a new node of the object at a
// placement (its body matrix) in a room.
struct RoadsidePlacement {
    qvNode* room = nullptr;
    const qvMatrix* matrix = nullptr;  // null: from the scene object
};

// The first AO number of each class.
constexpr int kRoadsideClassCount = 6;
constexpr int kMaxAONumber = 90;
constexpr int kRoadsideIdBase = 200000;
constexpr int kRoadsideIdClass = 2;  // id / 100000 of every roadside object
constexpr int kRoadsideIdsPerKind = 1000;
constexpr int kRoadsideVariants = 5;

// The class of the ovation item (its first record) and of falling trees.
constexpr int kOvationClass = 3;
constexpr int kDamageBoxClass = 4;
constexpr int kTreeClass = 5;

// The roadside tech record of a kind (an empty one outside the table).
const TrashBoxTech& roadsideTech(int kind);
// The node matrix a roadside body starts with: the record's inverse body
// frame, followed by the placement when there is one.
qvMatrix roadsideNodeMatrix(int kind, const qvMatrix* at);
// The motion object's mode: taking over the scene object when there is no
// placement, else `mode`.
int roadsideNodeMode(const RoadsidePlacement& at, int mode);
// The common middle of a roadside body's frame: the spin of a body in
// contact fades, the body moves over `dt`, and its contact flags are kept
// for the next frame and for the guests.
void moveRoadsideBody(_MovingItem& item, float dt);

// The AO number of tech index t; 0 outside the classes.
int AOnumberTechFromTech(int t);
// The tech index of AO number n; 0 for n <= 0 or n > 90.
int numberTechFromAO(int n);
// The class of tech index t, -1 outside the classes.
int roadsideClassOf(int t);
int roadsideObjectId(int aoNumber, int subtype);
bool isRoadsideObjectId(int id);

// One row per kind: its five model variants' cluster objects, their use
// counts, and the kind's collision key node.
struct RoadsideCluster {
    void* variant[kRoadsideVariants] = {};
    int uses[kRoadsideVariants] = {};
    qvNode* collisionKey = nullptr;
};
extern RoadsideCluster roadsideClusters[kMaxTrashTech];

// Empties the table (at start-up).
void clearTrashBoxTypes();
// Fills the table from the loaded room's names: "<node>_car_cl" is variant 0
// of a kind; without it "<node>1_car_cl" … "<node>5_car_cl" are variants 0
// to 4; the collision key is the child "CollisionKey" of "hit_<node>".
void loadTrashBoxTypes();

// The cluster part of every roadside object: the variant of its kind it
// shows. A variant's cluster is active while an object uses it.
class _TBCluster {
public:
    static constexpr int kSetVariant = 1;

    _TBCluster(int kind, int guest);
    ~_TBCluster();
    _TBCluster(const _TBCluster&) = delete;
    _TBCluster& operator=(const _TBCluster&) = delete;

    // Shows variant v (nothing for the current one, one out of 0..4 or one
    // the kind lacks); a host tells the guests (message 13).
    void setVariant(int v, _MovingItem* owner);

    int variant = 0;
    int kind;
    int guest;
    int messageId = -1;
};
