// KeyEventTimes; see key_event_time.h. Compiled alone: the X headers that
// SDL's window-system header brings define names (None, Status, Bool) that
// other files use for themselves.
#include "platform/key_event_time.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

namespace {

// Beyond this gap between a stamp and its reading the mapping starts again.
constexpr int64_t kLongestGapMs = 2000;

}  // namespace

uint32_t ServerClockMapping::toTimer(uint32_t serverMs, uint32_t nowMs) {
    // The gap against the mapping, on the wrapping 32-bit clocks.
    const int64_t offset = static_cast<int32_t>(nowMs - serverMs);
    if (!known_ || offset < offset_ || offset - offset_ > kLongestGapMs) {
        offset_ = offset;
        known_ = true;
    }
    return serverMs + static_cast<uint32_t>(offset_);
}

void KeyEventTimes::enableRawEvents() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void KeyEventTimes::note(const SDL_Event& e, uint32_t nowMs) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg& m = *e.syswm.msg;
    if (m.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = m.msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return;
    time_ = clock_.toTimer(static_cast<uint32_t>(x.xkey.time), nowMs);
    noted_ = true;
#else
    (void)nowMs;
#endif
}

uint32_t KeyEventTimes::take(uint32_t fallback) {
    if (!noted_) return fallback;
    noted_ = false;
    // A stamp later than the event's reading (clocks that moved apart since
    // the mapping was made) is no better than the reading.
    return static_cast<int32_t>(fallback - time_) < 0 ? fallback : time_;
}

}  // namespace platform
