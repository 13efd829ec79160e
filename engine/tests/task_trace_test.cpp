// The task trace file and the stopwatches.
#include "engine/task_trace.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game_clock.h"
#include "platform/clock.h"
#include "testkit/temp_dir.h"

namespace {

TEST(TaskTraceTest, AppendsWithinCapacityAndReachesTheFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    MappedFile trace;
    trace.append("ignored while unmapped");
    trace.open("state.dump", 16);
    ASSERT_TRUE(trace.mapped);
    EXPECT_EQ(trace.capacity, 16u);
    trace.append("\n\nBEGIN FRAME\n");
    trace.append("");
    trace.append("END FRAME\n");
    EXPECT_EQ(trace.length, 16u);
    EXPECT_EQ(std::string(trace.buffer, 16), "\n\nBEGIN FRAME\nEN");
    trace.open("other.dump", 8);  // already mapped: nothing happens
    EXPECT_EQ(trace.capacity, 16u);
    EXPECT_EQ(dir.read("state.dump"), std::string("\n\nBEGIN FRAME\nEN"));
    trace.clear();
    EXPECT_EQ(trace.length, 0u);
    EXPECT_EQ(dir.read("state.dump"), std::string(16, '\0'));
    trace.close();
    EXPECT_EQ(trace.buffer, nullptr);
}

TEST(TaskTraceTest, UncreatableFileLeavesTraceOff) {
    testkit::TempDir dir;
    MappedFile trace;
    trace.open((dir.path() + "/no/such/folder/state.dump").c_str(), kTaskTraceSize);
    EXPECT_FALSE(trace.mapped);
    EXPECT_EQ(trace.buffer, nullptr);
    trace.append("nothing");
    EXPECT_EQ(trace.length, 0u);
}

TEST(TaskTraceTest, Stopwatch) {
    platform::setVirtualClock(true);
    calibrateTsc();  // whatever earlier tests left, the scale is now exact
    double start = 0, total = 5;
    stopwatchStart(start);
    EXPECT_EQ(start, gameTime() * 1000);
    platform::advanceVirtualClock(3'000'000);  // 3 ms
    stopwatchStop(start, total);
    EXPECT_NEAR(start, 3000, 1);
    EXPECT_EQ(total, 5 + start);
    // A start in the future counts as no time.
    double future = gameTime() * 1000 + 1e9;
    double sum = 1;
    stopwatchStop(future, sum);
    EXPECT_EQ(future, 0);
    EXPECT_EQ(sum, 1);
    EXPECT_EQ(availableMemory(), 1000000);
    platform::setVirtualClock(false);
}

// The renderer's clocks measure only within a view's frame, from 0, each
// into its own total; a frame leaves them as it found them.
TEST(TaskTraceTest, RenderClocksRunWithinAFrame) {
    platform::setVirtualClock(true);
    calibrateTsc();
    RenderStopwatches& clocks = renderStopwatches();
    clocks = {5, 5, 5, 5};
    {
        RenderStopwatch outside(RenderClock::Fill);
        platform::advanceVirtualClock(1'000'000);
    }
    EXPECT_EQ(clocks.fill, 5);
    {
        RenderClocksRunning frame;
        EXPECT_EQ(clocks.geometry, 0);
        {
            RenderStopwatch geometry(RenderClock::Geometry);
            platform::advanceVirtualClock(1'000'000);
            {
                RenderStopwatch fill(RenderClock::Fill);
                platform::advanceVirtualClock(2'000'000);
            }
        }
        EXPECT_NEAR(clocks.geometry, 3000, 1);
        EXPECT_NEAR(clocks.fill, 2000, 1);
        EXPECT_EQ(clocks.tree, 0);
        EXPECT_EQ(clocks.collision, 5);
        { RenderClocksRunning inner; }
        EXPECT_TRUE(clocks.running);
    }
    EXPECT_FALSE(clocks.running);
    platform::setVirtualClock(false);
}

// A stage timed whole holds stopwatches of its own clock (a mesh's faces,
// each handed to a device): their time is counted once, and a stopwatch
// after the stage times again.
TEST(TaskTraceTest, AStopwatchWithinOneOfItsClockCountsNothingMore) {
    platform::setVirtualClock(true);
    calibrateTsc();
    RenderStopwatches& clocks = renderStopwatches();
    {
        RenderClocksRunning frame;
        {
            RenderStopwatch stage(RenderClock::Fill);
            for (int face = 0; face < 3; ++face) {
                RenderStopwatch draw(RenderClock::Fill);
                platform::advanceVirtualClock(1'000'000);
            }
            RenderStopwatch geometry(RenderClock::Geometry);
            platform::advanceVirtualClock(1'000'000);
        }
        EXPECT_NEAR(clocks.fill, 4000, 1);
        EXPECT_NEAR(clocks.geometry, 1000, 1);
        {
            RenderStopwatch later(RenderClock::Fill);
            platform::advanceVirtualClock(2'000'000);
        }
        EXPECT_NEAR(clocks.fill, 6000, 1);
    }
    platform::setVirtualClock(false);
}

}  // namespace
