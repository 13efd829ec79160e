// A burning tank trailer blows at fourteen points about 1.5 s apart and
// burns from twelve jets, telling its fire of each blast and of the end;
// a petrol station's pumps blow one after the other unless the station
// refuses one.
#include "effects/blast_processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/room_effects.h"
#include "effects/spawners.h"
#include "fire_fixture.h"
#include "testkit/fake_effect_vehicle.h"

namespace {

using fire_test::FireTest;
using fire_test::sameVector;

// Steps the tank and station processes through a test room frame by frame and compares what they
// report with what the room heard and holds. The callbacks log each call with its frame number
// into tankCalls and pumpCalls, while the fixture logs sounds and fireball bursts. These logs are
// file-level because the callbacks are plain functions, so the test class empties them before each
// test. A test usually creates a process, runs frames until a named task is gone, then reads the
// logs.
struct TankCall {
    qvVector point;
    int status;
    EffectVehicle* vehicle;
    int frame;
};
std::vector<TankCall> tankCalls;

int tankCallback(const qvVector& point, int status, EffectVehicle* vehicle) {
    tankCalls.push_back({point, status, vehicle, fire_test::frameNow});
    return 0;
}

struct PumpCall {
    int pump, status;
    void* station;
    int frame;
};
std::vector<PumpCall> pumpCalls;
// −1 matches no pump, so by default every pump may blow.
int refusedPump = -1;

// A non-zero answer refuses the blast. It is given just to the question before the blast; the
// later notices for the same pump get 0.
int pumpCallback(int pump, int status, void* station) {
    pumpCalls.push_back({pump, status, station, fire_test::frameNow});
    return status == kPumpAboutToBlow && pump == refusedPump ? 1 : 0;
}

class BlastProcessTest : public FireTest {
protected:
    BlastProcessTest() {
        tankCalls.clear();
        pumpCalls.clear();
        refusedPump = -1;
        // Both matrices are pure translations, so a point of the trailer lands in the world at
        // itself plus (50, 60, 0.5), and directions stay unchanged. The tests below rely on this
        // sum.
        trailer.body = translationMatrix(50, 60, 0);
        trailer.modelOffset = translationMatrix(0, 0, 0.5f);
    }
    // Returns the number of frames run, 0 if no such task exists. Reaching `most` is not a failure
    // here: the caller's own checks must notice a task that is still alive.
    int framesUntilGone(const char* name, int most) {
        int n = 0;
        while (!tasks<Task>(name).empty() && n < most) {
            frames(1);
            ++n;
        }
        return n;
    }
    // Lists the pumps in the order they were asked about, so a refused pump appears too.
    std::vector<int> pumpOrder() const {
        std::vector<int> order;
        for (const PumpCall& c : pumpCalls)
            if (c.status == kPumpAboutToBlow) order.push_back(c.pump);
        return order;
    }

