// Taking, leaving and removing presents.
#include "ai/rules/present_taking.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/present_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/tests/message_fixture.h"

namespace {

class PresentTakingTest : public PresentTest {
protected:
    // A present of the class at the node, counted and announced as the
    // placing does.
    PresentId place(int32_t flags, const char* nodeName, std::unique_ptr<VehicleInstance> vehicle = nullptr) {
        auto p = std::make_unique<PresentRecord>();
        p->flags = flags;
        p->node = findNodeByName(nodeName);
        p->position = nodeAt(p->node).position;
        p->vehicle = std::move(vehicle);
        nodeAt(p->node).flags |= kNodeHasPresent;
        // Removing a present lowers this count again, so without the increment the checks for 0
        // after a removal would find -1.
        ++simulationState().presentCounts[presentClassIndex(flags)];
        return registerPresent(std::move(p));
    }
    static std::unique_ptr<VehicleInstance> loadedTrailer(double deliveryTime) {
        auto v = std::make_unique<VehicleInstance>();
        v->model = kTrailer;
        AI_Order o;
        o.merchandise = kCoal;
        o.destinationTown = TownId(1);
        o.quantity = 10.0;
        o.deliveryTime = deliveryTime;
        // A deadline of 0 means that the clock has not started; taking the load sets the deadline
        // to the current time plus deliveryTime.
        o.deadline = 0.0;
        v->cargo.push_back(o);
        return v;
    }
    // The human driver of this station, racing.
    AI_Player& racingDriver() {
        useKeysAsMessages({"DISQUALIFIED"});
        AI_Player& p = driver("taker", kLorry);
        p.kind = kKindLive;
        // The race is held both in the state and in the flag, and losing it must clear the two
        // together.
        p.state = kStateRacing;
        p.flags |= kPlayerRacing;
        return p;
    }
    // Runs the task at the front of the list, which the taking queued.
    void runQueuedPick() {
        // Stops the helper before front() is called on an empty list.
        ASSERT_FALSE(aiTaskList().empty());
        ASSERT_EQ(aiTaskList().tasks().front()->name(), "PresentPick");
        aiTaskList().tasks().front()->run();
        // The task was run directly and is still in the list; clearing it lets a later pick in the
        // same test find its own task at the front.
        aiTaskList().clear();
    }
};

TEST_F(PresentTakingTest, TakingAMissionStartsItsClock) {
    const PresentId id = place(kPresentClassMission, "pos_road_1", loadedTrailer(500.0));
    AI_Player& taker = racingDriver();
    pickPresent(taker.selfId, id);
    // Nothing changes before the next cycle, but the race is lost.
    EXPECT_EQ(taker.semitrailer, nullptr);
    EXPECT_EQ(taker.state, kStateFree);
    EXPECT_EQ(taker.flags & kPlayerRacing, 0u);
    runQueuedPick();
    ASSERT_NE(taker.semitrailer, nullptr);
    EXPECT_EQ(taker.semitrailer->model, kTrailer);
    ASSERT_EQ(taker.semitrailer->cargo.size(), 1u);
    // The load came with a deadline of 0 and a delivery time of 500, so its clock starts at the
    // handover.
    EXPECT_EQ(taker.semitrailer->cargo[0].deadline, aiTime() + 500.0);
    EXPECT_EQ(presentList().find(id), nullptr);
    EXPECT_EQ(count(kPresentMissions), 0);
    EXPECT_EQ(nodeAt(findNodeByName("pos_road_1")).flags & kNodeHasPresent, 0u);
    EXPECT_EQ(link.calls.back(), "cargo mass");
    bool removed = false;
    // The cargo mass is reported last, after the removal, so the removal is searched for among all
    // the calls.
    for (const std::string& c : link.calls)
        removed = removed || c == "present " + std::to_string(id.slot) + " 4";
    EXPECT_TRUE(removed);
}

TEST_F(PresentTakingTest, ALeftSemitrailerKeepsItsDeadline) {
    // Town 1 is where loadedTrailer sends its coal, so with this name the load is what binds its
    // carrier for TOWN_AA.
    townAt(TownId(1)).setName("TOWN_AA");
    AI_Player& first = driver("first", kLorry, kTrailer);
    first.semitrailer = loadedTrailer(500.0);
    // The deadline, 42 away, differs from the delivery time of 500 on purpose: if the clock were
    // restarted when the second driver takes the load, the last check would see 500 instead of 42.
    first.semitrailer->cargo[0].deadline = aiTime() + 42.0;
    first.coordinates = dvector3(50.0, 0.0, 0.0);
    // Set by hand because the load was also put on by hand, without a pick that would have set the
    // flag.
    first.flags |= kPlayerBoundForTownAA;
    looseSemitrailer(first.selfId);
    EXPECT_EQ(first.semitrailer, nullptr);
    // Only the truck's cargo counts now.
    EXPECT_EQ(first.flags & kPlayerBoundForTownAA, 0u);
    ASSERT_EQ(presents().size(), 1u);
    const PresentRecord& left = *presents()[0];
    EXPECT_EQ(left.flags, kPresentClassMission);
    EXPECT_EQ(left.dropped, 1);
    // A semitrailer left on the road belongs to no node; its place is the driver's coordinates.
    EXPECT_TRUE(left.node.isNone());
    EXPECT_EQ(left.position, dvector3(50.0, 0.0, 0.0));
    // A loaded semitrailer gets no start time, unlike the empty one left further down.
    EXPECT_EQ(left.since, kPresentNever);
    EXPECT_EQ(count(kPresentMissions), 1);

    AI_Player& second = driver("second", kLorry);
    PresentId id = presentList().first();
    pickPresent(second.selfId, id);
    runQueuedPick();
    ASSERT_NE(second.semitrailer, nullptr);
    EXPECT_EQ(second.semitrailer->cargo[0].deadline, aiTime() + 42.0);
    // The flag comes with the load: the first driver lost it on leaving the semitrailer, the
    // second gains it on taking it.
    EXPECT_NE(second.flags & kPlayerBoundForTownAA, 0u);

    // Without cargo it is a semitrailer present, timed from now.
    second.semitrailer->cargo.clear();
    looseSemitrailer(second.selfId);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0]->flags, kPresentClassSemitrailer);
    EXPECT_EQ(presents()[0]->since, aiTime());
    EXPECT_EQ(count(kPresentSemitrailers), 1);
    // Nothing to leave: nothing happens.
    looseSemitrailer(second.selfId);
    EXPECT_EQ(presents().size(), 1u);
}

