// EffectVehicle: what the lamp lights, lamp glows, shadows and fires read of
// a vehicle of the world. The vehicles implement it; the effects never see
// more of a vehicle than this, and tests hand in a fake
// (testkit/fake_effect_vehicle.h).
//
// Frames: the body frame is that of the vehicle's moving body (x across,
// y forward, z up); its world matrix takes body points into the world. The
// model frame is that of the vehicle's scene model, whose lamp nodes hold
// their lights there; the centre-of-mass frame takes body points into it.
#pragma once

#include "engine/matrix.h"

class qvNode;

class EffectVehicle {
public:
    virtual ~EffectVehicle() = default;

    // The current world matrix of the moving body and its inverse.
    virtual qvMatrix bodyMatrix() const = 0;
    virtual qvMatrix inverseBodyMatrix() const = 0;
    // The room node the moving body is in, or null.
    virtual qvNode* bodyRoom() const = 0;
    // Support point 0 or 1 (the first two wheels' ground points), body frame.
    virtual qvVector supportPoint(int index) const = 0;
    // The centre-of-mass frame (body points into the model frame) and the
    // model-offset frame (the model's placement on its body).
    virtual qvMatrix centreOfMassFrame() const = 0;
    virtual qvMatrix modelOffsetFrame() const = 0;
    // The world velocity of the body, m/s.
    virtual qvVector worldVelocity() const = 0;
    // True for the vehicle the viewer follows.
    virtual bool followedByViewer() const = 0;
    // False once the vehicle is being destroyed; records that name it by
    // identity must not be read through after that.
    virtual bool exists() const = 0;
};
