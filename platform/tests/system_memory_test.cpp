#include "platform/system_memory.h"

#include <gtest/gtest.h>

TEST(SystemMemory, ReportsTheMachinesMemoryInBytes) {
    // Any machine that runs the tests has more than 60 MB, the least the
    // game's texture choice cares about.
    EXPECT_GT(platform::physicalMemoryBytes(), uint64_t{0x3C00000});
}
