// Logos, hiring and releasing, licences, identities and the status bits.
#include "ai/world/player_company.h"

#include <gtest/gtest.h>

#include "ai/rules/hiring.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/message_fixture.h"
#include "ai/world/world_registries.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

// One vehicle model of price 10240 (a hire fee of 10), no resources.
class CompanyTest : public ::testing::Test {
protected:
    CompanyTest() : dir(testkit::TempDir::Enter::Yes) {}
    void SetUp() override {
        installGameLink(&link);
        resetAI();
        setAiTime(1000.0);
        // The model table is global, so it is emptied first; the new model then sits at position
        // 0, matching the VehicleId(0) that the trucks are given.
        worldTables().vehicleModels.clear();
        worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
        worldTables().vehicleModels.back()->index = VehicleId(0);
        worldTables().vehicleModels.back()->price = 10240.0;
        // With the keys as texts, a message sent to the driver shows up in link.calls as "pager"
        // and its key.
        useKeysAsMessages({"NO_LICENCES", "NO_MONEY_TO_HIRE", "LICENCES_EXPIRED"});
    }
    void TearDown() override {
        // The players go before the models their trucks refer to, and the global tables are
        // emptied so that the next test does not inherit them.
        resetAI();
        worldTables().vehicleModels.clear();
        worldTables().identities.clear();
        worldTables().messages.clear();
        setAiTime(0.0);
        installGameLink(nullptr);
    }
    AI_Player& trucker(const char* name, double money = 0.0, int licences = 1) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.money = money;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        // At the fixture's clock of 1000 these licences run out at 1100; a count of 0 leaves the
        // player without any.
        p.addLicences(100.0, licences);
        return p;
    }
    testkit::TempDir dir;
    testkit::RecordingGameLink link;
};

TEST_F(CompanyTest, HireResultsInTheirOrder) {
    AI_Player& boss = trucker("boss", 100000.0);
    AI_Player& hired = trucker("hired", 5.0);
    AI_Player& other = trucker("other", 100000.0);
    const PlayerId b = boss.selfId, h = hired.selfId, o = other.selfId;
    EXPECT_EQ(playerHire(b, b), kHireSamePlayer);

    // The price: the employee's truck (10240) and ten wages of 10.
    EXPECT_EQ(playerHire(b, h), 0);
    EXPECT_EQ(boss.money, 100000.0 - 10340.0);
    EXPECT_EQ(hired.money, 5.0 + 10340.0);
    EXPECT_EQ(hired.wage, 10.0);
    // The ten wages paid ahead, 10 * 10 = 100, are kept as a balance; the 10240 for the truck is
    // not part of it.
    EXPECT_EQ(hired.advanceBalance, 100.0);
    ASSERT_EQ(boss.staff.size(), 1u);
    EXPECT_EQ(boss.staff[0].player, h);
    EXPECT_EQ(boss.staff[0].name, "hired");
    // Hiring uses up a licence, and the boss had just one.
    EXPECT_TRUE(boss.licences.empty());
    EXPECT_EQ(hired.employer.player, b);
    EXPECT_NE(boss.flags & kPlayerHasStaff, 0u);
    EXPECT_NE(hired.flags & kPlayerEmployed, 0u);
    EXPECT_NE(boss.logo, -1);
    EXPECT_EQ(simulationState().companies, 1);

    // other has the money and a licence, so the refusal comes from the existing employer alone.
    EXPECT_EQ(playerHire(o, h), kHireEmployeeTaken);
    EXPECT_EQ(playerHire(h, o), kHireEmployerEmployed);
    // The employee is already there; asked the other way round, the
    // employer is the candidate's staff.
    hired.employer = PlayerRef();
    // With the employer reference cleared, the boss's staff list is the one link left between the
    // two. The boss has no licence any more, so this check must come before the licence check to
    // give this result.
    EXPECT_EQ(playerHire(b, h), kHireAlreadyStaff);
    EXPECT_EQ(playerHire(h, b), kHireEmployerIsStaff);
    // The reference is put back so that both sides of the employment agree again.
    hired.employer = PlayerRef{b, "boss"};

    // No licence: a human driver is told.
    AI_Player& poor = trucker("poor", 100000.0, 0);
    AI_Player& free1 = trucker("free1");
    // As an AI player poor gets the same result code as below; the message is checked once it is a
    // human driver.
    EXPECT_EQ(playerHire(poor.selfId, free1.selfId), kHireNoLicence);
    poor.kind = kKindLive;
    EXPECT_EQ(playerHire(poor.selfId, free1.selfId), kHireNoLicence);
    EXPECT_EQ(link.calls.back(), "pager NO_LICENCES");

    // Not enough money: the wage is fixed all the same.
    poor.addLicences(100.0, 1);
    // Exactly the price, 10240 + 10 * 10 = 10340, is not enough: the employer must own more than
    // it pays. At the old wage of 1 the price would have been 10250 and the hire would have gone
    // through, so the wage is fixed before the money is compared.
    poor.money = 10340.0;
    free1.wage = 1.0;
    EXPECT_EQ(playerHire(poor.selfId, free1.selfId), kHireNoMoney);
    EXPECT_EQ(free1.wage, 10.0);
    EXPECT_EQ(link.calls.back(), "pager NO_MONEY_TO_HIRE");
    // A refused hire moves no money and adds no staff.
    EXPECT_EQ(poor.money, 10340.0);
    EXPECT_TRUE(poor.staff.empty());
}

