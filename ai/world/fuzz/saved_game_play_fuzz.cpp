// Saved games of any content taken up as the game does it and played for a
// moment: a stream the load's check accepts must start and run its first
// cycles without reaching a fatal report (which ends this program and so
// fails the run). What the check refuses is left there, as the game leaves
// it in the profile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ai/world/saved_state.h"
#include "platform/storage.h"
#include "testkit/sim_run.h"

namespace {

// One world at a time lives in the process: the one the check reads
// against, or the game taken up from the stream. The check's world is kept
// to the end of the process (not destroyed among the statics it uses).
testkit::SimRun* world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!world) world = new testkit::SimRun();
    if (!world->started()) std::abort();

    SavedGame game;
    SavedStateFault fault;
    if (!parseSavedState(data, size, game, fault)) {
        if (fault.message.empty()) std::abort();
        return 0;
    }
    delete world;
    world = nullptr;
    platform::Storage storage;
    if (storage.writeStream(kSavedStateStream, std::vector<uint8_t>(data, data + size)) !=
        platform::kStorageOk)
        std::abort();
    {
        testkit::SimRun taken(1.0 / 30.0, 5000.0, &storage);
        if (!taken.started()) std::abort();
        taken.runFor(1.0);
    }
    return 0;
}
