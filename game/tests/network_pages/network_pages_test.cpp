// The multiplayer and host pages of the main menu: the make and colour,
// the providers, joining and hosting, the host's sliders and the truck the
// session asks for.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ini.h"
#include "engine/list_box.h"
#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/app/truck_settings.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/player_session.h"
#include "game/session/world_start.h"
#include "game/tests/screen_fixture.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "physics/car_tech.h"
#include "vehicles/placement/anm_obj_record.h"

namespace {

// A fixed provider list for the pages, so that no real network is asked. The order matters: row 0
// is IPX, which the joining test selects, and row 1 is TCP/IP, which the page is expected to
// select by itself.
std::vector<ProviderEntry> threeProviders() {
    return {{platform::kNetProviderIpx, "IPX"},
            {platform::kNetProviderTcpIp, "TCP/IP"},
            {platform::kNetProviderSerial, "Serial Port"}};
}
// A source that answers with an empty list. This differs from installing nullptr, which makes the
// page list the providers of the station's gate.
std::vector<ProviderEntry> noProviders() {
    return {};
}

class NetworkPagesTest : public screens::ScreenFixture {
protected:
    // The options, the provider source and the page registry outlive a test, so each is set here
    // before build() makes the menu that looks the pages up.
    void SetUp() override {
        ScreenFixture::SetUp();
        gameOptions() = GameOptions{};
        installProviderSource(threeProviders);
        registerNetworkPages();
        // The popups open only over an open gate.
        frontEndHooks().gateOpen = [] { return true; };
        frontEndHooks().hosting = [] { return true; };
    }
    // Undoes the global registrations while the base fixture is still up, so that no later test
    // finds these pages, this provider list or changed options.
    void TearDown() override {
        registerFrontEndPage(kPageMultiplayer, nullptr);
        registerFrontEndPage(kPageHost, nullptr);
        installProviderSource(nullptr);
        gameOptions() = GameOptions{};
        ScreenFixture::TearDown();
    }
    // Called by each test after its own preparation, because the pages read the settings and the
    // provider source as they come up. A second call points menu, multiplayer and host at the new
    // objects.
    void build() {
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();  // the popups
        multiplayer = static_cast<MultiplayerScreen*>(menu->page(kPageMultiplayer));
        host = static_cast<HostScreen*>(menu->page(kPageHost));
        ASSERT_NE(multiplayer, nullptr);
        ASSERT_NE(host, nullptr);
    }
    // Reads a key of [EFFECTS] back from the settings file. The default of -99 lies outside the
    // slider range of 0 to 100, so it can only mean that the key was not written.
    int effect(const char* key) { return readIniInt("EFFECTS", key, -99, kTruckIni); }

