// The driver's cab view: a second 3-D view over the room's that draws the
// cab model of the attached truck's type from the cab camera, moved every
// frame by the cab's motion (head turn, seat, tilt), with the steering wheel
// turned, the cab's damage case shown and a light level that follows the
// hour. It exists once for the whole run and draws only while a truck is
// attached and the cockpit camera is in use; without a 3-D accelerator it
// builds and draws nothing, and its view matrix takes the software
// renderer's fixed turns.
#pragma once

#include "engine/world/view3d.h"
#include "game/hud/cab_motion.h"

class qvCamera;
class qvObjectRef;
class qvSpace;
class qvSysAppl;
class _Vehicle;

// Vehicle tech records the cab keeps a steering-wheel rest matrix for.
constexpr int kCabTechRecords = 80;

class CabView : public qvView3D {
public:
    // Over the parent's full screen, drawing from the cab camera whose space
    // the cab's motion places. The accelerator follows the session's unless
    // forced (0 none, 1 present).
    CabView(qvView* parent, qvCamera* cabCamera, qvSpace* cabSpace, int accelerator = -1);
    ~CabView() override;

    // The start of a room: the room's module list, the rest matrices
    // forgotten, the narrower pyramids.
    void readDashboard(qvView3D* room);
    void resetCabMotion();
    // At attach: the cab's nodes of the truck's type (fatal when the cab,
    // its space or the steering wheel's space is missing).
    void makeCabNodes(_Vehicle* vehicle);
    void dropCabNodes();
    void close() override;
    void render() override;

    // The viewer's camera step: the head turn, the driver's view (flag 0
    // adds the view tilt) and the cab's motion.
    float makeWz();
    qvMatrix cabViewMatrix(int flag);
    void cabChan();
    void selectCabCluster(int v);

    bool accelerator() const;
    CabMotion& motion() { return motion_; }
    qvNode* cabNode() const { return cabNode_; }
    qvObjectRef* cabRef() const { return cabRef_; }
    qvNode* wheelSpace() const { return wheelSpace_; }
    const qvMatrix& wheelRest(int tech) const { return wheelRest_[tech]; }
    bool wheelRestTaken(int tech) const { return wheelRestTaken_[tech] != 0; }
    // The cab's ambient light of the last frame drawn.
    float lastAmbient() const { return lastAmbient_; }

private:
    qvSpace* cabSpace_;
    int forced_;
    qvView3D* room_ = nullptr;
    qvNode* cabNode_ = nullptr;
    qvObjectRef* cabRef_ = nullptr;
    qvNode* cabSpaceNode_ = nullptr;
    qvNode* wheelSpace_ = nullptr;
    qvMatrix wheelRest_[kCabTechRecords];
    int wheelRestTaken_[kCabTechRecords] = {};
    int techIndex_ = 0;
    int cabVariant = -1;
    char prefix_[32] = {};
    float lastAmbient_ = 1.0f;
    CabMotion motion_;
};

// The one cab view (null before start-up).
CabView* currentCabView();
// The application's hook: builds the cab view at start-up.
qvView* createCabView(qvSysAppl& app);
