// A creation record (900) from a peer or a recording, handed to the
// factory of world objects: it is either refused or makes an object of a
// vehicle block in a module the registry knows, and at most one start light
// while the viewer holds one.
#include <cstddef>
#include <cstdint>

#include "engine/anm_registry.h"
#include "net/net_world.h"
#include "net/world_object_record.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/placement/world_object_factory.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// A viewer exists to keep the start light a record may make; another
// station's objects are the game's to register, so the factory's own
// registrations are all the registry shows.
class ViewerLink : public testkit::RecordingVehicleGameLink {
public:
    ViewerLink() { viewer = true; }
    int32_t addVehicleOrCopterObject(AnmRegistry&, int32_t, const char*, const char*, const char*,
                                     const qvMatrix&, int32_t) override {
        return -1;
    }
};

struct World {
    World() {
        AnmRegistry& registry = *world.anmRegistry();
        registry.createStateMod("aa");
        for (int block : {100, 101, 200, 203, 300}) registry.addClass(block);
    }
    qvNetWorld world;
    ViewerLink link;
};

bool inVehicleBlocks(int32_t id) {
    const int block = id / 1000;
    return id % 1000 < 500 && (block == 100 || block == 101 || (block >= 200 && block <= 399));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    if (size > static_cast<size_t>(WorldObjectRecord::kSize)) return 0;
    WorldObjectRecord r;
    if (!r.decode(data, static_cast<int>(size))) return 0;
    AnmRegistry& registry = *w.world.anmRegistry();
    _Traffic_Light* before = w.link.light;
    _Traffic_Light* made = createWorldObject(&w.world, r.module, r.room, r.object, r.priority, r.pushFactor,
                                             r.preset, r.matrix, r.netId);
    if (made && before) __builtin_trap();
    if (made) {
        w.world.taskManager().remove(made);
        delete made;
        if (w.link.light) __builtin_trap();
    } else if (registry.getObject(r.preset) && !inVehicleBlocks(r.preset)) {
        __builtin_trap();
    }
    return 0;
}
