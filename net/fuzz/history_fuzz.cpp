// A history file replayed as the game does: the replay step at speed, at a
// standstill one frame either way, and backwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "net/net_history.h"
#include "net/net_hooks.h"

namespace {

// Writes the input bytes to a temporary file, because NetHistory opens a path, and drives the
// replay over it. Counter serves as the player that receives the packets' records, and a file that
// cannot be created or opened ends the run early.
void quiet(const char*, long) {}

struct Counter : NetHistory::Player {
    long records = 0;
    int applyRecord(EventPacket* packet, int, float) override {
        if (packet->recordType() == EventPacket::kRecord) ++records;
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > (1u << 20)) return 0;
    char path[] = "/tmp/history_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(path);
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Counter counter;
    {
        // The inner block ends the history first, so its destructor closes the file before the
        // path is unlinked and while counter still exists.
        NetHistory history(counter);
        if (history.openForPlayback(path)) {
            struct Step {
                double speed;
                int direction;
                double frame;
            };
            // Only the entries with speed 0 reach the frame-step branch of replayStep. The one at
            // speed -2 over 0.3 seconds moves the clock back 600 ms.
            const Step steps[] = {{1, 0, 0.1}, {1, 0, 0.5},  {0, 1, 0}, {0, 1, 0},
                                  {0, -1, 0},  {-2, 0, 0.3}, {4, 0, 1}};
            for (const Step& s : steps) {
                history.replaySpeed = s.speed;
                history.stepDirection = s.direction;
                history.replayStep(s.frame);
            }
            int next = 0;
            history.findFrames(0, &next);
            history.seekFrame(false);
            history.seekFrame(true);
        }
    }
    unlink(path);
    return 0;
}
