// The release chain outside a fatal exit.
#include "engine/release_chain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Logs one letter per release step into a shared string, from which the test reads both the order
// and the steps that did not run.
std::string order;
void stepA() {
    order += 'A';
}
void stepB() {
    order += 'B';
}
void stepC() {
    order += 'C';
}

TEST(ReleaseChainTest, RunsNewestFirstAndOnlyOnce) {
    order.clear();
    int before = releaseStepCount();
    addReleaseStep(stepA);
    addReleaseStep(nullptr);
    addReleaseStep(stepB);
    addReleaseStep(stepC);
    EXPECT_EQ(releaseStep(), stepC);
    // Four calls raise the count by three: the null step is not stored.
    EXPECT_EQ(releaseStepCount(), before + 3);
    EXPECT_TRUE(removeReleaseStep(stepB));
    EXPECT_FALSE(removeReleaseStep(stepB));
    runReleaseChain();
    EXPECT_EQ(order, "CA");
    EXPECT_EQ(releaseStepCount(), 0);
    EXPECT_EQ(releaseStep(), nullptr);
    runReleaseChain();
    EXPECT_EQ(order, "CA");
}

}  // namespace