TEST_F(CompanyTest, ReleaseResultsAndRepayment) {
    // Two licences, one for each of the two hires below.
    AI_Player& boss = trucker("boss", 100000.0, 2);
    AI_Player& first = trucker("first", 0.0);
    AI_Player& second = trucker("second", 0.0);
    const PlayerId b = boss.selfId;
    EXPECT_EQ(releaseEmployee(b, b, 0), kHireSamePlayer);
    EXPECT_EQ(releaseEmployee(b, first.selfId, 0), kReleaseNoStaff);
    ASSERT_EQ(playerHire(b, first.selfId), 0);
    ASSERT_EQ(playerHire(b, second.selfId), 0);
    AI_Player& stranger = trucker("stranger");
    EXPECT_EQ(releaseEmployee(b, stranger.selfId, 0), kReleaseNoEmployer);
    // A one-sided link, with an employer named but no entry in its staff list, gives a result of
    // its own.
    stranger.employer = PlayerRef{b, "boss"};
    EXPECT_EQ(releaseEmployee(b, stranger.selfId, 0), kReleaseNotStaff);

    // The walk over the staff.
    EXPECT_EQ(firstEmployee(b), first.selfId);
    // nextEmployee is given just the employer, so the place in the walk is remembered between
    // calls; firstEmployee starts it over.
    EXPECT_EQ(nextEmployee(b), second.selfId);
    EXPECT_EQ(nextEmployee(b), noPlayer());

    // The first pays its truck back in full; the second cannot, and the
    // employer bears what is missing.
    const double before = boss.money;
    // Set by hand to cover the truck, whatever the hire had paid out.
    first.money = 20000.0;
    EXPECT_EQ(releaseEmployee(b, first.selfId, 0), 0);
    // The truck's price alone is paid back, 20000 - 10240 = 9760; the 100 of wages paid ahead is
    // not asked for.
    EXPECT_EQ(first.money, 20000.0 - 10240.0);
    EXPECT_EQ(boss.money, before + 10240.0);
    EXPECT_EQ(first.employer.player, noPlayer());
    EXPECT_EQ(first.flags & kPlayerEmployed, 0u);
    ASSERT_EQ(boss.staff.size(), 1u);
    // Copied now because the release below sets boss.logo to -1, and the slot it held is checked
    // after that.
    const int32_t logo = boss.logo;
    EXPECT_NE(logo, -1);
    // 4000 is 6240 short of the truck's price. The employee pays what it has and ends at zero, not
    // in debt.
    second.money = 4000.0;
    EXPECT_EQ(releaseEmployee(b, second.selfId, 0), 0);
    EXPECT_EQ(second.money, 0.0);
    EXPECT_EQ(boss.money, before + 10240.0 + 4000.0);
    // The last employee takes the logo.
    EXPECT_EQ(boss.logo, -1);
    EXPECT_EQ(simulationState().logoSlots[static_cast<size_t>(logo)], 0u);
    EXPECT_EQ(simulationState().companies, 0);

    // Without payment, and a human driver keeps its logo.
    boss.kind = kKindLive;
    // Both first licences went into the earlier hires, so this hire needs a new one.
    boss.addLicences(100.0, 1);
    ASSERT_EQ(playerHire(b, first.selfId), 0);
    // Taken after the hire, so it already includes the price just received; kNoPayment must leave
    // it as it is.
    const double kept = first.money;
    EXPECT_EQ(releaseEmployee(b, first.selfId, kNoPayment), 0);
    EXPECT_EQ(first.money, kept);
    EXPECT_NE(boss.logo, -1);
}

