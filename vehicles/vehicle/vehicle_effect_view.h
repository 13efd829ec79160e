// A vehicle as the effects see it (EffectVehicle): its body's matrix, room,
// velocity, support points and model frames. Each vehicle carries one for
// its whole life, so that the lamp glows and beam volumes, which tell
// vehicles apart by this object's address, see the same one every frame.
#pragma once

#include "effects/effect_vehicle.h"

class _Vehicle;

class VehicleEffectView : public EffectVehicle {
public:
    explicit VehicleEffectView(const _Vehicle& vehicle) : vehicle_(vehicle) {}
    VehicleEffectView(const VehicleEffectView&) = delete;
    VehicleEffectView& operator=(const VehicleEffectView&) = delete;

    qvMatrix bodyMatrix() const override;
    qvMatrix inverseBodyMatrix() const override;
    qvNode* bodyRoom() const override;
    // The support points of the body's reduced collision set; the origin
    // for a vehicle with fewer.
    qvVector supportPoint(int index) const override;
    qvMatrix centreOfMassFrame() const override;
    qvMatrix modelOffsetFrame() const override;
    qvVector worldVelocity() const override;
    bool followedByViewer() const override;
    // While the vehicle is in the vehicle list.
    bool exists() const override;

private:
    const _Vehicle& vehicle_;
};
