// The road view: the simulation's roads in plan round the local player's
// vehicle, one strip across the road at every step along its curves.
#include "vehicles/traffic/road_view.h"

#include <cmath>

#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_records.h"
#include "engine/view_surface.h"
#include "render/node.h"
#include "vehicles/traffic/road_probe.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Road flags that keep traffic off the other half (0x8 also runs the road
// against its curves' direction).
constexpr int kOwnHalfOnly = 0x4;
constexpr int kRunsBackwards = 0x8;

qvVector flat(const qvVector& v) {
    // Dropping the height first keeps a pitched vehicle or a sloping road at full length in the
    // plan; a purely vertical vector falls back to the y axis.
    const float l = std::hypot(v.x, v.y);
    return l > 0 ? qvVector(v.x / l, v.y / l, 0) : qvVector(0, 1, 0);
}

qvVector toQv(const dvector3& d) {
    return qvVector(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
}

void line(ViewSurface& surface, const RoadViewFrame& frame, const qvVector& a, const qvVector& b,
          int colour) {
    int x0, y0, x1, y1;
    frame.toPixel(a, x0, y0);
    frame.toPixel(b, x1, y1);
    surface.drawLineOpaque(x0, y0, x1, y1, colour);
}

}  // namespace

void RoadViewFrame::toPixel(const qvVector& p, int& x, int& y) const {
    // The point is split into its parts along and to the right of the heading. On a 640 by 480
    // surface at scale 4, a point 10 m right and 5 m ahead lands on x = 320 + 40 = 360 and y = 240
    // - 20 = 220; y is subtracted because pixel rows count downwards.
    const qvVector d(p.x - centre.x, p.y - centre.y, 0);
    const qvVector u = flat(up);
    const float along = d.x * u.x + d.y * u.y;
    const float right = d.x * u.y - d.y * u.x;
    x = static_cast<int>(std::lround(width / 2.0f + right * scale));
    y = static_cast<int>(std::lround(height / 2.0f - along * scale));
}

void drawRoadStrip(ViewSurface& surface, const RoadViewFrame& frame, const qvVector& centre,
                   const qvVector& direction, float halfWidth, float outerHalfWidth, int mode) {
    const qvVector t = flat(direction);
    // A quarter turn clockwise seen from above: travel along (0, 1) has its right at (1, 0).
    const qvVector right(t.y, -t.x, 0);
    for (int half : {kRoadStripRightHalf, kRoadStripLeftHalf}) {
        if (!(mode & half)) continue;
        const qvVector side = half == kRoadStripRightHalf ? right : right * -1.0f;
        const qvVector edge = centre + side * halfWidth;
        line(surface, frame, centre, edge, kRoadStripColour);
        if (outerHalfWidth > halfWidth)
            line(surface, frame, edge, centre + side * outerHalfWidth, kRoadMarginColour);
    }
    // A line from a point to itself marks a single spot; it is drawn last so that the carriageway
    // colour does not cover it.
    line(surface, frame, centre, centre, kRoadCentreColour);
}

void drawRoadView(ViewSurface& surface, const RoadViewFrame& frame, const char* room) {
    if (!room) return;
    for (const auto& road : roadNetwork().roads) {
        for (int c = 0; c < road->curveCount(); ++c) {
            const RoadCurve& curve = road->curve(c);
            // Curves without a room are skipped, and the others are matched by the name of their
            // room.
            if (!curve.room || curve.room->name() != room) continue;
            double t = 0;
            int s = 0;
            // The curve's start is drawn before the first advance, so even a curve shorter than
            // one step gets a strip. advanceByStep moves both t and s, and any result but 0 ends
            // the curve.
            do {
                PositionId place;
                place.road = road->index;
                place.curve = c;
                place.segment = s;
                place.offset = t;
                LocalRoadParameters rp;
                getRoadParameters(place, rp);
                qvVector direction = toQv(curve.tangent(t, s));
                // The strip's right half follows the direction of travel, so it must be turned
                // before a single half is drawn.
                if (rp.laneFlags & kRunsBackwards) direction = direction * -1.0f;
                const float half = static_cast<float>(rp.width / 2);
                const float outer = half + static_cast<float>(kMarginScale * rp.value);
                const int mode =
                    rp.laneFlags & (kOwnHalfOnly | kRunsBackwards) ? kRoadStripRightHalf : kRoadStripBoth;
                drawRoadStrip(surface, frame, toQv(curve.point(t, s)), direction, half, outer, mode);
            } while (curve.advanceByStep(t, kRoadViewStep, s) == 0);
        }
    }
}

void showRoadView(ViewSurface& surface) {
    VehicleGameLink& link = vehicleGameLink();
    if (!link.roadViewOn()) return;
    const _Vehicle* local = link.followedVehicle();
    if (!local) return;
    qvNode* room = local->getRoom();
    qvNode* root = room ? room->root() : nullptr;
    if (!root) return;
    RoadViewFrame frame;
    frame.centre = local->getM().row[3];
    // The forward axis may be pitched; toPixel flattens it.
    frame.up = local->getM().row[1];
    frame.width = surface.width();
    frame.height = surface.height();
    drawRoadView(surface, frame, root->getName());
}
