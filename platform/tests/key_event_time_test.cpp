// The key events' times from the X server's stamps: the mapping of the
// server's clock onto the millisecond timer, and the stamp of a raw key
// event handed to the SDL key event after it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

#include "platform/key_event_time.h"

namespace {

using platform::KeyEventTimes;
using platform::ServerClockMapping;

TEST(ServerClockMappingTest, TheQuickestReadingSetsTheOffsetAndNoTimeLiesAfterItsReading) {
    ServerClockMapping clock;
    // The server's clock runs 5000 ms behind the timer. The first stamp is
    // read 30 ms late; it maps onto its reading.
    EXPECT_EQ(clock.toTimer(1000, 6030), 6030u);
    // The next one is read 2 ms late: the offset moves down to it.
    EXPECT_EQ(clock.toTimer(1100, 6102), 6102u);
    // A stamp read late now keeps its own moment, 150 ms before its reading.
    EXPECT_EQ(clock.toTimer(1200, 6352), 6202u);
}

TEST(ServerClockMappingTest, AStampFarFromTheMappingStartsItAgain) {
    ServerClockMapping clock;
    clock.toTimer(1000, 6000);
    // The server started again: its clock is near 0.
    EXPECT_EQ(clock.toTimer(20, 9000), 9000u);
    EXPECT_EQ(clock.toTimer(120, 9110), 9100u);
}

TEST(ServerClockMappingTest, TheClocksWrapAt32Bits) {
    ServerClockMapping clock;
    EXPECT_EQ(clock.toTimer(0xFFFFFFF0u, 10), 10u);
    EXPECT_EQ(clock.toTimer(0xFFFFFFF0u + 100, 120), 110u);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A raw event as SDL hands it over, carrying an X key event stamped `time`.
struct RawKey {
    SDL_SysWMmsg msg{};
    SDL_Event event{};
    RawKey(int type, Time time) {
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event.type = type;
        msg.msg.x11.event.xkey.time = time;
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &msg;
    }
};

TEST(KeyEventTimesTest, AKeyEventTakesTheStampOfTheRawEventBeforeItOnce) {
    KeyEventTimes times;
    // The server's clock is 1000 ms behind the timer. The press reaches the
    // program 120 ms after it happened (a long frame), the release 10 ms
    // after, the next press 130 ms after.
    RawKey press(KeyPress, 500);
    times.note(press.event, 1620);
    EXPECT_EQ(times.take(1620), 1620u);  // the first stamp starts the mapping
    RawKey release(KeyRelease, 650);
    times.note(release.event, 1660);
    EXPECT_EQ(times.take(1660), 1660u);  // read sooner: the mapping moves to it
    RawKey later(KeyPress, 800);
    times.note(later.event, 1930);
    EXPECT_EQ(times.take(1930), 1810u) << "held from when the key moved, not from its reading";
    // Without a raw event before it, a key event keeps its own time.
    EXPECT_EQ(times.take(1940), 1940u);
}

TEST(KeyEventTimesTest, OtherRawEventsAndOtherSubsystemsNoteNothing) {
    KeyEventTimes times;
    RawKey motion(MotionNotify, 100);
    times.note(motion.event, 5000);
    EXPECT_EQ(times.take(5000), 5000u);
    RawKey other(KeyPress, 100);
    other.msg.subsystem = SDL_SYSWM_WAYLAND;
    times.note(other.event, 5000);
    EXPECT_EQ(times.take(5000), 5000u);
    SDL_Event empty{};
    empty.type = SDL_SYSWMEVENT;
    times.note(empty, 5000);
    EXPECT_EQ(times.take(5000), 5000u);
}
#endif

}  // namespace
