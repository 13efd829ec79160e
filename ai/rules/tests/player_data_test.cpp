// What the game reads of a player: the whole record at once, with its time
// left, race time, hire progress and picture.
#include "ai/rules/player_data.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/identity_record.h"
#include "ai/world/trace_buffer.h"

namespace {

class PlayerDataTest : public PlayersWorldTest {
protected:
    GetPlayerData read(AI_Player& p) {
        GetPlayerData data;
        EXPECT_EQ(getPlayerData(p.selfId, data), 0);
        return data;
    }
    static void load(AI_Player& p, double deadline, double startTime) {
        AI_Order order;
        order.merchandise = kCoal;
        order.quantity = 10.0;
        order.deadline = deadline;
        order.startTime = startTime;
        p.truck->cargo.push_back(order);
    }
};

TEST_F(PlayerDataTest, TheRecordAsItStands) {
    AI_Player& p = driver("trucker", kTractor, kTrailer);
    worldTables().vehicleModels[size_t(kTractor.value)]->text = "tractor";
    worldTables().vehicleModels[size_t(kTractor.value)]->kindNumber = 7;
    p.money = 1234.5;
    p.driverName = "Ann";
    p.licences = {aiTime() + 500.0, aiTime() + 200.0};
    p.navigatorHint = 3;
    p.smoothedSpeed2 = 17.0;
    const GetPlayerData data = read(p);
    EXPECT_EQ(data.kind, kKindAI);
    EXPECT_EQ(data.truckModel.techIndex, kTractor.value);
    EXPECT_EQ(data.truckModel.kindNumber, 7);
    EXPECT_STREQ(data.truckModel.text, "tractor");
    EXPECT_EQ(data.semitrailerModel.techIndex, kTrailer.value);
    EXPECT_EQ(data.money, 1234.5);
    EXPECT_STREQ(data.driverName, "Ann");
    EXPECT_EQ(data.licenceCount, 2);
    EXPECT_DOUBLE_EQ(data.licenceTimeLeft, 200.0);
    EXPECT_EQ(data.navigatorHint, 3);
    EXPECT_EQ(data.speed, 17.0);
    EXPECT_EQ(data.busy, 0);
    EXPECT_EQ(data.timeLeft, 0.0);
    // The tractor's load mass and the semitrailer's volume.
    EXPECT_EQ(data.massCapacity, 12000.0);
    EXPECT_EQ(data.volumeCapacity, 60.0);
    // Without an identity the picture is 1.
    EXPECT_EQ(data.image, 1);

    // A lorry alone: no semitrailer model, no licences; a waiting player
    // shows no speed.
    AI_Player& q = driver("lorry", kLorry);
    q.flags |= kPlayerWaiting;
    q.smoothedSpeed2 = 9.0;
    q.imageIndex = 3;
    worldTables().identities[3]->picture = 42;
    const GetPlayerData lorry = read(q);
    EXPECT_EQ(lorry.semitrailerModel.techIndex, -1);
    EXPECT_EQ(lorry.semitrailerModel.kindNumber, 0);
    EXPECT_EQ(lorry.semitrailerModel.text, nullptr);
    EXPECT_EQ(lorry.licenceTimeLeft, -1.0);
    EXPECT_EQ(lorry.speed, 0.0);
    EXPECT_EQ(lorry.image, 42);
}

TEST_F(PlayerDataTest, TimeLeftAndRaceTime) {
    // A racer of the race mode with 1000 s of race time, its race clock
    // kept elsewhere: 800 s left.
    aiStartState().gameMode = 1;
    AI_Player& racer = driver("racer", kLorry);
    racer.raceTime = 1000.0;
    GetPlayerData data = read(racer);
    EXPECT_EQ(data.timeLeft, 800.0);
    EXPECT_EQ(data.raceTime, 1000.0);

    // A racer whose race clock runs here: its time since the start.
    racer.flags |= kPlayerRacing;
    racer.raceStartTime = aiTime() - 300.0;
    data = read(racer);
    EXPECT_EQ(racer.raceTime, 300.0);
    EXPECT_EQ(data.timeLeft, 1500.0);
    EXPECT_EQ(data.busy, 0);

    // With a load the deadline rules, in any mode, and the race time is the
    // time since loading; a load past its deadline has nothing left.
    aiStartState().gameMode = 0;
    AI_Player& carrier = driver("carrier", kLorry);
    load(carrier, aiTime() + 250.0, aiTime() - 40.0);
    data = read(carrier);
    EXPECT_EQ(data.timeLeft, 250.0);
    EXPECT_EQ(data.raceTime, 40.0);
    EXPECT_EQ(data.busy, 1);
    carrier.truck->cargo.front().deadline = aiTime() - 1.0;
    EXPECT_EQ(read(carrier).timeLeft, 0.0);

    // Neither racing nor carrying in the regular game: nothing left.
    EXPECT_EQ(read(driver("idle", kLorry)).timeLeft, 0.0);
}

TEST_F(PlayerDataTest, HireProgressIsCappedAtOne) {
    AI_Player& p = driver("hired", kLorry);
    struct Case {
        double advance, wage, progress;
    } cases[] = {
        {0.0, 100.0, 0.0}, {500.0, 100.0, 0.5}, {1000.0, 100.0, 1.0}, {5000.0, 100.0, 1.0}, {500.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        p.advanceBalance = c.advance;
        p.wage = c.wage;
        EXPECT_EQ(read(p).hireProgress, c.progress);
    }
}

TEST_F(PlayerDataTest, AContestUnderWayKeepsEveryoneBusy) {
    AI_Player& p = driver("p", kLorry);
    simulationState().competitors.push_back(driver("rival", kLorry).selfId);
    EXPECT_EQ(read(p).busy, 1);
    simulationState().competitors.clear();
    p.state = kStateRacing;
    EXPECT_EQ(read(p).busy, 1);
}

TEST_F(PlayerDataTest, TracedAndChecked) {
    AI_Player& p = driver("p", kLorry);
    std::vector<uint8_t> region(256);
    size_t position = 0;
    aiTrace().attach(region.data(), region.size(), &position);
    read(p);
    aiTrace().attachEngineDump();
    const std::string text(reinterpret_cast<const char*>(region.data()), position);
    EXPECT_EQ(text.find("\r\nSTART:getPlayerData(PlayerId player, GetPlayerData & pd )"), 0u) << text;

    // A player without a vehicle to carry cargo cannot be shown.
    AI_Player& bare = addPlayer("bare");
    GetPlayerData data;
    EXPECT_EXIT(getPlayerData(bare.selfId, data), ::testing::ExitedWithCode(1), "");
}

}  // namespace