    MainMenuScreen* menu = nullptr;
    MultiplayerScreen* multiplayer = nullptr;
    HostScreen* host = nullptr;
};

TEST_F(NetworkPagesTest, MakesWrapBothWaysAndColoursWrapForward) {
    // Each make and colour gets a 90 by 60 picture under the name the page asks for: the make's
    // picture name, then the colour counted from 0, as in "n\Volvo1.msk".
    for (int m = 0; m < kTruckMakes; ++m)
        for (int c = 0; c < kTruckColours; ++c)
            screens::pictures()[std::string("n\\") + truckMake(m).picture + std::to_string(c) + ".msk"] = {
                90, 60};
    build();
    EXPECT_EQ(multiplayer->make(), 0);
    // One step back from make 0 lands on 10, the last make, and one step forward returns to 0.
    multiplayer->onScreenCommand(kMultiplayerPreviousMake);
    EXPECT_EQ(multiplayer->make(), 10);
    multiplayer->onScreenCommand(kMultiplayerNextMake);
    EXPECT_EQ(multiplayer->make(), 0);
    // Three steps lead from make 0 to make 3, the Volvo, and one colour step to colour 1. The
    // picture name counts colours from 0 and the model name from 1, so colour 1 gives "Volvo1" but
    // "VOLVO_TRACTOR2".
    for (int i = 0; i < 3; ++i) multiplayer->onScreenCommand(kMultiplayerNextMake);
    multiplayer->onScreenCommand(kMultiplayerNextColour);
    EXPECT_EQ(screens::nameOf(multiplayer->picture()), "n\\Volvo1.msk");
    EXPECT_STREQ(multiplayerTruckModel(), "VOLVO_TRACTOR2");
    // From colour 1 the steps go to 2, 3 and back to 0, which is model 1 again.
    for (int i = 0; i < 3; ++i) multiplayer->onScreenCommand(kMultiplayerNextColour);
    EXPECT_EQ(multiplayer->colour(), 0);
    EXPECT_STREQ(multiplayerTruckModel(), "VOLVO_TRACTOR1");
}

TEST_F(NetworkPagesTest, TheSecondProviderIsSelected) {
    build();
    ListBox* list = multiplayer->providers();
    ASSERT_EQ(list->count(), 3);
    EXPECT_STREQ(list->selectedText(), "TCP/IP");
    EXPECT_EQ(multiplayerProvider(), kProviderTcpIp);
    // The provider follows the list's selection directly; no screen command is needed in between.
    list->select(0);
    EXPECT_EQ(multiplayerProvider(), kProviderIpx);
}

TEST_F(NetworkPagesTest, TheGateListsItsProvidersAndIsLeftAsItWas) {
    NetStation station;
    setNetworkApplication(&station);
    // With no source installed the rows come from the gate of the station set above. "Modem" in
    // row 2, where the fixture's list has "Serial Port", shows which of the two was used.
    installProviderSource(nullptr);
    build();
    ListBox* list = multiplayer->providers();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "IPX");
    EXPECT_STREQ(list->selectedText(), "TCP/IP");
    EXPECT_EQ(list->itemText(2), "Modem");
    // Listing the providers must leave no trace: the network is still off and the gate not
    // initialised once the page is built.
    EXPECT_FALSE(station.networkOn());
    EXPECT_FALSE(station.gate().initialised());

    // Hosting keeps the chosen provider for the session.
    list->select(2);
    multiplayer->onScreenCommand(kMultiplayerHost);
    EXPECT_EQ(station.connectionIndex, 2);
    // The station is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    setNetworkApplication(nullptr);
}

TEST_F(NetworkPagesTest, WithoutAGateTheListStaysEmpty) {
    installProviderSource(noProviders);
    build();
    EXPECT_EQ(multiplayer->providers()->count(), 0);
    EXPECT_EQ(multiplayer->selectedProvider(), nullptr);
    // Joining still asks for the host's address.
    multiplayer->onScreenCommand(kMultiplayerJoin);
    EXPECT_TRUE(menu->popup(kPopupAddress)->isOpen());
}

TEST_F(NetworkPagesTest, JoiningAsksForTheAddressOrConnectsOverIpx) {
    build();
    menu->switchScreen(multiplayer);
    multiplayer->onScreenCommand(kMultiplayerJoin);
    EXPECT_EQ(gameOptions().networkRole, kRoleGuest);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_FALSE(multiplayer->isOpen());
    EXPECT_TRUE(menu->popup(kPopupAddress)->isOpen());
    // Closed by hand so that the check after the second join can tell that IPX does not open this
    // popup.
    menu->popup(kPopupAddress)->close();

    // A leftover address, set so that the IPX join can be seen to empty it.
    menu->popup(kPopupAddress)->setAddress("10.0.0.1");
    // The first join closed the page and cleared the current page, so it is opened again before
    // the next one.
    menu->switchScreen(multiplayer);
    multiplayer->providers()->select(0);
    multiplayer->onScreenCommand(kMultiplayerJoin);
    EXPECT_STREQ(menu->popup(kPopupAddress)->address(), "");
    EXPECT_TRUE(menu->popup(kPopupConnecting)->isOpen());
    EXPECT_FALSE(menu->popup(kPopupAddress)->isOpen());
}

TEST_F(NetworkPagesTest, HostOpensTheHostPageAndCancelReturnsToTheMenu) {
    build();
    menu->switchScreen(multiplayer);
    multiplayer->onScreenCommand(kMultiplayerHost);
    EXPECT_EQ(menu->currentPage, host);
    EXPECT_TRUE(host->isOpen());
    EXPECT_FALSE(multiplayer->isOpen());
    // Cancel on the host page leads to the main menu itself, not back to the multiplayer page it
    // was opened from.
    host->onScreenCommand(kCommandCancel);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_FALSE(host->isOpen());

    menu->switchScreen(multiplayer);
    multiplayer->onScreenCommand(kCommandCancel);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_FALSE(multiplayer->isOpen());
}

