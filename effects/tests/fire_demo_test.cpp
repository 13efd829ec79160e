// Demo: a tank trailer burns out and a petrol station blows up in a room
// with its full effects (pools, sparks, wind debris, the explosion maker),
// on a pinned timeline (seed 54, 60 frames a second). The tanker's fourteen
// blasts each report four frames after they go off, its twelve jets burn
// from 3 s and the fire's end comes when the longest dies; a trailer that
// goes half-way is never called again; a station that refuses pump 1 loses
// pumps 0 and 2 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/animated_effect_steps.h"
#include "effects/blast_processes.h"
#include "effects/effect_pools.h"
#include "effects/effect_switches.h"
#include "effects/room_effects.h"
#include "effects/spawners.h"
#include "fire_fixture.h"
#include "testkit/fake_effect_vehicle.h"
#include "testkit/temp_dir.h"

namespace {

// Each test starts one blast sequence, steps the room a frame at a time and checks the lines
// gathered in timeline, a log shared by the whole file. The two callbacks, tankerFire and station,
// and the blast sound observer all write to it through note, so bangs and reports stand in the
// order they happened. FireDemo empties the log and seeds the generator before a sequence starts.
// The pinned lists therefore depend on the order of random draws: one draw more or less can shift
// the frames after it.
std::vector<std::string> timeline;

// The stamp is the number of ticks finished so far, because frames() adds to frameNow after the
// tick; a line written during the first tick reads f0.
void note(const std::string& line) {
    timeline.push_back("f" + std::to_string(fire_test::frameNow) + " " + line);
}

// The blast's number is not passed in, so it is found by comparing the point with the table
// exactly. The first test puts the trailer at (30, 40, 0) and still expects a match for each
// blast, so the points must arrive in the trailer's own frame, not the world's.
int tankerFire(const qvVector& point, int status, EffectVehicle*) {
    for (int i = 0; i < kTankBlasts; ++i)
        if (fire_test::sameVector(point, kTankBlastPoints[i])) note("took effect " + std::to_string(i));
    if (status == kBlastFiresDied) note("fire out");
    return 0;
}

// Returning 1 is the refusal. It is given only for pump 1 and only before the blast; other reports
// are logged and answered with 0.
int station(int pump, int status, void*) {
    note("pump " + std::to_string(pump) + " status " + std::to_string(status));
    return status == kPumpAboutToBlow && pump == 1 ? 1 : 0;
}

class FireDemo : public fire_test::FireTest {
protected:
    FireDemo() {
        timeline.clear();
        // The base constructor has already seeded with 1234 and built the flicker tables. Seeding
        // again here makes the sequence independent of how many draws that took.
        platform::crtSrand(54);
        link.settings = {100, 100};
        installAnimatedEffectSteps();
        startRoomEffects(room.get());
        createModuleEffects(room.get());
        observeBlastSounds([](const char* name, const qvVector&) { note(std::string("bang ") + name); });
    }
    // This body runs before the base destructor deletes the room, so the steps, the maker and the
    // module effects are let go while the room still exists.
    ~FireDemo() override {
        for (int s = 0; s < static_cast<int>(RoomStep::Count); ++s)
            installRoomStep(static_cast<RoomStep>(s), nullptr);
        installBlowMaker(nullptr);
        releaseModuleEffects();
    }
    // Matches any part of a line, so a search for "took effect 1" would also find "took effect
    // 10".
    std::vector<std::string> linesWith(const std::string& word) const {
        std::vector<std::string> out;
        for (const std::string& l : timeline)
            if (l.find(word) != std::string::npos) out.push_back(l);
        return out;
    }

