// The simulation's network messages of any content from any station, in a
// network game of the sample world: a message is taken or dropped, never
// read outside its bytes or applied to a player its sender does not own.
// The input is the sender's station id (one byte), the message (one byte:
// 0 new player, 1 update, 2 server, else 997), then the body.
#include <cstddef>
#include <cstdint>

#include "ai/rules/multiplayer.h"
#include "ai/world/ai_life_cycle.h"
#include "testkit/sim_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::SimRun world;
    static bool network = [] {
        aiStartState().networkGame = true;
        aiStartState().mayLoadSavedState = false;
        initMultiplayerAI();
        return true;
    }();
    (void)network;
    if (size < 2) return 0;
    const int numbers[] = {kMessageNewPlayer, kMessagePlayerUpdate, kMessageServer, 997};
    const int number = numbers[data[1] < 3 ? data[1] : 3];
    onAiNetMessage(number, data + 2, static_cast<int>(size - 2), data[0]);
    return 0;
}
