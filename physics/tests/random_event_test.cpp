/*
 * Checks when random vehicle faults come due and how the vehicle's answer steers them. Each test
 * arms events in a list, moves a hand-driven clock past their due time and calls update, while a
 * fake vehicle counts what reaches it. Expected intervals come from replaying the runtime's random
 * generator with the same seed, so the order of the draws matters.
 */
#include "physics/random_event.h"

#include <cmath>

#include <gtest/gtest.h>

#include "physics/physics_clock.h"
#include "platform/crt.h"

namespace random_event_test {

double frameStep = 0.02;
double totalTime = 0.0;

struct FakeVehicle : RandomFaultTarget {
    int answer = 1;
    int calls = 0;
    int flags = 0;
    int applyRandomFault(int) override {
        ++calls;
        return answer;
    }
    void setBreakdownFlag() override { ++flags; }
};

// The interval the algorithm gives for the next two draws of the runtime.
float expectedInterval(float mean) {
    // Two draws make a normal deviate with a spread of 0.3 of the mean. A value below half the
    // mean is mirrored about that half: for a mean of 300, 100 becomes 150 + 50 = 200.
    float u1 = platform::crtRand() / 32768.0f;
    float u2 = platform::crtRand() / 32768.0f;
    float g = mean + std::cos(u2 * 6.2831852f) * std::sqrt(-2.0f * std::log(u1)) * mean * 0.3f;
    float h = mean * 0.5f;
    return g >= h ? g : h + (h - g);
}

class RandomEventTest : public testing::Test {
protected:
    void SetUp() override {
        totalTime = 0.0;
        initPhysicsGlobals(&frameStep, &totalTime);
    }
};

TEST_F(RandomEventTest, IntervalsFollowTheAlgorithm) {
    platform::crtSrand(12345);
    std::vector<float> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(expectedInterval(300.0f));

    // The same seed again: add takes the first pair of draws and each firing update the next, so
    // nothing else may draw in between.
    platform::crtSrand(12345);
    FakeVehicle car;
    RandomEventList list;
    list.setOwner(&car);
    RandomEvent& e = list.add(300.0f, 2);
    double sum = 0;
    for (int i = 0; i < 50; ++i) {
        float interval = e.dueTime - e.armTime;
        EXPECT_NEAR(interval, expected[i], 1e-3 * expected[i]) << i;
        EXPECT_GE(interval, 150.0f);
        sum += interval;
        totalTime = e.dueTime;
        list.update();
        EXPECT_EQ(car.calls, i + 1);
    }
    EXPECT_GT(sum / 50, 250.0);
    EXPECT_EQ(car.flags, 50);
}

TEST_F(RandomEventTest, LateUpdateFiresOnceAndRearmsFromNow) {
    FakeVehicle car;
    RandomEventList list;
    list.setOwner(&car);
    RandomEvent& e = list.add(10.0f, 0);
    totalTime = e.dueTime + 1000.0;
    list.update();
    EXPECT_EQ(car.calls, 1);
    EXPECT_FLOAT_EQ(e.armTime, static_cast<float>(totalTime));
    EXPECT_GE(e.dueTime, e.armTime + 5.0f);
}

TEST_F(RandomEventTest, AnswersOfTheVehicle) {
    FakeVehicle nothingMore;
    nothingMore.answer = 2;
    FakeVehicle unknown;
    unknown.answer = 0;
    RandomEventList a, b;
    a.setOwner(&nothingMore);
    b.setOwner(&unknown);
    a.add(1.0f, 1);
    b.add(1.0f, 9);
    for (int i = 0; i < 5; ++i) {
        totalTime += 100.0;
        a.update();
        b.update();
    }
    EXPECT_EQ(nothingMore.calls, 5);
    EXPECT_EQ(nothingMore.flags, 0);
    // Half the mean of 10 s is the shortest interval.
    EXPECT_EQ(unknown.calls, 1);
    EXPECT_EQ(b[0].finished, 1);
}

TEST_F(RandomEventTest, EventWithoutOwnerFinishes) {
    RandomEventList list;
    RandomEvent& e = list.add(1.0f, 0);
    totalTime = 1000.0;
    list.update();
    EXPECT_EQ(e.finished, 1);
}

}  // namespace random_event_test
