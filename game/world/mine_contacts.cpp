// Mines under the wheels.
#include "game/world/mine_contacts.h"

#include <algorithm>
#include <cstdint>

#include "game/session/world_objects.h"
#include "game/world/prop_events.h"
#include "game/world/world_event_dispatch.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr int kMineLaid = 1;
constexpr int kMineContactKind = 1;
// The scale the vehicle's physics step puts on a mine's hit vector.
constexpr float kHitScale = 25.0f;

}  // namespace

bool reportMineUnderWheels(_Car_V& model, int wheels, float bodyMass, const std::vector<MinePlace>& mines) {
    if (model.mineHit) return false;
    // Keeps `w` inside the model's wheel array whatever count the caller gives; a negative count
    // checks no wheel.
    const int count = std::clamp(wheels, 0, MAX_W);
    for (int w = 0; w < count; ++w) {
        if (!modelWheelTouches(model, w)) continue;
        const qvVector& ground = model.wheel[w].point;
        for (const MinePlace& mine : mines) {
            // Written as a negation so that a NaN distance counts as out of reach. A wheel exactly
            // kMineReach away is not met either.
            if (!(lengthSquared(ground - mine.at) < kMineReach * kMineReach)) continue;
            model.mineContact = 1;
            model.mineContactKind = kMineContactKind;
            model.mineHit = 1;
            model.mineObject = mineToken(mine.objectId);
            model.mineHitPoint = mine.at;
            // A body mass of 5000 gives 5000 * 4 / 25 = 800 upwards; a negative mass counts as
            // zero, so the hit never points down.
            model.mineHitVector = qvVector(0, 0, std::max(bodyMass, 0.0f) * kMineThrowSpeed / kHitScale);
            return true;
        }
    }
    return false;
}

std::vector<MinePlace> laidMines() {
    std::vector<MinePlace> out;
    // A mine whose module unloaded (or whose registry was reset) drops out.
    std::erase_if(loadedMineIds(), [&](int id) {
        SessionProp* prop = loadedProp(id);
        // Returning true erases the id from the shared list of loaded mines, so calling this
        // function also prunes that list.
        if (!prop || prop->kind() != kClassMine) return true;
        MinePlace place{id, {}};
        if (prop->state() == kMineLaid && !prop->stopped() && prop->shown() && propPlace(id, place.at))
            out.push_back(place);
        // A mine that is not laid at present keeps its id, since a later frame may find it laid.
        return false;
    });
    return out;
}

void reportMineContacts() {
    if (loadedMineIds().empty()) return;
    const std::vector<MinePlace> mines = laidMines();
    if (mines.empty()) return;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v))
        if (_Car_V* model = v->physicalModel())
            reportMineUnderWheels(*model, v->physicalWheelCount, v->mass, mines);
}

// The pointer is only a carrier for the number and must not be dereferenced; triggerMineByToken
// turns it back into the id.
void* mineToken(int objectId) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(objectId));
}

void triggerMineByToken(void* token) {
    triggerMine(static_cast<int>(reinterpret_cast<intptr_t>(token)));
}
