// _VEH_SemiTrailer: a semitrailer. Alone it stands braked on its support
// legs; coupled to a tractor (tractor.h) its own run does nothing and the
// tractor moves it, charges its player for its hits and shows the
// tractor's company logo on it.
#pragma once

#include "ai/world/ai_ids.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/visuals/vehicle_lamps.h"

class _VEH_Tractor;

class _VEH_SemiTrailer : public _Vehicle {
public:
    // Brakes on, gear box in neutral, automatic gears off, its load reset.
    _VEH_SemiTrailer(qvNetWorld* world, _Car_V* model, int simLink, int word);
    // Uncouples the tractor's side first.
    ~_VEH_SemiTrailer() override;

    int kind() const override { return 2; }
    // Coupled, the tractor's player is charged for the hit.
    void hit(const qvVector& point, const qvVector& impulse) override;
    // Its impact; towed, the hit also pushes the tractor through the joint.
    void hitNotice(const qvVector& point, const qvVector& impulse) override;

    void attachToTractor(_VEH_Tractor* tractor);
    void detachFromTractor();
    // The coupled tractor, or null; a tractor deleted without uncoupling
    // counts as none.
    _VEH_Tractor* coupledTractor() const;

    // Keeps its brakes on; the vehicle's own run (nothing while coupled).
    void run() override;
    // The switches of the drawing: the coupled tractor's company logo and
    // the support legs (down while free).
    void updateSwitches();
    void updateDrawSwitches() override { updateSwitches(); }

    _VEH_Tractor* tractor = nullptr;
    qvVector savedVelocity, savedAngularVelocity;
};
