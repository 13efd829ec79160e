// The models of the fixture vehicles (vehicle_fixtures.h) as the vehicle
// and viewer tests load them: each type's wheel spaces where its tech
// record has its wheel points, and its body box as corner marks of the
// tech record. A solid box also gets the collision planes of its six faces
// and a collision radius reaching its farthest corner, so that the body
// tests between two vehicles see the whole box.
#pragma once

#include <string>
#include <vector>

#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_model_writer.h"

namespace testkit {

// A model with its wheel spaces numbered in order.
VehicleModelSpec fixtureModel(const std::string& prefix, const std::vector<Vec3>& wheels);
// The four fixture types' models: the car, the six-wheel lorry, the tractor
// and the one-axle semitrailer (a semitrailer model of another prefix with
// fixtureTrailerModel).
VehicleModelSpec fixtureCarModel();
VehicleModelSpec fixtureLorryModel();
VehicleModelSpec fixtureTractorModel();
VehicleModelSpec fixtureTrailerModel(const std::string& prefix = "test_trailer_");

// The wheel points of tech records 0, 1, ... where the models given in that
// order have their wheel spaces (the other slots zero).
void placeWheelPoints(const std::vector<VehicleModelSpec>& specs);

// The body box x ∈ [-hx, hx], y ∈ [y0, y1], z ∈ [z0, z1] of a tech section.
struct BodyBox {
    double hx, y0, y1, z0, z1;
};
constexpr BodyBox kFixtureCarBox{0.9, -2.1, 2.1, -0.5, 1.0};
constexpr BodyBox kFixtureLorryBox{1.25, -4, 4, -0.5, 3.0};
constexpr BodyBox kFixtureTractorBox{1.2, -2.5, 2.5, -0.5, 2.0};
constexpr BodyBox kFixtureTrailerBox{1.25, -5, 5, -0.5, 3.0};

// Where a tractor and a semitrailer of these shapes meet, in their tech
// files' axes ("lowSaddle", "shiftSaddle", "topSaddle"): the fifth wheel
// over the tractor's rear axle, the kingpin a metre behind the
// semitrailer's front, as high above the ground as the fifth wheel, 0.25
// further forward on its axis when coupled.
struct SaddlePoint {
    double x, y, z;
};
constexpr SaddlePoint kFixtureFifthWheel{0, -1.5, 1.3};
constexpr double kFixtureSaddleShift = 0.25;
constexpr SaddlePoint kFixtureKingpin{0, 4, 1.1};
// Writes them into a tractor's or a semitrailer's section.
void addFifthWheel(IniWriter& ini, const std::string& section);
void addKingpin(IniWriter& ini, const std::string& section);

// The model with the box's six faces as its hull, seen from outside
// counter-clockwise.
VehicleModelSpec withHull(VehicleModelSpec model, const BodyBox& box);

// The box's eight "Corner_Mark_%d" keys; a solid box also its six
// "CollisionPlane%d" faces and its "CollisionRadius".
void addBodyBox(IniWriter& ini, const std::string& section, const BodyBox& box, bool solid = false);

// The box's four "Corner_Mark_W%d" keys, the points the body keeps while it
// rests on its wheels (its smaller collision set, and its shadow's
// footprint): front left, front right, rear left, rear right (front is +y),
// halfway up the box, so that they meet what the body would meet and not
// the road under its wheels.
void addReducedCorners(IniWriter& ini, const std::string& section, const BodyBox& box);

}  // namespace testkit
