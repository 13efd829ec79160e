// The game's small reads and writes of a player: stale ids, money, logos,
// vehicle handles and identities.
#include "ai/rules/player_accessors.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_task.h"
#include "ai/world/identity_record.h"

namespace {

// Giving each identity a picture number different from its index lets the tests tell the two
// apart.
class PlayerAccessorsTest : public PlayersWorldTest {
protected:
    // The identities are trucker 0-2, police 3 and racketeer 4; pictures
    // are 10 + their index.
    void SetUp() override {
        PlayersWorldTest::SetUp();
        for (size_t i = 0; i < worldTables().identities.size(); ++i)
            worldTables().identities[i]->picture = 10 + static_cast<int32_t>(i);
    }
    // This gives the whole log of the test so far, so a check that it is empty only makes sense
    // before the first message.
    std::string log() { return dir.read("aimsg.log"); }
};

TEST_F(PlayerAccessorsTest, AStaleIdIsAnsweredOnlyByTheCheck) {
    AI_Player& p = driver("p", kLorry);
    // At least one flag must be set, because 0 is also the answer for a player that does not
    // exist.
    p.flags = kPlayerWaiting;
    // The id is copied because the player's record must not be read after the erase.
    const PlayerId id = p.selfId;
    EXPECT_EQ(checkPlayerId(id), p.updateFlags());
    EXPECT_NE(checkPlayerId(id), 0u);
    erasePlayer(id);
    EXPECT_EQ(checkPlayerId(id), 0u);
    EXPECT_EQ(checkPlayerId(noPlayer()), 0u);
    EXPECT_TRUE(log().empty());
    // The other accessors do not tolerate a stale id: reading the money ends the program with code
    // 1.
    EXPECT_EXIT(getPlayerMoney(id), ::testing::ExitedWithCode(1), "");
}

TEST_F(PlayerAccessorsTest, FlagsAndMoney) {
    AI_Player& p = driver("p", kLorry);
    // The player has no staff, so the staff bit asked for here is dropped again.
    setPlayerFlags(p.selfId, kPlayerWaiting | kPlayerHasStaff);
    // The staff bit follows the record, the others are kept.
    EXPECT_EQ(p.flags & (kPlayerWaiting | kPlayerHasStaff), kPlayerWaiting);

    setPlayerMoney(p.selfId, 250.0);
    EXPECT_EQ(getPlayerMoney(p.selfId), 250.0);
    EXPECT_EQ(aiTaskList().find("SeeIfBankrupted"), nullptr);
    // Going below zero stores the debt as it is and also queues the bankruptcy check, which 250
    // did not.
    setPlayerMoney(p.selfId, -1.0);
    EXPECT_EQ(p.money, -1.0);
    EXPECT_NE(aiTaskList().find("SeeIfBankrupted"), nullptr);
}

TEST_F(PlayerAccessorsTest, LogosOfCompanies) {
    AI_Player& boss = driver("boss", kLorry);
    AI_Player& hired = driver("hired", kLorry);
    AI_Player& alone = driver("alone", kLorry);
    // A logo of its own is not enough: a player outside a company reads as -1.
    alone.logo = 5;
    EXPECT_EQ(getPlayerLogo(alone.selfId), -1);
    hire(boss, hired);
    ASSERT_GE(boss.logo, 0);
    // The employee's own 6 is ignored, and the logo is read from the boss.
    hired.logo = 6;
    EXPECT_EQ(getPlayerLogo(boss.selfId), boss.logo);
    EXPECT_EQ(getPlayerLogo(hired.selfId), boss.logo);
}

TEST_F(PlayerAccessorsTest, VehicleHandles) {
    AI_Player& p = driver("p", kLorry);
    // The handle is written to the player and to its truck, and the two must stay equal. A player
    // without a truck gets only its own.
    setPlayerVehicle(p.selfId, 77);
    EXPECT_EQ(p.qvId, 77);
    EXPECT_EQ(p.truck->object, 77);
    AI_Player& bare = addPlayer("bare");
    setPlayerVehicle(bare.selfId, 78);
    EXPECT_EQ(bare.qvId, 78);
    // Handle 77 still belongs to the first player here.
    EXPECT_EXIT(setPlayerVehicle(bare.selfId, 77), ::testing::ExitedWithCode(1), "");
}

TEST_F(PlayerAccessorsTest, IdentitiesByRoleAndPicture) {
    AI_Player& police = driver("police", kCar);
    police.kind = kKindPolice;
    AI_Player& racketeer = driver("racketeer", kCar);
    racketeer.kind = kKindMafia;
    AI_Player& trucker = driver("trucker", kLorry);
    EXPECT_EQ(getPlayerImage(police.selfId), -1);

    // With -1 the identity is chosen by role. There is one police and one racketeer identity, so
    // the results can only be 3 and 4.
    EXPECT_EQ(setPlayerImage(police.selfId, -1), 0);
    EXPECT_EQ(police.imageIndex, 3);
    EXPECT_EQ(getPlayerImage(police.selfId), 13);
    setPlayerImage(racketeer.selfId, -1);
    EXPECT_EQ(racketeer.imageIndex, 4);
    // A picture is looked up among the identities of the player's role: 12 is index 2, a trucker.
    // Picture 13 is the police identity, so the same trucker cannot take it below.
    setPlayerImage(trucker.selfId, 12);
    EXPECT_EQ(trucker.imageIndex, 2);
    EXPECT_EQ(worldTables().identities[2]->useCounts[0], 1);
    EXPECT_TRUE(log().empty());

    // A picture of another role: the player keeps its identity.
    setPlayerImage(trucker.selfId, 13);
    EXPECT_EQ(trucker.imageIndex, 2);
    EXPECT_NE(log().find("Can not find the requested identity"), std::string::npos);

    // An identity in use is still taken, with a warning.
    AI_Player& second = driver("second", kLorry);
    // The use count goes to 2, so it counts players and is not a mere mark of being taken.
    setPlayerImage(second.selfId, 12);
    EXPECT_EQ(second.imageIndex, 2);
    EXPECT_EQ(worldTables().identities[2]->useCounts[0], 2);
    EXPECT_NE(log().find("Identity is occupied"), std::string::npos);
}

}  // namespace
