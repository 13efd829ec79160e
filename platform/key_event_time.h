// When a key really moved. SDL stamps its key events as it reads them from
// the window system, which is at the start of the frame after the key moved:
// every tap then lasts a whole number of frames, however long the finger held
// it. The X server stamps each key event as the key moves; with the window
// system's raw events on, each key event's server stamp is noted as it passes
// and taken for the SDL key event that follows it.
#pragma once

#include <cstdint>

union SDL_Event;

namespace platform {

// Maps a clock of another machine's milliseconds (the X server's) onto the
// millisecond timer. A stamp is read some time after it was made; the
// smallest gap seen between a stamp and its reading is taken for the offset
// between the clocks, so a later stamp read sooner moves the offset down.
class ServerClockMapping {
public:
    // The timer's reading at `serverMs`, read at `nowMs`; never after
    // `nowMs`. A stamp further from the mapping than a restarted server or a
    // stopped clock would leave starts the mapping again.
    uint32_t toTimer(uint32_t serverMs, uint32_t nowMs);
    void reset() { known_ = false; }

private:
    bool known_ = false;
    int64_t offset_ = 0;  // timer minus server
};

class KeyEventTimes {
public:
    // Asks SDL for the window system's raw events (after its video is up).
    static void enableRawEvents();
    // Notes the server stamp of a raw key press or release; other events
    // are passed by.
    void note(const SDL_Event& e, uint32_t nowMs);
    // The time of the SDL key event now dispatched: the noted stamp on the
    // timer when one waits, else `fallback`. The note is used once.
    uint32_t take(uint32_t fallback);

private:
    ServerClockMapping clock_;
    bool noted_ = false;
    uint32_t time_ = 0;
};

}  // namespace platform
