// The pair's frame: the tractor's run (the physics step by the special
// mode, the trouble sequence and the uncoupling, the bodies' move), the
// lockstep move of both bodies through the world, and the placing of the
// pair.
#include <algorithm>

#include "moving/body_contact.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr float kReseatDistance2 = 0.01f;  // the kingpin still sits on the fifth wheel
constexpr float kUncoupleDistance = 3;

void clearEventSlots(_Vehicle& v) {
    for (EventSlot& s : v.eventSlots) {
        s.flag = 0;
        s.level = 0;
        s.vector = qvVector(0, 1, 0);
    }
}

}  // namespace

void _VEH_Tractor::run() {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    // A semitrailer gone without uncoupling leaves the tractor alone.
    if (!s && semitr) detachSemiTrailerSide();
    _Car_V* sm = s ? s->physicalModel() : nullptr;
    if (!s || !sm || !model) {
        _Vehicle::run();
        flags &= ~kVehicleFlagTowing;
        return;
    }
    flags |= kVehicleFlagTowing;
    copyControls();
    int result = 1;

    // After a collision of the pair a computer-driven tractor checks that
    // the kingpin still sits on the fifth wheel; if not, the coupled
    // physics pulls it back.
    if (reseatCheck && !playerControl && model->stepMode == kSpecialModeTowed) {
        if (lengthSquared(fifthWheelInWorld() - kingpinInWorld()) < kReseatDistance2) {
            reseatCheck = 0;
            model->setSpecialMode(kSpecialModeTowed);
        } else {
            model->setSpecialMode(kSpecialModeCoupled);
        }
    }

    sm->setSpecialMode(model->stepMode);
    if (model->stepMode == kSpecialModeTowed)
        result = stepTowed();
    else if (model->stepMode == kSpecialModeCoupled)
        result = stepCoupled();
    if (model->stepMode == kSpecialModeTowed || model->stepMode == kSpecialModeCoupled) {
        // The models' step results, as a single vehicle's motion step takes them.
        takePhysicsStep(&stepRecord);
        s->takePhysicsStep(&s->stepRecord);
    }

    if (couplingState == kCouplingCoupled && result) couplingState = kCouplingTrouble;
    if (couplingState == kCouplingTrouble) {
        couplingState = kCouplingBreaking;
        savedVelocity = V;
        savedAngularVelocity = iW;
        s->savedVelocity = s->V;
        s->savedAngularVelocity = s->iW;
        sm->placeSaddleSupport(true);
    }

    bool uncoupled = false;
    if (couplingState > 0) {
        const bool overlap = boxesOverlap(this, s) != 0;
        const float dist = length(fifthWheelInWorld() - kingpinInWorld());
        if (!overlap && dist > kUncoupleDistance) {
            // Apart: each body moves on alone with the velocities it had
            // when the trouble began.
            moveStep();
            set_V(savedVelocity, "_VEH_Tractor::run");
            set_iW(savedAngularVelocity, "_VEH_Tractor::run");
            s->set_V(s->savedVelocity, "_VEH_Tractor::run");
            s->set_iW(s->savedAngularVelocity, "_VEH_Tractor::run");
            s->moveStep();
            s->detachFromTractor();
            s->allowFlares();
            detachSemiTrailerSide();
            uncoupled = true;
        }
    }

    if (!uncoupled) {
        int tractorFlags = 0, trailerFlags = 0;
        const int r1 = locate(&tractorFlags);
        const int r2 = s->locate(&trailerFlags);
        if (r1 != r2) fatalDynamicError("_VEH_Tractor::run(): res1!=res2");
        if (r1) {
            Move(tractorFlags, trailerFlags);
            updateLamps();
            s->updateLamps();
        }
    }

    if (showNicRequest) {
        showNic();
        showNicRequest = 0;
        s->showNic();
    }
    recordHistory();
    s->recordHistory();
}

