/*
 * Drives the service screen through a fake of its link to the simulation, then checks the sixteen
 * boxes and what the fake has recorded. The fixture installs the fake before it builds the screen
 * and removes it after the screen is gone. On activation the screen reads places, truck position
 * and fitted record from the fake. A box's command then goes through the payment, and an accepted
 * one is applied to the truck before the boxes are checked. The first two tests exercise the
 * command and sale tables without a screen, and the last one reaches the screen through the
 * world's events.
 */
#include "game/in_game/service_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "game/front_end/game_screens.h"
#include "game/in_game/event_screen_entries.h"
#include "game/session/player_vehicle_state.h"
#include "game/world/world_event_screens.h"
#include "game/tests/screen_fixture.h"

namespace {

using screens::ScreenFixture;

// The simulation and the world as the screen sees them: service places,
// the truck's place, the player's record and a payment that charges 100
// per fitted level.
class FakeServiceLink : public ServiceLink {
public:
    std::vector<ServiceInfo> places;
    qvVector truck{0, 0, 0};
    bool hasTruck = true;
    Equipment record{};
    double cash = 1000;
    // Holds refused records too, because pay stores the wanted record before it looks at the cash.
    std::vector<Equipment> paid;
    int applied = 0;
    int statusClosed = 0;
    int cursorSaved = 0;
    bool worldTakes = false;
    std::vector<uint16_t> offeredToWorld;

    int servicePlaceCount() override { return static_cast<int>(places.size()); }
    // The index is used unchecked, so it has to lie below servicePlaceCount.
    bool servicePlace(int index, ServiceInfo& out) override {
        out = places[static_cast<size_t>(index)];
        return true;
    }
    // The position is written even without a truck; the result alone tells the screen whether to
    // use it.
    bool playerVehiclePosition(qvVector& out) override {
        out = truck;
        return hasTruck;
    }
    PlayerId currentPlayer() override { return PlayerId{3}; }
    bool copyTruckRecord(PlayerId player, Equipment& out) override {
        EXPECT_EQ(player, PlayerId{3});
        out = record;
        return true;
    }
    // Charges the difference between the wanted and the fitted record. Fitting one entry costs
    // 100, removing it gives 100 back, and swapping the variants of entry 9 costs nothing, since
    // both levels are non-zero.
    int pay(PlayerId, const Equipment& wanted) override {
        paid.push_back(wanted);
        double amount = 0;
        for (size_t i = 0; i < wanted.size(); ++i)
            amount += 100.0 * (wanted[i].level != 0) - 100.0 * (record[i].level != 0);
        // A refusal must leave cash and record alone, because the screen refreshes its boxes from
        // the record afterwards. With a cash of 50 and one new entry, 100 > 50 gives -1.
        if (amount > cash) return -1;
        cash -= amount;
        record = wanted;
        return 0;
    }
    void applyToPlayerVehicle() override { ++applied; }
    // The message is noted before the answer is given, so a test can see which events reached the
    // world whether or not it took them.
    int worldFilterEvent(const InputEvent& event) override {
        offeredToWorld.push_back(event.message);
        return worldTakes ? 1 : 0;
    }
    void closeStatusScreen() override { ++statusClosed; }
    void saveCursorPosition() override { ++cursorSaved; }
};

// A place at (x, 0, 0) selling every entry, entry 9 both variants.
ServiceInfo placeAt(float x, int variants = 3) {
    ServiceInfo info;
    info.position = {x, 0, 0};
    // This loop also writes entry 9, so the variants must be set after it or they would be lost.
    for (ServiceSlot& slot : info.resources) slot.offer = 1;
    info.resources[kEquipmentVariantEntry].offer = variants;
    return info;
}

class ServiceScreenTest : public ScreenFixture {
protected:
    // The base fixture comes first because it provides the view the screen is built on.
    void SetUp() override {
        ScreenFixture::SetUp();
        installServiceLink(&link);
        screen = std::make_unique<ServiceScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
    }
    // Runs in the reverse order of SetUp, so the screen is destroyed while its link and base view
    // still exist.
    void TearDown() override {
        screen.reset();
        installServiceLink(nullptr);
        ScreenFixture::TearDown();
    }
    bool checked(int k) const { return (screen->button(k)->stateFlags & kControlPressed) != 0; }
    bool enabled(int k) const { return screen->button(k)->disabled == 0; }
    // Checked boxes as a string of 16 '0'/'1'.
    std::string checks() const {
        std::string s;
        for (int k = 0; k < kServiceButtons; ++k) s += checked(k) ? '1' : '0';
        return s;
    }