TEST_F(CompanyTest, Logos) {
    AI_Player& p = trucker("p");
    // The draws' low three bits pick the slot.
    simulationState().logoSlots = {kLogoTaken, 0, kLogoTaken, 0, 0, 0, 0, 0};
    // A copy of the generator foretells the draws without using up any of the real ones.
    SubtractiveRandom copy = worldRandom();
    // The value 8 lies outside the slots 0 to 7 and just starts the loop. A draw of 10 gives 10 &
    // 7 = 2, which is taken, so another is drawn; 13 gives 5, which is free. The allocation must
    // draw in the same way to end at the same slot.
    uint32_t expected = 8;
    while (expected == 8 || simulationState().logoSlots[expected] & kLogoTaken) expected = copy(0) & 7;
    allocatePlayerLogo(p.selfId);
    EXPECT_EQ(p.logo, static_cast<int32_t>(expected));
    EXPECT_EQ(simulationState().companies, 1);
    // A logo already held stays; the company is counted.
    allocatePlayerLogo(p.selfId);
    EXPECT_EQ(p.logo, static_cast<int32_t>(expected));
    // The count goes up with the call, not with a new logo, so one player has now been counted
    // twice.
    EXPECT_EQ(simulationState().companies, 2);

    // All eight taken: reported, no logo, counted still.
    simulationState().logoSlots.fill(kLogoTaken);
    AI_Player& late = trucker("late");
    allocatePlayerLogo(late.selfId);
    EXPECT_EQ(late.logo, -1);
    EXPECT_EQ(simulationState().companies, 3);
    EXPECT_NE(dir.read("aimsg.log").find("Can not allocate a logo late"), std::string::npos);
    // Releasing without a logo is reported, but the program goes on and the company is still taken
    // off the count, 3 to 2.
    releasePlayerLogo(late.selfId);
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 569"), std::string::npos);
    EXPECT_EQ(simulationState().companies, 2);

    // Only the last slot free: it is the one taken.
    simulationState().logoSlots[7] = 0;
    allocatePlayerLogo(late.selfId);
    EXPECT_EQ(late.logo, 7);
}

