// Saved games and player records of any content, read against the sample
// world: the readers refuse or take them, never reading outside the bytes
// or building a record that names something the world lacks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ai/world/saved_state.h"
#include "testkit/sim_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::SimRun world;
    if (!world.started()) std::abort();

    SavedGame game;
    SavedStateFault fault;
    if (parseSavedState(data, size, game, fault)) {
        for (const PlayerImage& player : game.players)
            if (player.state && !player.state->position.road.isNone() &&
                !placeInNetwork(player.state->position))
                std::abort();
    } else if (fault.message.empty()) {
        std::abort();
    }

    std::string error;
    SavedReader body(data, size, error);
    PlayerImage image;
    if (!parsePlayerBody(body, image) && error.empty() && body.in().ok()) std::abort();
    return 0;
}