    // Declared before the screen, so it is also destroyed after it.
    FakeServiceLink link;
    std::unique_ptr<ServiceScreen> screen;
};

TEST(ServiceTable, BoxesMapToEntriesAndEntryNineHasTwoExclusiveVariants) {
    // The index is the box and the value its entry. Boxes 5 and 6 share entry 9, and entry 14 has
    // no box.
    const int entries[kServiceButtons] = {15, 12, 10, 11, 13, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int k = 0; k < kServiceButtons; ++k) {
        EXPECT_EQ(serviceEntryOfButton(k), entries[k]) << k;
        // Each box has two commands in a row, the even offset to fit and the odd one to remove.
        // Box 3, for entry 11, fits with offset 6 and removes with offset 7.
        const Equipment fitted = recordAfterServiceCommand(Equipment{}, kServiceFirstCommand + 2 * k);
        EXPECT_TRUE(serviceButtonFitted(fitted, k)) << k;
        EXPECT_FALSE(
            serviceButtonFitted(recordAfterServiceCommand(fitted, kServiceFirstCommand + 2 * k + 1), k));
    }

    // Fitting one variant replaces the other.
    Equipment record{};
    record = recordAfterServiceCommand(record, kServiceFirstCommand + 2 * kServiceVariantOneButton);
    EXPECT_EQ(record[9].level, 1);
    EXPECT_TRUE(serviceButtonFitted(record, kServiceVariantOneButton));
    EXPECT_FALSE(serviceButtonFitted(record, kServiceVariantTwoButton));
    record = recordAfterServiceCommand(record, kServiceFirstCommand + 2 * kServiceVariantTwoButton);
    EXPECT_EQ(record[9].level, 2);
    EXPECT_TRUE(serviceButtonFitted(record, kServiceVariantTwoButton));
    EXPECT_FALSE(serviceButtonFitted(record, kServiceVariantOneButton));

    // Commands outside the boxes change nothing.
    for (int command : {kServiceFirstCommand - 1, kServiceLastCommand + 1})
        EXPECT_EQ(recordAfterServiceCommand(record, command)[9].level, 2);
}

TEST(ServiceTable, EntryNineIsOnSaleByTheBitsOfItsVariant) {
    struct Case {
        int offer;
        bool variantOne, variantTwo;
    };
    // Bit 1 offers variant one and bit 2 variant two, so 3 offers both.
    for (const Case c :
         {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        std::array<ServiceSlot, kResourceSlots> offer{};
        offer[9].offer = c.offer;
        EXPECT_EQ(serviceButtonOnSale(offer, kServiceVariantOneButton), c.variantOne) << c.offer;
        EXPECT_EQ(serviceButtonOnSale(offer, kServiceVariantTwoButton), c.variantTwo) << c.offer;
        // Box 0 belongs to entry 15, whose offer stays 0 here, so entry 9's bits must not leak
        // into it.
        EXPECT_FALSE(serviceButtonOnSale(offer, 0));
    }
}

TEST_F(ServiceScreenTest, APlaceAtThirtyUnitsSellsNothingButTheBoxesShowWhatIsFitted) {
    // The truck stands at the origin, so x is the distance. Exactly 30 is already out of reach,
    // while 29.5 further down is within it.
    link.places = {placeAt(30.0f)};
    link.record[15].level = 1;  // box 0
    link.record[9].level = 2;   // box 5
    screen->activate();
    // Position 0 stands for entry 15 and position 5 for entry 9 at level 2. What is fitted shows
    // even though no box can be used.
    EXPECT_EQ(checks(), "1000010000000000");
    for (int k = 0; k < kServiceButtons; ++k) EXPECT_FALSE(enabled(k)) << k;
    EXPECT_EQ(link.cursorSaved, 1);

    // The first place in reach counts, in table order.
    link.places = {placeAt(30.0f), placeAt(29.5f, 1), placeAt(0.0f, 2)};
    // The third place is nearer but sells only variant two. Finding variant one on sale shows that
    // the second place was used, so distance does not decide between places in reach.
    screen->activate();
    EXPECT_TRUE(enabled(0));
    EXPECT_TRUE(enabled(kServiceVariantOneButton));
    EXPECT_FALSE(enabled(kServiceVariantTwoButton));
}

TEST_F(ServiceScreenTest, WithoutAVehicleNothingIsOnSale) {
    // The place is at distance 0, so the missing truck is the one thing that can keep the boxes
    // disabled.
    link.places = {placeAt(0.0f)};
    link.hasTruck = false;
    screen->activate();
    for (int k = 0; k < kServiceButtons; ++k) EXPECT_FALSE(enabled(k)) << k;
}

TEST_F(ServiceScreenTest, FittingPaysAppliesAndRefreshesAndRemovingRefunds) {
    link.places = {placeAt(0.0f)};
    screen->activate();
    screen->onScreenCommand(kServiceFirstCommand);  // fit entry 15
    ASSERT_EQ(link.paid.size(), 1u);
    EXPECT_EQ(link.paid[0][15].level, 1);
    EXPECT_EQ(link.cash, 900);
    EXPECT_EQ(link.applied, 1);
    EXPECT_TRUE(checked(0));

    screen->onScreenCommand(kServiceFirstCommand + 1);  // remove it again
    EXPECT_EQ(link.paid.back()[15].level, 0);
    // Removing makes the amount 0 - 100 = -100, so subtracting it raises the cash from 900 to
    // 1000.
    EXPECT_EQ(link.cash, 1000);
    EXPECT_FALSE(checked(0));
}

TEST_F(ServiceScreenTest, ARefusedPaymentLeavesTheBoxAsItWas) {
    link.places = {placeAt(0.0f)};
    link.cash = 50;
    screen->activate();
    // The click has already turned the box on; the refresh puts it back.
    screen->button(3)->stateFlags |= kControlPressed;
    // The price of 100 is above the cash of 50, so pay answers -1.
    screen->onScreenCommand(kServiceFirstCommand + 2 * 3);
    EXPECT_EQ(link.record[11].level, 0);
    EXPECT_FALSE(checked(3));
    EXPECT_EQ(link.cash, 50);
}

TEST_F(ServiceScreenTest, TheWorldSeesKeysFirstAndKeysItLeavesAreSwallowed) {
    using screens::key;
    using screens::mouse;
    screen->activate();
    // The fake world leaves the key, yet the result is 1: the screen takes it so that it goes no
    // further.
    EXPECT_EQ(screen->filterEvent(key(platform::kWmKeyDown, 'A')), 1);
    EXPECT_EQ(link.statusClosed, 1);
    EXPECT_EQ(screen->filterEvent(key(platform::kWmKeyDown, platform::kVkEscape)), 1);
    EXPECT_EQ(link.statusClosed, 1);  // Esc leaves the status screen alone
    EXPECT_EQ(screen->filterEvent(key(platform::kWmKeyUp, 'A')), 1);
    // Esc was offered to the world like any other key, which accounts for the second key-down.
    const std::vector<uint16_t> keys = {platform::kWmKeyDown, platform::kWmKeyDown, platform::kWmKeyUp};
    EXPECT_EQ(link.offeredToWorld, keys);

    // Moves and left presses go straight to the boxes; a right press is the
    // world's first.
    link.offeredToWorld.clear();
    screen->filterEvent(mouse(platform::kWmMouseMove, 1, 1));
    screen->filterEvent(mouse(platform::kWmLButtonDown, 1, 1));
    EXPECT_TRUE(link.offeredToWorld.empty());
    // From here the world takes what it is offered.
    link.worldTakes = true;
    EXPECT_EQ(screen->filterEvent(mouse(platform::kWmRButtonDown, 1, 1)), 1);
    EXPECT_EQ(link.offeredToWorld, std::vector<uint16_t>{platform::kWmRButtonDown});
}

}  // namespace

namespace {

TEST_F(ServiceScreenTest, TheWorldEventsOpenAndCloseTheGamesServiceScreen) {
    // Registered before the game's screens are created, so that the lookup by kScreenService below
    // finds one.
    registerServiceScreen();
    createGameScreens(app->baseView, SurfaceRect{0, 0, 799, 599});
    installEventScreenEntries();
    WorldEventScreens& events = worldEventScreens();
    EXPECT_FALSE(events.serviceScreenActive());
    // Set before opening, because the screen looks for a place in reach when it is shown. At
    // distance 10, box 0 comes out enabled.
    link.places = {placeAt(10.0f)};
    events.openServiceScreen();
    GameScreen* game = inGameScreen(kScreenService);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isOpen());
    EXPECT_TRUE(events.serviceScreenActive());
    EXPECT_EQ(static_cast<ServiceScreen*>(game)->button(0)->disabled, 0);
    events.closeServiceScreen();
    EXPECT_FALSE(game->isOpen());
    // These registrations are global and would otherwise reach into later tests, so they are
    // undone here.
    destroyGameScreens();
    registerInGameScreen(kScreenService, nullptr);
    resetWorldEventScreens();
}

}  // namespace
