// The computer drivers' overlay in the scene: what a car is told (throttle,
// brake), where it points, and what its driver saw at its last step.
#include "vehicles/traffic/car_show.h"

#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/matrix.h"
#include "engine/sys_appl.h"
#include "platform/profile.h"
#include "render/render_context.h"
#include "render/scene_sprites.h"
#include "vehicles/traffic/driving_laws.h"
#include "vehicles/traffic/road_probe.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr const char* kDefaultSettingsFile = ".\\truck.ini";
constexpr int kSwitchTextLength = 32;
constexpr int kSwitchUnread = -1;
// The strips drawn: occupancy bits from 2, below the car's own side
// half-lanes + 4 (the strip of bit j spans (j - 4) to (j - 3) half lane
// widths right of the centre line).
constexpr int kFirstStrip = 2;
constexpr int kStripsEnd = 9;
constexpr int kCentreStrip = 4;

int carShowSwitch = kSwitchUnread;

// The road at the car: the centre line's point level with the car, the
// unit vector across it to the right of the car's direction of travel,
// and the road's height there. False when the car's player stands nowhere.
bool roadAcross(const _Vehicle& vehicle, const _SecondCar& car, qvVector& centre, qvVector& right,
                float& roadHeight) {
    if (!findPlayerRecord(vehicle.player)) return false;
    const PositionId place = getPositionId(vehicle.player);
    if (!place.isValid()) return false;
    const qvMatrix at = multiplyMatrix(translationMatrix(vehicle.out.refPoint), vehicle.getM());
    RoadSides sides;
    const double offset = roadOffsetAt(place, at, car.againstRoad, sides);
    const qvVector heading = roadHeading(place, car.againstRoad, nullptr);
    right = qvVector(heading.y, -heading.x, 0);
    centre = at.row[3] + right * static_cast<float>(offset);
    roadHeight = getCoordinates(place).z;
    return true;
}

}  // namespace

bool carShowOn() {
    if (carShowSwitch == kSwitchUnread) {
        const qvSysAppl* app = application();
        const char* file = app ? app->settingsPath() : kDefaultSettingsFile;
        carShowSwitch =
            platform::profileGetString(file, "EFFECTS", "carshow", "off", kSwitchTextLength) == "on";
    }
    return carShowSwitch == 1;
}

void setCarShow(bool on) {
    carShowSwitch = on ? 1 : 0;
}

void forgetCarShowSwitch() {
    carShowSwitch = kSwitchUnread;
}

void carShowLines(const _Vehicle& vehicle, CarShowLines& out) {
    out.count = 0;
    const _SecondCar* car = secondCarOf(vehicle);
    if (!car) return;
    const qvMatrix& m = vehicle.getM();
    const qvVector across = m.row[0], ahead = m.row[1], up = m.row[2];
    const qvVector p = m.transformPoint(vehicle.out.refPoint);
    const float length = vehicle.tech().cornerExtent.y, width = vehicle.tech().cornerExtent.x;

    // Throttle on the left, brake on the right, standing up from the roof's
    // height; the forward line a body length ahead.
    const qvVector base = p + up;
    const qvVector left = base - across * (width / 2), right = base + across * (width / 2);
    out.add(left, left + up * (car->cmd.analogThrottle * kShowInputScale), kShowInputsColour);
    out.add(right, right + up * (car->cmd.analogBrake * kShowInputScale), kShowInputsColour);
    out.add(p, p + ahead * length, kShowInputsColour);

    // What holds it: blocked in its lane, a bar across its nose; a stop
    // ahead, a bar at the stop.
    if (car->laneFlags & kLaneBlocked) {
        const qvVector nose = p + ahead * (length / 2);
        out.add(nose - across * (width / 2), nose + across * (width / 2), kShowInputsColour);
        return;
    }
    if (car->stopDistance >= 0) {
        const qvVector stop = p + ahead * static_cast<float>(car->stopDistance);
        out.add(stop - across * (width / 2), stop + across * (width / 2), kShowTakenColour);
        return;
    }

    // The strips of the last scan across the road at the car, and the
    // target half-lane's line marked by two crosses.
    qvVector centre, toRight;
    float roadHeight = 0;
    if (!roadAcross(vehicle, *car, centre, toRight, roadHeight)) return;
    centre.z = roadHeight + kShowStripHeight;
    const float half = static_cast<float>(car->laneWidth / 2);
    for (int j = kFirstStrip; j < kStripsEnd && j < car->sideHalfLanes + kCentreStrip; ++j) {
        const qvVector a = centre + toRight * (static_cast<float>(j - kCentreStrip) * half);
        out.add(a, a + toRight * half, (car->occupancy >> j) & 1 ? kShowTakenColour : kShowFreeColour);
    }
    const qvVector target = centre + toRight * (static_cast<float>(car->targetHalfLane + 1) * half);
    const qvVector along(-toRight.y, toRight.x, 0);
    out.add(target - toRight * kShowSmallCross, target + toRight * kShowSmallCross, kShowInputsColour);
    out.add(target - along * kShowSmallCross, target + along * kShowSmallCross, kShowInputsColour);
    const qvVector d1 = (toRight + along) * (kShowLargeCross * 0.70710678f);
    const qvVector d2 = (toRight - along) * (kShowLargeCross * 0.70710678f);
    out.add(target - d1, target + d1, kShowInputsColour);
    out.add(target - d2, target + d2, kShowInputsColour);
}

void showCarShow(const _Vehicle& vehicle, RenderContext* context) {
    if (!context || !carShowOn()) return;
    CarShowLines lines;
    carShowLines(vehicle, lines);
    if (lines.count == 0) return;
    context->pushMatrix(identityMatrix, 0);
    for (int i = 0; i < lines.count; ++i) {
        const ShowLine& l = lines.line[static_cast<size_t>(i)];
        drawLine3D(*context, l.from, l.to, l.colour);
    }
    context->popMatrix();
}
