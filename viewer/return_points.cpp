// The return points of the return-point event nodes and the zone logic of
// the zone nodes, fed by the viewer's node walk.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/rules/player_accessors.h"
#include "engine/warning_log.h"
#include "render/collision_shape.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

// Turns the event nodes met by the viewer's walk into return points and zone effects.
// viewerEventCallback is the entry and does nothing without a viewer that has a live vehicle. It
// unpacks return points into this one shared record, and keeps the zone history in the viewer's
// road_probe, from which the pursuit level and the pager warning follow.
ReturnPoints returnPoints;

namespace {

constexpr float kFarAway = 10000000.0f;
constexpr uint32_t kWordCountMask = 0x3FFFFFFF;
constexpr int kPagerZoneWarning = 87;
constexpr int kPursuitLevelZone = 34;
constexpr uint32_t kPlayerSparedFlag = 0x8000;

float wordFloat(uint32_t w) {
    // Copying the bytes reads the word's bits as a float without breaking the aliasing rules.
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

qvVector wordVector(const uint32_t* w) {
    return {wordFloat(w[0]), wordFloat(w[1]), wordFloat(w[2])};
}

}  // namespace

void resetReturnPoints(const qvVector& origin, const qvVector& dir) {
    returnPoints = ReturnPoints();
    returnPoints.count = 1;
    returnPoints.points[0] = returnPoints.nearest = origin;
    returnPoints.dirs[0] = returnPoints.nearestDir = dir;
}

void takeReturnPoints(const TagRecord* event, const qvVector* v, ReturnPoints* record) {
    if (!event || !record) return;
    // The value packs id and count: 123 means id 12 with 3 points. A repeated id returns early, so
    // the nearest point is not worked out again.
    const int id = event->value / 10;
    if (id == record->id) return;
    const int n = event->value - 10 * id;
    const uint32_t words = static_cast<uint32_t>(event->wordCount) & kWordCountMask;
    // A node whose words cannot hold its entries is ignored.
    if (n < 0 || n > kReturnPointSlots || words < static_cast<uint32_t>(kReturnPointFloats * n) ||
        (n > 0 && !event->words))
        return;
    record->id = id;
    record->count = n;
    if (n == 0) return;
    // Compared with squared distances, so only points within about 3162 units can become the
    // nearest; if none is, the previous nearest stays. Without v each distance is 0 and the first
    // point wins.
    float best = kFarAway;
    for (int i = 0; i < n; ++i) {
        const uint32_t* entry = event->words.get() + kReturnPointFloats * i;
        record->points[i] = wordVector(entry);
        record->dirs[i] = wordVector(entry + 3);
        const float d = v ? lengthSquared(record->points[i] - *v) : 0.0f;
        if (d < best) {
            best = d;
            record->nearest = record->points[i];
            record->nearestDir = record->dirs[i];
        }
    }
    if (words == static_cast<uint32_t>(kReturnPointFloats * n)) return;
    // The name lies in the bytes behind the entries: read from the words
    // only, at most 31 characters, ending at a blank or a NUL.
    char name[kReturnRoomNameSize] = {};
    const size_t bytes = (words - kReturnPointFloats * n) * sizeof(uint32_t);
    const auto* src = reinterpret_cast<const unsigned char*>(event->words.get() + kReturnPointFloats * n);
    for (size_t i = 0; i < bytes && i < sizeof name - 1; ++i) {
        if (src[i] == 0 || src[i] == ' ') break;
        name[i] = static_cast<char>(src[i]);
    }
    qvNode* room = name[0] ? findNodeIn(nullptr, name) : nullptr;
    // Used both when the node carries no name and when no node of that name is found.
    if (!room) room = viewerLink().roomCameraRoom();
    if (room && room->getName())
        std::snprintf(record->roomName, sizeof record->roomName, "%s", room->getName());
}

void viewerEventCallback(TagRecord* event, void* /*data*/) {
    if (!event || !theViewer) return;
    _Vehicle* vehicle = theViewer->liveVehicle();
    if (!vehicle) return;
    int32_t* zone = theViewer->road_probe;  // flag, current, previous, before
    switch (event->code) {
        case kReturnPointEvent: {
            const qvVector at = vehicle->getM().row[3];
            takeReturnPoints(event, &at, &returnPoints);
            break;
        }
        case kZoneEvent: {
            const int s = event->value;
            // The history shifts only on a change. Passing through zones 3, 2 and 1 leaves zone[1]
            // = 1, zone[2] = 2 and zone[3] = 3, which is the case that raises the pursuit level
            // below.
            if (s != zone[1]) {
                zone[3] = zone[2];
                zone[2] = zone[1];
                zone[1] = s;
            }
            // The flag holds back the raised level and the warning, but zone 2 still sets the
            // level to 0.
            const bool spared = (checkPlayerId(vehicle->player) & kPlayerSparedFlag) != 0;
            if (s == 2) viewerLink().setPursuitLevel(vehicle, 0);
            if (s == 1) {
                zone[0] = 0;
                if (!spared && zone[3] == 3) viewerLink().setPursuitLevel(vehicle, kPursuitLevelZone);
            }
            // Warns once on coming from zone 3 into zone 2; zone[0] blocks repeats until zone 1
            // clears it.
            if (s == 2 && zone[2] == 3 && zone[0] == 0 && !spared) {
                viewerLink().pagerPrint(messageText(kPagerZoneWarning));
                zone[0] = 1;
            }
            break;
        }
        default:
            if (viewerLink().gameWorldActive()) viewerLink().dispatchWorldEvent(event);
            break;
    }
}

int noPlayerShift(int w) {
    // Bit 1 of w picks the sign and integer division drops the half: 0, 1, 2 and 3 give -2, -5, 5
    // and 7.
    return (w & 2) ? 5 * w / 2 : 5 * (-1 - w) / 2;
}

int roadSlots(double width) {
    // One slot, plus one for each full 2 units beyond 1.5: 3.4 gives 1, 3.5 gives 2 and 5.5 gives
    // 3. Narrower roads still get one.
    return std::max(1, static_cast<int>((width - 1.5) * 0.5 + 1));
}
