// The road view: a debug plan of the simulation's roads round the local
// player's vehicle, drawn over the screen while the game's road view
// switch is on. Every road of the vehicle's room is sampled along its
// curves; each sample is a strip across the road: its half width and its
// margin beyond, on both halves or on the own half only.
#pragma once

#include "engine/vector.h"

class ViewSurface;

// The plan: the vehicle's place in the middle of the surface, its heading
// upwards, so many pixels a metre.
struct RoadViewFrame {
    qvVector centre;
    qvVector up{0, 1, 0};  // horizontal unit vector shown upwards
    float scale = 4;       // pixels per metre
    int width = 0, height = 0;

    // The pixel of a world point (its height ignored).
    void toPixel(const qvVector& p, int& x, int& y) const;
};

// Strip modes: which halves of the road a strip covers.
constexpr int kRoadStripRightHalf = 1;  // right of the direction of travel
constexpr int kRoadStripLeftHalf = 2;
constexpr int kRoadStripBoth = kRoadStripRightHalf | kRoadStripLeftHalf;

// Colours (palette indices).
constexpr int kRoadStripColour = 7;   // the carriageway
constexpr int kRoadMarginColour = 5;  // the margin beyond its edge
constexpr int kRoadCentreColour = 6;  // the centre point

// The parameter step along a road's curves.
constexpr double kRoadViewStep = 0.05001;

// One strip across the road at `centre` (travel along `direction`): the
// carriageway out to `halfWidth` on the halves of `mode`, the margin on
// from there to `outerHalfWidth`, and the centre point.
void drawRoadStrip(ViewSurface& surface, const RoadViewFrame& frame, const qvVector& centre,
                   const qvVector& direction, float halfWidth, float outerHalfWidth, int mode);

// The plan round the local player's vehicle, while the game's switch is on
// (nothing without a vehicle or a room).
void showRoadView(ViewSurface& surface);
// The same round any frame: the roads of the room named `room`.
void drawRoadView(ViewSurface& surface, const RoadViewFrame& frame, const char* room);