TEST_F(NetworkPagesTest, TheHostPageReadsItsSlidersFromTheSettings) {
    build();
    EXPECT_EQ(host->traffic, 50);
    EXPECT_EQ(host->timeOfDay, 50);
    EXPECT_EQ(host->weather, 60);

    // One value in range and one beyond each end: 5 stays, 150 is cut to 100 and -3 is raised to
    // 0. Without these keys the page started with 50, 50 and 60.
    writeIni("[EFFECTS]\ntrafm=5\ndaym=150\nweatm=-3\n");
    // A new app replaces the one holding the first menu, and build() then makes pages that read
    // the new file.
    app = std::make_unique<screens::App>();
    build();
    EXPECT_EQ(host->traffic, 5);
    EXPECT_EQ(host->timeOfDay, 100);
    EXPECT_EQ(host->weather, 0);
}

TEST_F(NetworkPagesTest, CancelRestoresOnlyTheSliders) {
    build();
    // Starts from 0 so that the 1 found after the cancel can only come from the arcade button.
    gameOptions().arcadeOption = 0;
    menu->switchScreen(host);
    host->onScreenCommand(kHostWorldFirst + 2);
    host->onScreenCommand(kHostArcade);
    host->setSliders(10, 20, 30);
    host->onScreenCommand(kCommandCancel);
    EXPECT_EQ(host->traffic, 50);
    EXPECT_EQ(host->timeOfDay, 50);
    EXPECT_EQ(host->weather, 60);
    // The world and the mode chosen before the cancel stay; only the three sliders go back.
    EXPECT_EQ(host->worldKind, 2);
    EXPECT_EQ(gameOptions().arcadeOption, 1);
    EXPECT_EQ(effect("trafm"), -99);  // nothing written
}

TEST_F(NetworkPagesTest, NextWritesTheMovedValuesAndStartsHosting) {
    build();
    menu->switchScreen(host);
    host->onScreenCommand(kHostArcade);
    host->setSliders(10, 20, 30);
    host->onScreenCommand(kHostNext);
    // Next is the step that writes to the settings file, the arcade option along with the sliders.
    EXPECT_EQ(effect("arcad"), 1);
    EXPECT_EQ(effect("trafm"), 10);
    EXPECT_EQ(effect("daym"), 20);
    EXPECT_EQ(effect("weatm"), 30);
    EXPECT_EQ(gameOptions().networkRole, kRoleHost);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_FALSE(host->isOpen());
    EXPECT_TRUE(menu->popup(kPopupHosting)->isOpen());
}

TEST_F(NetworkPagesTest, OpeningTheHostPageChecksTheModeOfTheArcadeOption) {
    build();
    for (int arcade : {1, 0}) {
        gameOptions().arcadeOption = arcade;
        menu->switchScreen(host);
        // The pressed bits of the two mode buttons.
        Control* arcadeButton = host->panel.findById(kHostArcade);
        Control* simulationButton = host->panel.findById(kHostSimulation);
        ASSERT_NE(arcadeButton, nullptr);
        EXPECT_EQ((arcadeButton->stateFlags & kControlPressed) != 0, arcade == 1);
        EXPECT_EQ((simulationButton->stateFlags & kControlPressed) != 0, arcade == 0);
        // Closes the page, so that the next round opens it anew and sets the buttons from the
        // changed option.
        menu->switchScreen(nullptr);
    }
}

TEST_F(NetworkPagesTest, TheHostsChoicesTravelToTheGuestsPage) {
    build();
    host->onScreenCommand(kHostWorldFirst + 1);
    host->setSliders(11, 22, 33);
    SessionSetup setup;
    frontEndHooks().hostChoices(setup);
    EXPECT_EQ(setup.worldKind, 1);
    EXPECT_EQ(setup.traffic, 11);
    EXPECT_EQ(setup.timeOfDay, 22);
    EXPECT_EQ(setup.weather, 33);

    // Emptied first, so that nothing from the host's direction carries over into the guest's.
    setup = {};
    setup.worldKind = 2;
    setup.traffic = 70;
    setup.timeOfDay = 80;
    // Beyond the slider range on purpose: the page takes it as 100, so values from the other
    // station are limited too.
    setup.weather = 200;
    frontEndHooks().takeHostChoices(setup);
    EXPECT_EQ(host->worldKind, 2);
    EXPECT_EQ(host->traffic, 70);
    EXPECT_EQ(host->timeOfDay, 80);
    EXPECT_EQ(host->weather, 100);
    setup.worldKind = 9;  // not a network world
    frontEndHooks().takeHostChoices(setup);
    // An unknown world kind falls back to 0 instead of keeping the 2 taken before.
    EXPECT_EQ(host->worldKind, 0);
}

