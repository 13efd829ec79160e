// The fixed-block allocator.
#include "engine/block_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

TEST(BlockPoolTest, AllocUntilFullThenNull) {
    BlockPool pool;
    pool.init(24, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) {
        void* b = pool.alloc();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(pool.isInUse(b));
        blocks.push_back(b);
    }
    EXPECT_EQ(pool.alloc(), nullptr);
    EXPECT_EQ(pool.usedCount(), 4u);
    // Blocks are distinct, in order, and do not overlap.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 24);
    EXPECT_FALSE(pool.isInUse(nullptr));
    int outside = 0;
    EXPECT_FALSE(pool.isInUse(&outside));
}

TEST(BlockPoolTest, NextFitSearchStartsAtLastBlock) {
    BlockPool pool;
    pool.init(16, 5);
    void* b[5];
    for (auto& p : b) p = pool.alloc();
    // Free 1 and 3; the last block handed out is 4, so the search wraps to 0
    // and takes 1 first, then 3.
    pool.free(b[1]);
    pool.free(b[3]);
    EXPECT_EQ(pool.alloc(), b[1]);
    pool.free(b[0]);
    // Starting at 1, block 3 comes before block 0.
    EXPECT_EQ(pool.alloc(), b[3]);
    EXPECT_EQ(pool.alloc(), b[0]);
    EXPECT_EQ(pool.alloc(), nullptr);
}

TEST(BlockPoolTest, BadFreesAreFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    BlockPool pool;
    pool.init(24, 2);
    void* block = pool.alloc();
    int outside = 0;
    EXPECT_EXIT(pool.free(&outside), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Illegal free u.d. head(1))"), std::string::npos);
    EXPECT_EXIT(pool.free(static_cast<char*>(block) + 1), ::testing::ExitedWithCode(kFatalExitCode), "");
    pool.free(block);
    EXPECT_EXIT(pool.free(block), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Illegal free u.d. heap(2))"), std::string::npos);
}

}  // namespace
