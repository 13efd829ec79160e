// A tractor and semitrailers on the vehicle tests' fixture road: the
// fixtures' tractor (fifth wheel 1.5 behind its centre) and one-axle
// semitrailer (kingpin 4 ahead of its centre, shifted by the tractor's
// 0.25), placed on their physical models.
#pragma once

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/semitrailer_coupling.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/tests/vehicle_world.h"

namespace vehicletest {

class TractorWorld : public VehicleWorld {
protected:
    _VEH_Tractor* tractorAt(const qvVector& at, double heading = 0) {
        const qvMatrix m = matrixFromPosAngles(at, heading, 0, 0);
        return new _VEH_Tractor(&scene.world, new _Car_V(scene.room, m, types.tractor), 0, 0);
    }
    _VEH_SemiTrailer* semiTrailerAt(const qvVector& at, double heading = 0, int type = -1) {
        const qvMatrix m = matrixFromPosAngles(at, heading, 0, 0);
        return new _VEH_SemiTrailer(&scene.world,
                                    new _Car_V(scene.room, m, type < 0 ? types.semiTrailer : type), 0, 0);
    }
    // The semitrailer's body position that puts its kingpin `gap` behind
    // the tractor's fifth wheel (both heading along Y).
    qvVector behind(_VEH_Tractor* t, _VEH_SemiTrailer* s, float gap) {
        const qvVector fifthWheel =
            t->getM().transformPoint(t->nodeFromBody.transformPoint(t->tech().lowSaddle));
        const qvVector kingpinBody =
            s->nodeFromBody.transformPoint(s->tech().topSaddle + qvVector(0, t->tech().shiftSaddle, 0));
        const qvVector kingpinNow = s->getM().transformPoint(kingpinBody);
        return s->getM().row[3] + (fifthWheel - qvVector(0, gap, 0) - kingpinNow);
    }
    // Moves the semitrailer (body and model) so that its kingpin stands
    // `gap` behind the fifth wheel.
    void putBehind(_VEH_Tractor* t, _VEH_SemiTrailer* s, float gap) {
        qvMatrix m = s->getM();
        m.row[3] = behind(t, s, gap);
        s->placeAtOnGround(s->getRoom(), m);
    }
};

// A tractor at the origin with a semitrailer standing ready behind it, its
// kingpin under the fifth wheel.
class ReadyPair : public TractorWorld {
protected:
    void SetUp() override {
        TractorWorld::SetUp();
        t = tractorAt(qvVector(0, 0, 1.2f));
        s = semiTrailerAt(qvVector(0, -8, 1.2f));
        putBehind(t, s, 0);
    }
    _VEH_Tractor* t = nullptr;
    _VEH_SemiTrailer* s = nullptr;
};

}  // namespace vehicletest
