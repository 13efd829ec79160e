/*
 * Keeps a vehicle's recent past in a fixed ring and picks from it a place to which the vehicle can
 * be put back. When a sample is due, recordHistory has advance claim and stamp a slot, fills it,
 * and lets the motion mode decide what happens to the good marks. The slot must be claimed before
 * marking, because markGood counts back from newest.
 */
#include "vehicles/vehicle/vehicle_history.h"

#include <cstring>

#include "net/net_world.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"

void copyHistoryRoomName(char (&out)[kHistoryRoomNameSize], const qvNode* room) {
    const char* name = room ? room->getName() : nullptr;
    // A longer name is cut: the slot keeps its first 32 characters.
    std::strncpy(out, name ? name : "", kHistoryRoomNameSize - 1);
    // strncpy adds no terminator when the name has 32 or more characters, so the last byte is set
    // here.
    out[kHistoryRoomNameSize - 1] = '\0';
}

void VehicleHistory::reset(float time, const qvMatrix& matrix, const qvNode* room) {
    interval = kInterval;
    lastSampleTime = time;
    newest = 0;
    for (VehicleHistorySample& s : ring) s = VehicleHistorySample();
    clearMarks();
    takeGoodPlace(matrix, room);
}

VehicleHistorySample& VehicleHistory::advance(float now) {
    lastSampleTime = now;
    // Past the end the index wraps, 49 to 0, and the oldest sample is overwritten.
    newest = (newest + 1) % kSize;
    VehicleHistorySample& s = ring[newest];
    s.time = now;
    return s;
}

const VehicleHistorySample* VehicleHistory::back(int k) const {
    if (k < 0 || k >= kSize) return nullptr;
    // Adding kSize keeps the dividend from going negative: newest 2 and k 5 give slot 47.
    return &ring[(newest - k + kSize) % kSize];
}

void VehicleHistory::markGood(bool good) {
    for (int i = kHistoryGoodMarks - 1; i > 0; --i) goodMarks[i] = goodMarks[i - 1];
    goodMarks[0] = good ? 1 : 0;
    for (int mark : goodMarks)
        if (!mark) return;
    const VehicleHistorySample& before = ring[(newest + kSize - kHistoryGoodMarks) % kSize];
    lastGoodM = before.matrix;
    std::memcpy(lastGoodRoomName, before.roomName, sizeof lastGoodRoomName);
}

void VehicleHistory::clearMarks() {
    for (int& mark : goodMarks) mark = 0;
}

void VehicleHistory::takeGoodPlace(const qvMatrix& matrix, const qvNode* room) {
    lastGoodM = matrix;
    copyHistoryRoomName(lastGoodRoomName, room);
}

// ---- the vehicle's ring

void _Vehicle::recordHistory() {
    const float now = physicsTime();
    if (!history.due(now)) return;
    VehicleHistorySample& s = history.advance(now);
    s.frame = world ? world->taskManager().frameCounter() : 0;
    s.matrix = M;
    if (model) s.groundNormal = model->upNormal;
    s.modelMatrix = modelOutput.matrix;
    s.motionMode = vehinMode;
    s.room = room;
    copyHistoryRoomName(s.roomName, room);
    s.velocity = V;
    s.angularVelocity = iW;
    s.forwardSpeed = rotate(V, invM).y;

    switch (vehinMode) {
        case kVehinPhysics: {
            if (model && modelOverturned(*model)) {
                // One bad mark keeps markGood from moving the place until five good samples have
                // followed.
                history.markGood(false);
                break;
            }
            // Without a model no wheel is tested and the sample counts as good.
            bool allDown = true;
            if (model)
                for (int i = 0; i < physicalWheelCount; ++i)
                    allDown = allDown && modelWheelTouches(*model, i);
            history.markGood(allDown);
            break;
        }
        case kVehinPositioned:
        case kVehinHelicopter:
            // The place is taken at once here; with the marks cleared, physics mode needs five
            // good samples before it moves the place again.
            history.clearMarks();
            history.takeGoodPlace(M, room);
            break;
        default:
            history.clearMarks();
            break;
    }
}

bool _Vehicle::historySample(int k, VehicleHistorySample& out) const {
    const VehicleHistorySample* s = history.back(k);
    if (!s) return false;
    out = *s;
    return true;
}
