// A game-state record as another station or a recording delivers it: the
// first byte picks the id (940 to 970), the second the sender, the rest is
// the body.
#include <cstddef>
#include <cstdint>

#include "engine/warning_log.h"
#include "game/network/game_messages.h"
#include "testkit/recording_message_services.h"

namespace {

// A replaying guest in a full session: every receiver path is open.
struct OpenServices : testkit::RecordingMessageServices {
    OpenServices() {
        mode = 2;
        role = 2;
        stations = 8;
        host = 1;
        session = {1, 2, 3, 4, 5, 6, 7};
    }
    bool setObjectState(int, int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (setWarningLogName(""), true);
    (void)quiet;
    if (size < 2) return 0;
    OpenServices services;
    const int id = 940 + data[0] % 31;
    const int sender = data[1];
    const int handled = onGameMessage(id, data + 2, static_cast<int>(size - 2), sender, services);
    const bool ours = (id >= 951 && id <= 963 && id != 954 && id != 957);
    if (handled != (ours ? 1 : 0)) __builtin_trap();
    return 0;
}
