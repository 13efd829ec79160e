// The simulation's network messages held while this station still loads its
// world, then applied in one go at the start: any sequence of messages of
// any content from any station, in a network game of the sample world with
// the stations 1 (this one), 5 and 7. The hold stays within its bounds, and
// what the start takes passes the cycle's check of the players and runs a
// cycle without ending the game.
// The input is a sequence of messages, each the sender's station id (one
// byte), the message (one byte: 0 new player, 1 update, 2 server, else
// 997), the body's length (two bytes, little-endian; cut at the input's
// end) and the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/rules/ai_rules.h"
#include "ai/rules/multiplayer.h"
#include "ai/world/ai_life_cycle.h"
#include "testkit/sim_run.h"

namespace {

// The most messages the hold keeps (and a little room for the test of it).
constexpr size_t kHoldBound = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::SimRun world(testkit::threeStationNetworkStart());
    const int numbers[] = {kMessageNewPlayer, kMessagePlayerUpdate, kMessageServer, 997};
    aiStartState().started = false;
    size_t at = 0;
    while (size - at >= 4) {
        const int sender = data[at];
        const int number = numbers[data[at + 1] < 3 ? data[at + 1] : 3];
        size_t length = data[at + 2] | static_cast<size_t>(data[at + 3]) << 8;
        at += 4;
        if (length > size - at) length = size - at;
        onAiNetMessage(number, data + at, static_cast<int>(length), sender);
        at += length;
    }
    if (heldMessageCount() > kHoldBound) std::abort();
    aiStartState().started = true;
    takeHeldMessages();
    if (heldMessageCount() != 0) std::abort();
    checkPlayerConsistency();
    world.runFor(1.0 / 30.0);
    return 0;
}
