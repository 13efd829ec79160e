// The foreground pass over network copies.
#include "game/foreground_copies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers with fixed values and records what the pass does to it. A release only sets a flag, so
// the body can still be inspected afterwards.
struct FakeBody : ForegroundBody {
    FakeBody(bool copy, qvVector at, qvVector target, bool received = false)
        : copy(copy), at(at), target(target), received(received) {}
    bool hasReceivedState() const override { return received; }
    void runAfterEvents() override { ++applied; }
    bool isRemoteCopy() const override { return copy; }
    qvVector position() const override { return at; }
    qvVector receivedTarget() const override { return target; }
    void releaseLater() override { released = true; }
    bool copy;
    qvVector at, target;
    bool received;
    int applied = 0;
    bool released = false;
};

TEST(ForegroundCopies, DistancesFromTheCameraAndTheTarget) {
    const qvVector camera(0, 0, 0);
    // Two separate limits are tested. With the target at the body itself only the camera distance
    // counts, and it ends between 316 and 317. With the body 10 from the camera only the way to
    // its target counts: 400 is accepted and 600 is not.
    const struct {
        bool copy;
        qvVector at, target;
        bool released;
    } cases[] = {
        {true, {316, 0, 0}, {316, 0, 0}, false},  // within reach
        {true, {317, 0, 0}, {317, 0, 0}, true},   // beyond it
        {false, {2000, 0, 0}, {0, 0, 0}, false},  // not a copy: stays
        {true, {0, 10, 0}, {400, 10, 0}, false},  // target 400 m away
        {true, {0, 10, 0}, {600, 10, 0}, true},   // target 600 m away
    };
    for (const auto& c : cases) {
        FakeBody body(c.copy, c.at, c.target);
        ForegroundBody* list[] = {&body};
        // The pass returns true when it released nothing.
        EXPECT_EQ(runForegroundCopies(list, 1, camera), !c.released) << c.at.x << " " << c.target.x;
        EXPECT_EQ(body.released, c.released) << c.at.x << " " << c.target.x;
    }
}

TEST(ForegroundCopies, AReleaseEndsThePassForTheFrame) {
    FakeBody near(true, {10, 0, 0}, {10, 0, 0}, true);
    FakeBody far(true, {0, 317, 0}, {0, 317, 0}, true);
    // This body is far beyond reach too, yet it is neither updated nor released, because the
    // release of the one before it stops the pass. It has to wait for a later one.
    FakeBody after(true, {0, 0, 900}, {0, 0, 900}, true);
    ForegroundBody* list[] = {&near, &far, &after};
    EXPECT_FALSE(runForegroundCopies(list, 3, qvVector(0, 0, 0)));
    EXPECT_EQ(near.applied, 1);
    // A body that is about to be released still has its received state applied first or in the
    // same turn.
    EXPECT_EQ(far.applied, 1);
    EXPECT_TRUE(far.released);
    EXPECT_EQ(after.applied, 0);
    EXPECT_FALSE(after.released);
}

}  // namespace