void _VEH_Tractor::Move(int tractorFlags, int trailerFlags) {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    if (!s) return;
    const float dt = physicsDt();
    s->reset_Box_Collision_Detail(boxCollisionDetail);
    clearEventSlots(*this);
    clearEventSlots(*s);

    int flagsOf[2] = {tractorFlags, trailerFlags};
    _Vehicle* item[2] = {this, s};
    const int ready0 = Move_1(dt, &flagsOf[0]);
    const int ready1 = s->Move_1(dt, &flagsOf[1]);
    if (ready0 && ready1) {
        int result[2] = {0, 0};
        if (!MoveItem_1(flagsOf[0], &result[0])) fatalDynamicError("_VEH_Tractor::Move() : !MoveItem_1()");
        if (!s->MoveItem_1(flagsOf[1], &result[1]))
            fatalDynamicError("_VEH_Tractor::Move() : !semitr->MoveItem_1()");
        int goesOn[2] = {1, 1};
        while (goesOn[0] || goesOn[1]) {
            for (int k = 0; k < 2; ++k) {
                item[k]->MoveItem_2_1(&result[k]);
                item[k]->MoveItem_2_1_set_newM(1.0f);
                item[k]->MoveItem_2_1_3(flagsOf[k]);
            }
            const bool collided[2] = {item[0]->MI.restry != 0, item[1]->MI.restry != 0};
            if (!collided[0] && !collided[1]) {
                for (int k = 0; k < 2; ++k) goesOn[k] = item[k]->MoveItem_2_2(&result[k]);
                continue;
            }
            reseatCheck = 1;
            // The earlier collision governs the pair.
            const int hit = collided[0] && (!collided[1] || item[0]->MI.ts < item[1]->MI.ts) ? 0 : 1;
            const int partner = 1 - hit;
            const float f = collided[partner] ? std::min(item[0]->MI.ts, item[1]->MI.ts) : item[hit]->MI.ts;
            item[partner]->MoveItem_2_1_set_newM(f);

            _MovingItem* other = item[hit]->contactPartner(item[hit]->MI.col);
            const bool movingOther = hit == 0 ? validMovingItem(other) != nullptr : other != nullptr;
            const float ownMass = item[hit]->out.mass;
            const qvVector ownInertia = item[hit]->out.inertia;
            if (movingOther) {
                // The pair answers a moving body as one.
                item[hit]->out.mass = item[0]->mass + item[1]->mass;
                item[hit]->out.inertia = item[0]->inertia + item[1]->inertia;
            }
            item[hit]->MoveItem_2_3(flagsOf[hit], f);
            if (movingOther) {
                item[hit]->out.mass = ownMass;
                item[hit]->out.inertia = ownInertia;
            }
            item[partner]->MoveItem_2_set_ts();
            item[hit]->MoveItem_2_4(flagsOf[hit]);
            goesOn[hit] = item[hit]->MoveItem_2_check();
            item[partner]->MoveItem_2_check();
            goesOn[partner] = 0;
        }
        for (int k = 0; k < 2; ++k) {
            item[k]->MoveItem_2_end(&result[k]);
            item[k]->MI.moving = 0;
            item[k]->noteMoved();
        }
    }
    if (isReplica || s->isReplica)
        fatalDynamicError("_VEH_Tractor::Move() :this and/or semitrailer are in slavemode");
    Move_3(0);
    s->Move_3(0);
    for (_Vehicle* v : item) v->ts_dV = v->ts_diW = qvVector();
}

void _VEH_Tractor::place(qvNode* room_, const qvMatrix& matrix, int how) {
    if (how == 2)
        placeAt(room_, matrix);
    else
        placeAtOnGround(room_, matrix);
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    if (!s) return;
    // The semitrailer is carried along: shifted so that its kingpin lands
    // on the fifth wheel.
    const qvVector shift = fifthWheelInWorld() - kingpinInWorld();
    qvMatrix carried = s->getM();
    const qvVector from = carried.row[3];
    carried.row[3] = from + shift;
    qvNode* trailerRoom = roomAfterMove(s->getRoom(), from, carried.row[3]);
    if (!trailerRoom) {
        trailerRoom = s->getRoom();
        releaseLater(1);
    }
    s->placeAtOnGround(trailerRoom, carried);
}