TEST_F(PresentTakingTest, FuelNeverEndsARace) {
    const PresentId id = place(kPresentClassFuel, "pos_hidden_a");
    // The look is an index into entityKinds, here the fuel object, and tells the removal whose use
    // count to lower.
    presentList().find(id)->look = 1;
    // Taking the present gives back one use, so 3 becomes 2.
    worldTables().entityKinds[1]->useCount = 3;
    AI_Player& taker = racingDriver();
    pickPresent(taker.selfId, id);
    runQueuedPick();
    // Unlike a mission, fuel leaves the taker in the race even after the queued task has run.
    EXPECT_EQ(taker.state, kStateRacing);
    EXPECT_EQ(presentList().find(id), nullptr);
    EXPECT_EQ(worldTables().entityKinds[1]->useCount, 2);
    EXPECT_EQ(count(kPresentFuel), 0);
}

TEST_F(PresentTakingTest, APresentGoneBeforeTheCycleIsNotTaken) {
    const PresentId id = place(kPresentClassSemitrailer, "pos_base_1", loadedTrailer(500.0));
    AI_Player& late = driver("late", kLorry);
    pickPresent(late.selfId, id);
    destroyPresent(id);  // another player's pick ran first
    // The task still holds the id of a present that is gone; it must notice this and hand nothing
    // over.
    runQueuedPick();
    EXPECT_EQ(late.semitrailer, nullptr);
    // destroyPresent has already lowered the count to 0; a late pick that lowered it again would
    // leave -1.
    EXPECT_EQ(count(kPresentSemitrailers), 0);
}

TEST_F(PresentTakingTest, RemovingPresents) {
    place(kPresentClassFuel, "pos_hidden_a");
    const PresentId kept = place(kPresentClassFuel, "pos_hidden_b");
    destroyPresentAtNode(findNodeByName("pos_hidden_a"));
    EXPECT_EQ(presents().size(), 1u);
    EXPECT_EQ(count(kPresentFuel), 1);
    // No present there: only a warning.
    destroyPresentAtNode(findNodeByName("pos_hidden_a"));
    destroyPresentSilently(kept);
    EXPECT_TRUE(presents().empty());
    // The silent removal must add no report of its own, so the last call may not be the one for
    // this slot.
    EXPECT_NE(link.calls.back(), "present " + std::to_string(kept.slot) + " 4");
    // A parked car is never taken; a stale id is invalid.
    const PresentId car = place(kPresentClassParked, "pos_parking_1");
    AI_Player& p = driver("p", kLorry);
    // The exit happens in a child process, so the world of this test stays intact for the next
    // check.
    EXPECT_EXIT(pickPresent(p.selfId, car), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(destroyPresent(kept), ::testing::ExitedWithCode(1), "");
}

}  // namespace