    // Members are built before the constructor's body runs, so the folder is there before
    // startRoomEffects is called.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::FakeEffectVehicle trailer;
};

TEST_F(FireDemo, ATankTrailerBurnsOutOnThePinnedTimeline) {
    trailer.body = translationMatrix(30, 40, 0);
    ASSERT_NE(startTankBlast(&trailer, &tankerFire), nullptr);
    // 1800 frames are 30 s, well past the last pinned line at f1345 (22.4 s), so a stray late
    // report would also break the comparison.
    for (int i = 0; i < 30 * 60; ++i) {
        frames(1);
        // By now 186 ticks have run, 3.1 s, just after the jets start at 3 s and before any of
        // them may have died.
        if (i == 185) {
            EXPECT_EQ(tasks<mnFire>("mnFire").size(), static_cast<size_t>(kTankJets));
        }
    }
    EXPECT_EQ(linesWith("bang").size(), static_cast<size_t>(kTankBlasts));
    EXPECT_EQ(linesWith("took effect").size(), static_cast<size_t>(kTankBlasts));
    EXPECT_EQ(linesWith("fire out").size(), 1u);
    // The gaps between bangs vary with the draws, from 75 frames (f904 to f979) to 108 (f528 to
    // f636).
    const std::vector<std::string> pinned = {"f12 bang blowgazstation0Sound",
                                             "f16 took effect 0",
                                             "f90 bang blowgazstation1Sound",
                                             "f94 took effect 1",
                                             "f177 bang blowgazstation1Sound",
                                             "f181 took effect 2",
                                             "f282 bang blowgazstation1Sound",
                                             "f286 took effect 3",
                                             "f360 bang blowgazstation0Sound",
                                             "f364 took effect 4",
                                             "f445 bang blowgazstation0Sound",
                                             "f449 took effect 5",
                                             "f528 bang blowgazstation1Sound",
                                             "f532 took effect 6",
                                             "f636 bang blowgazstation0Sound",
                                             "f640 took effect 7",
                                             "f723 bang blowgazstation0Sound",
                                             "f727 took effect 8",
                                             "f816 bang blowgazstation1Sound",
                                             "f820 took effect 9",
                                             "f904 bang blowgazstation0Sound",
                                             "f908 took effect 10",
                                             "f979 bang blowgazstation1Sound",
                                             "f983 took effect 11",
                                             "f1077 bang blowgazstation0Sound",
                                             "f1081 took effect 12",
                                             "f1171 bang blowgazstation1Sound",
                                             "f1175 took effect 13",
                                             "f1345 fire out"};
    EXPECT_EQ(timeline, pinned) << ::testing::PrintToString(timeline);
}

TEST_F(FireDemo, ATrailerThatGoesHalfWayIsNeverCalledAgain) {
    // A copy on the heap, so that it can be deleted in the middle of the sequence.
    auto* going = new testkit::FakeEffectVehicle(trailer);
    startTankBlast(going, &tankerFire);
    frames(10 * 60);
    const size_t before = timeline.size();
    EXPECT_GE(linesWith("took effect").size(), 6u);
    // Must come before the delete: the blast was started with this bare pointer, and its tasks
    // would otherwise go on using a vehicle that is gone.
    forgetBlastVehicle(going);
    delete going;
    // This brings the run to 35 s, longer than the whole pinned sequence, so a call still pending
    // would have shown up.
    frames(25 * 60);
    EXPECT_EQ(timeline.size(), before);
    EXPECT_TRUE(tasks<Task>("BlowProcessTank").empty());
    EXPECT_TRUE(tasks<Task>("TankNotify").empty());
}

TEST_F(FireDemo, AStationThatRefusesPumpOneLosesTheOtherTwo) {
    qvMatrix placement;
    placement.row[3] = qvVector(-50, 10, 0);
    ASSERT_NE(startBenzoBlast(placement, 0, &station, this), nullptr);
    // A pump's last report comes long after its blast: pump 0 goes from f79 to f5072, about 83 s.
    // Hence 6000 frames, 100 s.
    for (int i = 0; i < 100 * 60; ++i) frames(1);
    EXPECT_EQ(linesWith("bang").size(), 2u);
    // Pump 1 has its status 2 and status 0 lines but no bang and no status 1, since station
    // refused it.
    const std::vector<std::string> pinned = {"f75 pump 0 status 2",
                                             "f75 bang blowgazstation3Sound",
                                             "f79 pump 0 status 0",
                                             "f238 pump 1 status 2",
                                             "f242 pump 1 status 0",
                                             "f456 pump 2 status 2",
                                             "f456 bang blowgazstation2Sound",
                                             "f460 pump 2 status 0",
                                             "f5072 pump 0 status 1",
                                             "f5196 pump 2 status 1"};
    EXPECT_EQ(timeline, pinned) << ::testing::PrintToString(timeline);
}

}  // namespace
