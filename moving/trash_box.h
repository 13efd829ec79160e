// Roadside objects that can be knocked over: bins, boxes, barriers and
// signs (_TrashBox), those with damage nodes (_DamageBox) and falling trees
// (_FTree). Each is a moving box built from its kind's roadside tech record;
// it stands still until hit, then tumbles, settles and rests again. In a
// network game one station hosts it and the others keep guest copies that
// follow the host (guest_copy.cpp).
//
// The object remembers its id in the world's object registry (anmIndex,
// 200000 + 1000 × AO number + subtype for the objects of a module); when it
// is destroyed while the registry knows that id, its state goes into the
// registry as a RoadsideRecord, from which loading the module rebuilds it
// (roadside_registry.h).
#pragma once

#include "moving/moving_box.h"
#include "moving/roadside_kinds.h"

class qvNetWorld;
class RenderContext;
struct RoadsideRecord;

// The state of a roadside body as its record keeps it (without the AO
// number and subtype); stored under the body's registry id when the
// registry holds it.
void storeRoadsideRecord(_MovingItem& item, int kind, int subtype, int guest);

class _TrashBox : public _MovingBox {
public:
    using Placement = RoadsidePlacement;

    // Host and guest forms (the guest with the host's net id).
    _TrashBox(qvNetWorld* world, qvNode* anmObject, const Placement& at, int kind, int subtype, int mode);
    _TrashBox(qvNetWorld* world, qvNode* anmObject, const Placement& at, int kind, int subtype, int mode,
              int netId);
    // Stores the record (when the registry holds the id); the cluster goes.
    ~_TrashBox() override;

    void run() override;
    // The moving-item messages, then the variant message (13).
    int receiveNetMessage(const uint8_t* message, int length) override;
    // An impact's damage and thrown car parts (only with a damage table).
    void hitNotice(const qvVector& point, const qvVector& impulse) override;
    void onImpact(const qvVector& point, const qvVector& impulse);
    // The box's drawing, then the shadow near the viewer.
    int renderNode(int flags, RenderContext* context) override;

    _TBCluster cluster;
    int kind;
    int subtype;

protected:
    // The texts the run's matrix checks name.
    virtual const char* runText(int step) const;
    void configure();
    void castShadow();
};

class _DamageBox : public _TrashBox {
public:
    _DamageBox(qvNetWorld* world, qvNode* anmObject, const Placement& at, int kind, int subtype, int mode);
    _DamageBox(qvNetWorld* world, qvNode* anmObject, const Placement& at, int kind, int subtype, int mode,
               int netId);
    // Shows the damage table on the model.
    void applyDamage() { applyDamageTable(); }
    // The kind's collision key shows its collision case, then the node
    // collides as it is.
    int collideNode(int flags, NodeQuery& query) override;
};

class _FTree : public _TrashBox {
public:
    _FTree(qvNetWorld* world, qvNode* room, qvNode* tree, const qvMatrix& placement, int kind, int subtype,
           int mode);
    // A tree casts no shadow of a roadside object.
    int renderNode(int flags, RenderContext* context) override {
        return _MovingBox::renderNode(flags, context);
    }
    // Onto the plane (point, normal): moved along the normal, settled by
    // fitToPlane, and into the room it reaches (or released when none).
    void placeOnPlane(const qvVector& point, const qvVector& normal) override;

    qvVector zero[4];
    qvMatrix placement;

protected:
    const char* runText(int step) const override;
};