// The tech records the session picks from.
class TruckTechTest : public NetworkPagesTest {
protected:
    // The tech table is global and setPrefixes overwrites it, so the count and the prefixes of the
    // first three records are kept for TearDown.
    void SetUp() override {
        NetworkPagesTest::SetUp();
        savedCount = vehicleCount;
        for (int i = 0; i < 3; ++i) std::memcpy(saved[i], vehicleTech[i].prefix, sizeof saved[i]);
    }
    void TearDown() override {
        vehicleCount = savedCount;
        for (int i = 0; i < 3; ++i) std::memcpy(vehicleTech[i].prefix, saved[i], sizeof saved[i]);
        NetworkPagesTest::TearDown();
    }
    // Rewrites the table from record 0 and leaves vehicleCount at the number of prefixes given.
    // Pass at most three, since only three records are saved and restored. A prefix is cut to 19
    // characters and its terminator.
    void setPrefixes(std::initializer_list<const char*> prefixes) {
        vehicleCount = 0;
        for (const char* p : prefixes) std::snprintf(vehicleTech[vehicleCount++].prefix, 20, "%s", p);
    }
    int savedCount = 0;
    char saved[3][20] = {};
};

// Record 0, "Volvo2", only begins with the make's prefix and is passed over; of the two exact
// matches the earlier one, 1, wins.
TEST_F(TruckTechTest, TheFirstRecordWithTheMakesPrefixExactly) {
    setPrefixes({"Volvo2", "Volvo", "Volvo"});
    build();
    for (int i = 0; i < 3; ++i) multiplayer->onScreenCommand(kMultiplayerNextMake);
    EXPECT_EQ(multiplayerTruckTechIndex(), 1);
}

TEST_F(TruckTechTest, TheMtbWorldsTruckIsTheColourVariantOfTheMakesRecord) {
    setPrefixes({"Mack", "Volvo"});
    build();
    installFrontEndNetwork();
    for (int i = 0; i < 3; ++i) multiplayer->onScreenCommand(kMultiplayerNextMake);
    for (int i = 0; i < 2; ++i) multiplayer->onScreenCommand(kMultiplayerNextColour);
    ASSERT_NE(worldStartSteps().multiplayerTruckModel, nullptr);
    // The variant step is multiplied by the colour and the record index added: colour 2 and the
    // Volvo in record 1 give two steps plus 1.
    EXPECT_EQ(worldStartSteps().multiplayerTruckModel(), 2 * kAnmModelVariantStep + 1);
    // The steps put in by installFrontEndNetwork are global and are emptied again for the tests
    // that follow.
    installWorldStartSteps(WorldStartSteps{});
    installPlayerSessionSteps(PlayerSessionSteps{});
}

using TruckTechDeathTest = TruckTechTest;

// A suite whose name ends in DeathTest is run by googletest ahead of the others. The exit happens
// in a child process, so this one goes on and can read the warning from the log.
TEST_F(TruckTechDeathTest, NoRecordOfTheMakeEndsTheProgram) {
    setPrefixes({"Volvo", "Mack"});
    build();
    // Back from make 0 to 10 and then to 9, a make that neither of the two records carries.
    multiplayer->onScreenCommand(kMultiplayerPreviousMake);
    multiplayer->onScreenCommand(kMultiplayerPreviousMake);  // 9: Kenworth
    EXPECT_EXIT(multiplayerTruckTechIndex(), ::testing::ExitedWithCode(kFatalExitCode), "");
    const std::string warnings = log();
    EXPECT_NE(warnings.find("Incorrect prefix"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Kenworth"), std::string::npos) << warnings;
}

}  // namespace