TEST_F(CompanyTest, Licences) {
    AI_Player& p = trucker("p", 0.0, 0);
    double left = 0.0;
    // -1 means no licence at all, as distinct from one that has run out.
    EXPECT_EQ(p.licenceTimeLeft(left), -1);
    p.addLicences(50.0, 2);
    p.addLicences(200.0, 1);
    p.addLicences(10.0, 1);
    // Licences are kept as absolute end times, latest first: 1000 + 200, twice 1000 + 50, then
    // 1000 + 10. The soonest to end is at the back.
    EXPECT_EQ(p.licences, (std::vector<double>{1200.0, 1050.0, 1050.0, 1010.0}));
    EXPECT_EQ(p.licenceTimeLeft(left), 0);
    EXPECT_EQ(left, 10.0);
    setAiTime(1020.0);
    EXPECT_EQ(p.licenceTimeLeft(left), 0);
    // At 1020 the licence of 1010 is over, yet it is still listed and its time left is 0, not -10.
    EXPECT_EQ(left, 0.0);
    p.useLicence();
    EXPECT_EQ(p.licences.size(), 3u);
    setAiTime(1100.0);
    p.kind = kKindLive;
    // At 1100 the two of 1050 are dropped and 1200 stays, which also shows that useLicence did not
    // take the longest one.
    checkLicencesExpired(p.selfId);
    EXPECT_EQ(p.licences, (std::vector<double>{1200.0}));
    EXPECT_EQ(link.calls.back(), "pager LICENCES_EXPIRED");
    link.calls.clear();
    // Nothing is left to drop, so the driver is not told a second time.
    checkLicencesExpired(p.selfId);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(CompanyTest, StatusBits) {
    AI_Player& p = trucker("p");
    p.flags = kPlayerWaiting | kPlayerEmployed | kPlayerNavigable;
    // The bits are worked out anew: no employer, no cargo and no route, so those two go, while the
    // waiting bit is kept.
    EXPECT_EQ(p.updateFlags(), kPlayerWaiting);
    p.competing = 1;
    // The question also refreshes the stored bits, as the next check shows without a call to
    // updateFlags.
    EXPECT_TRUE(p.isCompeting());
    EXPECT_NE(p.flags & kPlayerCompeting, 0u);
    // Navigable: cargo or a route, and the ninth equipment entry bought.
    p.route = {Hop(NodeId(0), RoadId())};
    EXPECT_EQ(p.updateFlags() & kPlayerNavigable, 0u);
    p.truck->equipment[8].level = 1;
    EXPECT_NE(p.updateFlags() & kPlayerNavigable, 0u);
    p.route.clear();
    // The equipment without cargo or a route is not enough either.
    EXPECT_EQ(p.updateFlags() & kPlayerNavigable, 0u);
    p.truck->cargo.emplace_back();
    EXPECT_NE(p.updateFlags() & kPlayerNavigable, 0u);
    // The marked truck of a human driver.
    p.truck->flags = kVehicleUsed;
    EXPECT_EQ(p.updateFlags() & kPlayerTruckMarked, 0u);
    p.kind = kKindLive;
    EXPECT_NE(p.updateFlags() & kPlayerTruckMarked, 0u);
    // The bit in p.flags is brought up to date together with the truck, without a separate
    // updateFlags.
    clearVehicleMarks(p.selfId);
    EXPECT_EQ(p.truck->flags, 0);
    EXPECT_EQ(p.flags & kPlayerTruckMarked, 0u);
}

TEST_F(CompanyTest, IdentitiesCountTheirUsers) {
    auto& identities = worldTables().identities;
    for (int i = 0; i < 2; ++i) identities.push_back(std::make_unique<IdentityRecord>());
    identities[1]->flags = kIdentityTakesBribes;
    AI_Player& police = addPlayer("police");
    police.kind = kKindPolice;
    AI_Player& dealer = addPlayer("dealer");
    dealer.kind = kKindDealer;
    police.setImageIndex(0);
    dealer.setImageIndex(0);
    // The police are counted in the first entry and the dealers in the second.
    EXPECT_EQ(identities[0]->useCounts, (std::array<int32_t, 2>{1, 1}));
    police.setImageIndex(1);
    // Setting the same index again must not count the user twice.
    police.setImageIndex(1);
    EXPECT_EQ(identities[0]->useCounts, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(identities[1]->useCounts, (std::array<int32_t, 2>{1, 0}));
    EXPECT_TRUE(police.hasFlaggedImage());
    EXPECT_FALSE(dealer.hasFlaggedImage());
    // With two identities, 5 is out of range: the old identity gets its count back, and the player
    // has no image.
    police.setImageIndex(5);
    EXPECT_EQ(police.getImage(), nullptr);
    EXPECT_EQ(identities[1]->useCounts[0], 0);
    police.setImageIndex(-1);
    EXPECT_EQ(police.imageIndex, -1);
}

TEST_F(CompanyTest, IdentitiesInUseAreCountedAgainFromThePlayers) {
    auto& identities = worldTables().identities;
    for (int i = 0; i < 3; ++i) identities.push_back(std::make_unique<IdentityRecord>());
    AI_Player& trucker = addPlayer("trucker");
    trucker.kind = kKindAI;
    trucker.setImageIndex(0);
    AI_Player& dealer = addPlayer("dealer");
    dealer.kind = kKindDealer;
    // Read back from a saved game: the index without its count; a stale
    // count on an identity nobody uses.
    dealer.imageIndex = 1;
    identities[2]->useCounts = {4, 4};
    countIdentitiesInUse();
    // Run twice on purpose: without clearing the counts first, the second run would double them to
    // 2.
    countIdentitiesInUse();
    EXPECT_EQ(identities[0]->useCounts, (std::array<int32_t, 2>{1, 0}));
    EXPECT_EQ(identities[1]->useCounts, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(identities[2]->useCounts, (std::array<int32_t, 2>{0, 0}));
}

}  // namespace