    testkit::FakeEffectVehicle trailer;
};

TEST_F(BlastProcessTest, TheTankerBlowsFourteenTimesAndTellsEachBlastFourRunsLater) {
    auto* process = new BlowProcessTank(room.get(), &trailer, &tankCallback);
    EXPECT_STREQ(process->name(), "BlowProcessTank");
    EXPECT_EQ(process->priority(), 0);
    float latest = 0;
    // Each time strays at most 0.23 s from its 1.5 s step, so neighbours stay at least 1.04 s
    // apart and blast i is the i-th one heard. The first time can be negative, which is why it is
    // raised to 0 below.
    for (int i = 0; i < kTankBlasts; ++i) {
        EXPECT_NEAR(process->blastTimes[i], 1.5f * static_cast<float>(i), 0.23f + 1e-5f);
        latest = std::max(latest, process->blastTimes[i]);
    }
    EXPECT_FLOAT_EQ(process->endTime, latest + 2);
    // Copied now because the process is gone by the time the times are compared.
    std::vector<float> times(process->blastTimes, process->blastTimes + kTankBlasts);

    // With the last blast at 19.5 s the end is 21.5 s, about 1292 frames, well inside the limit of
    // 2000.
    const int ran = framesUntilGone("BlowProcessTank", 2000);
    // Ends on the first run past the end time (runs start a frame in).
    EXPECT_NEAR(ran, (latest + 2) * 60 + 2, 2);
    ASSERT_EQ(fire_test::heard.size(), static_cast<size_t>(kTankBlasts));
    std::vector<TankCall> blasts;
    // The log can also hold the notice that the fires died, so the blast notices are picked out
    // first.
    for (const TankCall& c : tankCalls)
        if (c.status == kBlastTookEffect) blasts.push_back(c);
    ASSERT_EQ(blasts.size(), static_cast<size_t>(kTankBlasts));
    for (int i = 0; i < kTankBlasts; ++i) {
        SCOPED_TRACE(i);
        const fire_test::HeardBlast& h = fire_test::heard[static_cast<size_t>(i)];
        EXPECT_TRUE(h.name == "blowgazstation0Sound" || h.name == "blowgazstation1Sound");
        // The point where the trailer stands, heard from the camera at the
        // origin.
        EXPECT_NEAR(length(h.at - (kTankBlastPoints[i] + qvVector(50, 60, 0.5f))), 0, 1e-4);
        // The blast goes off on the first run past its time.
        EXPECT_NEAR(static_cast<float>(h.frame), std::max(times[static_cast<size_t>(i)], 0.0f) * 60 + 1,
                    1.01f);
        // The callback gets the point in the trailer's own space, without the placement that the
        // sound's position includes.
        EXPECT_TRUE(sameVector(blasts[static_cast<size_t>(i)].point, kTankBlastPoints[i]));
        EXPECT_EQ(blasts[static_cast<size_t>(i)].vehicle, &trailer);
        EXPECT_EQ(blasts[static_cast<size_t>(i)].frame, h.frame + 4);
    }
    // Each blast made a fireball.
    EXPECT_EQ(fire_test::bursts.size(), static_cast<size_t>(kTankBlasts * kTankerFireballBursts));
}

TEST_F(BlastProcessTest, TheJetsBurnFromThreeSecondsAndTheLongestEndsTheFire) {
    new BlowProcessTank(room.get(), &trailer, &tankCallback);
    // 180 frames are 3 s at 60 a second. The jets must still be absent here and present two frames
    // later.
    frames(180);
    EXPECT_TRUE(tasks<mnFire>("mnFire").empty());
    frames(2);
    const auto jets = tasks<mnFire>("mnFire");
    ASSERT_EQ(jets.size(), static_cast<size_t>(kTankJets));
    float longest = 0;
    for (const mnFire* j : jets) {
        EXPECT_GE(j->life, 15);
        EXPECT_LE(j->life, 20);
        longest = std::max(longest, j->life);
        bool found = false;
        // Jets are matched by position, so the order in which the room lists them does not matter.
        for (int k = 0; k < kTankJets; ++k)
            if (length(j->position - (kTankJetPoints[k] + qvVector(50, 60, 0.5f))) < 1e-4f) {
                found = true;
                EXPECT_TRUE(sameVector(j->velocity, kTankJetDirections[k]));
            }
        EXPECT_TRUE(found);
    }
    const auto notices = tasks<TankNotify>("TankNotify");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FLOAT_EQ(notices[0]->life, longest);
    const int start = fire_test::frameNow;
    framesUntilGone("TankNotify", 2000);
    ASSERT_FALSE(tankCalls.empty());
    // Stepping stopped as soon as the notifier went, so its call is the latest. Waiting longer
    // could put a blast after it: jets lit at 3 s can die at 18 s, while the last blast comes near
    // 19.5 s.
    const TankCall& last = tankCalls.back();
    EXPECT_EQ(last.status, kBlastFiresDied);
    EXPECT_TRUE(sameVector(last.point, qvVector()));
    EXPECT_EQ(last.vehicle, &trailer);
    EXPECT_NEAR(static_cast<float>(last.frame - start), longest * 60, 2);
    EXPECT_EQ(std::count_if(tankCalls.begin(), tankCalls.end(),
                            [](const TankCall& c) { return c.status == kBlastFiresDied; }),
              1);
}

TEST_F(BlastProcessTest, AVehicleThatGoesFirstStopsTheProcessWithoutACall) {
    // Two ways for a vehicle to go: announced and then deleted, or marked dead while the object
    // still exists.
    for (bool forget : {true, false}) {
        SCOPED_TRACE(forget);
        tankCalls.clear();
        auto* vehicle = new testkit::FakeEffectVehicle(trailer);
        new BlowProcessTank(room.get(), vehicle, &tankCallback);
        // Eight seconds is past the jets' start at 3 s, so both the process and its notifier are
        // alive, with blasts still to come.
        frames(8 * 60);
        const size_t calls = tankCalls.size();
        EXPECT_GT(calls, 0u);
        ASSERT_EQ(tasks<TankNotify>("TankNotify").size(), 1u);
        if (forget) {
            forgetBlastVehicle(vehicle);
            delete vehicle;
        } else {
            vehicle->alive = false;
        }
        frames(2);
        EXPECT_TRUE(tasks<BlowProcessTank>("BlowProcessTank").empty());
        EXPECT_TRUE(tasks<TankNotify>("TankNotify").empty());
        // Runs to about 38 s, beyond the last blast (under 20 s) and the longest jets (about 23
        // s), so an unchanged count shows the calls really stopped.
        frames(30 * 60);
        EXPECT_EQ(tankCalls.size(), calls);
        if (!forget) delete vehicle;
    }
}

TEST_F(BlastProcessTest, StationsBlowInTheOrderOfTheirFirstPump) {
    struct Case {
        int first;
        std::vector<std::vector<int>> orders;  // the allowed orders
    };
    // A first pump at one end sends the blasts towards the other; the middle one allows either
    // side next. Numbers out of range act as the nearest pump: 7 as 2, −3 as 0.
    for (const Case& c : {Case{0, {{0, 1, 2}}}, Case{1, {{1, 0, 2}, {1, 2, 0}}}, Case{2, {{2, 1, 0}}},
                          Case{7, {{2, 1, 0}}}, Case{-3, {{0, 1, 2}}}}) {
        SCOPED_TRACE(c.first);
        pumpCalls.clear();
        auto* p = new BlowProcessBenzo(room.get(), qvMatrix(), c.first, &pumpCallback, this);
        // k is the place in the blowing order, not the pump number. Times stray up to 1.5 s from
        // steps of 4 s, so neighbours keep at least 1 s between them.
        for (int k = 0; k < kPumps; ++k)
            EXPECT_NEAR(p->blastTimes[k], 4.0f * static_cast<float>(k), 1.5f + 1e-5f);
        framesUntilGone("BlowProcessBenzo", 2000);
        EXPECT_NE(std::find(c.orders.begin(), c.orders.end(), pumpOrder()), c.orders.end());
        // Fires and notifiers outlive the process, so they are cleared before the next case.
        room->taskManager().releaseAll();
    }
    // Both orders of the middle pump's station come up.
    std::vector<std::vector<int>> seen;
    // If both orders are equally likely, twenty tries miss one of them about once in 524,288.
    for (int i = 0; i < 20; ++i) {
        pumpCalls.clear();
        new BlowProcessBenzo(room.get(), qvMatrix(), 1, &pumpCallback, this);
        framesUntilGone("BlowProcessBenzo", 2000);
        if (std::find(seen.begin(), seen.end(), pumpOrder()) == seen.end()) seen.push_back(pumpOrder());
        room->taskManager().releaseAll();
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(BlastProcessTest, ARefusedPumpDoesNotBlowButIsStillTold) {
    refusedPump = 1;
    qvMatrix placement;
    placement.row[3] = qvVector(0, 200, 0);
    new BlowProcessBenzo(room.get(), placement, 0, &pumpCallback, this);
    framesUntilGone("BlowProcessBenzo", 2000);
    // The explosions can outlast the process that started them, so they are run out too before the
    // logs are read.
    framesUntilGone("mnBlow3", 600);
    EXPECT_EQ(pumpOrder(), (std::vector<int>{0, 1, 2}));
    std::vector<int> told;
    for (const PumpCall& c : pumpCalls) {
        EXPECT_EQ(c.station, this);
        if (c.status == kBlastTookEffect) told.push_back(c.pump);
    }
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
    // Two sounds for three pumps: the places are those of pumps 0 and 2, shifted by the
    // placement's 200 along y.
    ASSERT_EQ(fire_test::heard.size(), 2u);
    EXPECT_NEAR(length(fire_test::heard[0].at - qvVector(-9, 201, 1)), 0, 1e-4);
    EXPECT_NEAR(length(fire_test::heard[1].at - qvVector(8, 201, 1)), 0, 1e-4);
    for (const auto& h : fire_test::heard)
        EXPECT_TRUE(h.name == "blowgazstation2Sound" || h.name == "blowgazstation3Sound");
    // Two long fires a pump that blew, and its end once the longer dies.
    EXPECT_EQ(tasks<mnFire>("mnFire").size(), 4u);
    EXPECT_EQ(tasks<BenzoNotify>("BenzoNotify").size(), 2u);
    framesUntilGone("BenzoNotify", 100 * 60);
    std::vector<int> ended;
    for (const PumpCall& c : pumpCalls)
        if (c.status == kBlastFiresDied) ended.push_back(c.pump);
    // Sorted so that the check holds whichever pump's fires die first.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<int>{0, 2}));
}

TEST_F(BlastProcessTest, WithoutACallbackNoPumpBlows) {
    new BlowProcessBenzo(room.get(), qvMatrix(), 0, nullptr, nullptr);
    // The process still has to run its course; it just sets nothing off.
    framesUntilGone("BlowProcessBenzo", 2000);
    EXPECT_TRUE(fire_test::heard.empty());
    EXPECT_TRUE(tasks<mnBlow3>("mnBlow3").empty());
}

TEST_F(BlastProcessTest, TheStartersUseTheCurrentEffectRoom) {
    // No effect room is set yet, so both starters return null. With a room, a null vehicle is
    // still turned down, and the task counts below show that it left no process behind.
    EXPECT_EQ(startTankBlast(&trailer, &tankCallback), nullptr);
    EXPECT_EQ(startBenzoBlast(qvMatrix(), 0, &pumpCallback, this), nullptr);
    roomEffects().room = room.get();
    EXPECT_EQ(startTankBlast(nullptr, &tankCallback), nullptr);
    BlowProcessTank* tank = startTankBlast(&trailer, &tankCallback);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->vehicle, &trailer);
    BlowProcessBenzo* station = startBenzoBlast(qvMatrix(), 2, &pumpCallback, this);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->order[0], 2);
    EXPECT_EQ(tasks<Task>("BlowProcessTank").size(), 1u);
    EXPECT_EQ(tasks<Task>("BlowProcessBenzo").size(), 1u);
    // The room setting is global and would outlive this test's room.
    roomEffects().room = nullptr;
}

TEST_F(BlastProcessTest, TheSpawnersExplosionIsABlowTask) {
    installBlastMaker();
    roomEffects().room = room.get();
    spawnBlow(qvVector(1, 2, 3));
    const auto blows = tasks<_Blow>("_Blow");
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_TRUE(sameVector(blows[0]->position, qvVector(1, 2, 3)));
    EXPECT_EQ(blows[0]->pendingActivations(), 1);
    // The maker is global as well, so it is taken out again for the tests that follow.
    installBlowMaker(nullptr);
    roomEffects().room = nullptr;
}

}  // namespace
