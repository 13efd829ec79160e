// FakeEffectVehicle: a vehicle as the effects read it, every answer set by
// the test: a body placed by its matrix in a room, two support points, the
// model frames, a velocity, and whether the viewer follows it.
//
// Header only: tests that use it link the effects library.
#pragma once

#include "effects/effect_vehicle.h"
#include "engine/matrix.h"

namespace testkit {

class FakeEffectVehicle : public EffectVehicle {
public:
    qvMatrix bodyMatrix() const override { return body; }
    qvMatrix inverseBodyMatrix() const override { return inverse(body); }
    qvNode* bodyRoom() const override { return room; }
    qvVector supportPoint(int index) const override { return support[index == 0 ? 0 : 1]; }
    qvMatrix centreOfMassFrame() const override { return centreOfMass; }
    qvMatrix modelOffsetFrame() const override { return modelOffset; }
    qvVector worldVelocity() const override { return velocity; }
    bool followedByViewer() const override { return followed; }
    bool exists() const override { return alive; }

    qvMatrix body;
    qvNode* room = nullptr;
    qvVector support[2] = {{-1, 0, 0}, {1, 0, 0}};
    qvMatrix centreOfMass;
    qvMatrix modelOffset;
    qvVector velocity;
    bool followed = false;
    bool alive = true;
};

}  // namespace testkit
