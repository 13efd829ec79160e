/*
 * Checks the company status screen first against a fake link with staff, money and trucks set by
 * hand, then against the simulation with three drivers hired. A recording surface turns drawing
 * calls into strings of coordinates, colours and text, which the tests compare whole. The screen
 * takes the staff list when it is activated, but reads money, flags and truck models afresh at
 * each drawing, so a test can change the fake between two drawings. Drawing also sets the change
 * button's state, so tests of it must draw first. Commands act on the selected employee through
 * the link.
 */
#include "game/in_game/status_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ai/rules/hiring.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/tests/message_fixture.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/button.h"
#include "engine/list_box.h"
#include "engine/pixel_formats.h"
#include "engine/tests/control_fakes.h"
#include "game/front_end/game_screens.h"
#include "game/hud/hud_colours.h"
#include "game/links/monitor_link.h"
#include "game/session/game_session.h"
#include "physics/car_tech.h"
#include "game/tests/screen_fixture.h"
#include "testkit/recording_game_link.h"

namespace status_screen_test {

using screens::ScreenFixture;

PlayerId player(int slot) {
    return PlayerId{slot, 1};
}

constexpr int kCompany = 1;

// A company (player 1) and its staff as the simulation would answer.
class FakeStatusLink : public StatusLink {
public:
    std::vector<int> staff;
    std::map<int, GetPlayerData> data;
    double cash = 0;
    int orders = 0;
    std::vector<int> released;
    std::vector<int> takenOver;
    bool tradeAccepted = true;
    alignas(16) fakes::FakePicture logo{20, 20};

    PlayerId currentPlayer() override { return player(kCompany); }
    // Adds to the vector without clearing it. The check fails the test if the screen asks for the
    // staff of anyone but the current company.
    void employees(PlayerId company, std::vector<PlayerId>& out) override {
        EXPECT_EQ(company, player(kCompany));
        for (int s : staff) out.push_back(player(s));
    }
    std::string playerName(PlayerId p) override { return "Driver" + std::to_string(p.slot); }
    // A slot without data answers false and leaves the output alone, as for a player who is not
    // known.
    bool playerData(PlayerId p, GetPlayerData& out) override {
        auto found = data.find(p.slot);
        if (found == data.end()) return false;
        out = found->second;
        return true;
    }
    double playerMoney(PlayerId) override { return cash; }
    int orderCount(PlayerId) override { return orders; }
    int releaseEmployee(PlayerId company, PlayerId employee) override {
        EXPECT_EQ(company, player(kCompany));
        released.push_back(employee.slot);
        // The staff shrinks at once, so a later question to the link no longer finds the employee.
        std::erase(staff, employee.slot);
        return 0;
    }
    bool takeOver(PlayerId p, PlayerId driver) override {
        EXPECT_EQ(p, player(kCompany));
        // Noted before the answer, so refused attempts are in the list too.
        takenOver.push_back(driver.slot);
        return tradeAccepted;
    }
    // Index 3 is the one logo with an icon; any other gives null.
    Mask* logoIcon(int index) override { return index == 3 ? fakes::asMask(logo) : nullptr; }

    // Employees 2 .. n + 1, each with speed (slot / 10) and earnings 100 × slot.
    void hire(int n) {
        // Slot 1 is the company, so the staff starts at 2 and hire(4) gives slots 2 to 5. A second
        // call would add the same slots again.
        for (int s = 2; s < n + 2; ++s) {
            staff.push_back(s);
            GetPlayerData d;
            d.speed = s / 10.0;
            d.employerAccount = 100.0 * s;
            // Model 1 is a car under the fixture's class starts, so the change button is enabled
            // unless a test alters it.
            d.truckModel.techIndex = 1;
            d.image = s;
            data[s] = d;
        }
    }
};

class StatusScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        initHudColours(kPixelFormat565);
        // The table is global, so it must be saved before the test's own starts overwrite it.
        std::copy(vehicleClassStart, vehicleClassStart + 8, savedStarts);
        // Cars 0-9, lorries 10-19, tractors 20-29, semitrailers from 30.
        const int starts[8] = {40, 0, 10, 20, 30, 40, 40, 40};
        std::copy(std::begin(starts), std::end(starts), vehicleClassStart);
        GetPlayerData company;
        company.capital = 9000;
        company.virtualCapital = 12000;
        // Model 12 falls in the lorry range, which allows a change of truck.
        company.truckModel.techIndex = 12;
        link.data[kCompany] = company;
        link.cash = 3000;
        link.orders = 2;
        installStatusLink(&link);
        screen = std::make_unique<StatusScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
        // Gives the picture a name, so that drawing it is recorded as "mask logo" with its
        // position.
        surface.name(&link.logo, "logo");
    }
    // The screen goes before its link is removed, and the saved class starts are put back for
    // other tests.
    void TearDown() override {
        screen.reset();
        installStatusLink(nullptr);
        std::copy(std::begin(savedStarts), std::end(savedStarts), vehicleClassStart);
        ScreenFixture::TearDown();
    }
    // Clears the earlier calls first, so the result is one drawing alone. Tests also call it just
    // for its effect on the selection and the change button.
    std::vector<std::string> drawn() {
        surface.calls.clear();
        screen->drawFigures(surface);
        return surface.calls;
    }
    // Looks for the whole string, so position, colour and text must all agree.
    bool has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    int savedStarts[8] = {};
    FakeStatusLink link;
    std::unique_ptr<StatusScreen> screen;
    fakes::RecordingSurface surface;
};

TEST_F(StatusScreenTest, OpeningListsTheStaffAndKeepsTheLastSelection) {
    link.hire(4);
    screen->activate();
    ASSERT_EQ(screen->list()->count(), 4);
    EXPECT_EQ(screen->list()->itemText(0), "Driver2");
    screen->list()->select(2);
    // Draws once with the new selection before the name is asked for and the screen is closed.
    drawn();
    EXPECT_EQ(screen->selectedName(), "Driver4");
    screen->close();
    screen->activate();
    // Activation lists the staff again, and the earlier choice has to be found in the new list
    // instead of the first row.
    EXPECT_EQ(std::string(screen->list()->selectedText()), "Driver4");
}

TEST_F(StatusScreenTest, MoneyFiguresAndBarsShareTheVirtualCapital) {
    screen->activate();
    const auto calls = drawn();
    EXPECT_TRUE(has(calls, "text 208 496 w4096 c4 '$9000'"));
    EXPECT_TRUE(has(calls, "text 292 496 w4096 c4 '2'"));
    // Cash 3000 of 12000: 43 pixels from 32; the rest 6000: 86 ending at 204.
    // The bars are in the HUD's white and orange, the cash's text in the
    // screen's colour 5: a bar in that colour hid it.
    const int cash = 0xFFFF, rest = 0xFC00;
    // The full length is 172 pixels, from 32 to 204. Cash takes 0.25 × 172 = 43 and ends at 75;
    // the rest takes 0.5 × 172 = 86 and starts at 118.
    EXPECT_TRUE(has(calls, "fill 32 479 75 498 c" + std::to_string(cash)));
    EXPECT_TRUE(has(calls, "fill 118 479 204 498 c" + std::to_string(rest)));

    // A virtual capital of 0 draws no bars.
    link.data[kCompany].virtualCapital = 0;
    // rfind from position 0 gives 0 exactly when the call begins with "fill", so each recorded
    // call must give something else.
    for (const std::string& c : drawn()) EXPECT_NE(c.rfind("fill", 0), 0u) << c;
}

TEST_F(StatusScreenTest, TenRowsFromTheListsTopEntryWithClampedSpeeds) {
    link.hire(20);
    link.data[5].speed = 3.0;   // clamped to 1
    link.data[6].speed = -1.0;  // clamped to 0
    screen->activate();
    ListBox& list = *screen->list();
    // Selecting the last of twenty entries scrolls the list, which makes its top entry differ from
    // 0.
    list.select(19);
    const int top = list.firstVisibleIndex();
    ASSERT_GT(top, 0);
    const auto calls = drawn();
    // Names are drawn at x 228, one in each row, so counting the texts there counts the rows.
    int rows = 0;
    for (const std::string& c : calls)
        if (c.rfind("text 228 ", 0) == 0) ++rows;
    EXPECT_EQ(rows, kStatusRows);
    const std::string firstName = list.itemText(top);
    // Rows are 20 pixels apart: the first name is at 563 and the tenth at 563 + 9 × 20 = 743. An
    // eleventh would be at 763.
    EXPECT_TRUE(has(calls, "text 228 563 w4096 c4 '" + firstName + "'")) << firstName;
    EXPECT_TRUE(has(calls, "text 228 743 w4096 c4 '" + list.itemText(top + 9) + "'"));
    // The index is held at 19, because top + 10 can run past the end of the list.
    EXPECT_FALSE(has(calls, "text 228 763 w4096 c4 '" + list.itemText(std::min(top + 10, 19)) + "'"));

    // Speed bars: rows of drivers 5 and 6 when they are shown.
    list.select(0);
    const auto first = drawn();
    const int c5 = 0xFFFF;                                                  // the HUD's white
    // 0.2 × 71 is 14.2, cut to 14, so the bar ends at 89 + 14 = 103. A full bar ends at 89 + 71 =
    // 160.
    EXPECT_TRUE(has(first, "fill 89 545 103 563 c" + std::to_string(c5)));  // Driver2: 0.2 × 71, truncated
    EXPECT_TRUE(has(first, "fill 89 605 160 623 c" + std::to_string(c5)));  // Driver5: whole
    // A speed of 0 still makes a fill call, with equal left and right edges.
    EXPECT_TRUE(has(first, "fill 89 625 89 643 c" + std::to_string(c5)));   // Driver6: none
    EXPECT_TRUE(has(first, "text 163 563 w4096 c4 '$200'"));
}

TEST_F(StatusScreenTest, TheLogoShowsForACompanyWithStaff) {
    link.data[kCompany].logo = 3;
    screen->activate();
    // Logo 3 has an icon, but nothing is drawn until the company's data carries the logo flag. No
    // staff is hired in this test, so the flag alone decides.
    EXPECT_FALSE(has(drawn(), "mask logo 31 420"));
    link.data[kCompany].flags = kStatusLogoFlag;
    EXPECT_TRUE(has(drawn(), "mask logo 31 420"));
    // A logo index without an icon draws nothing.
    link.data[kCompany].logo = 9;
    EXPECT_FALSE(has(drawn(), "mask logo 31 420"));
}

TEST_F(StatusScreenTest, TheChangeButtonFollowsTheTractorAndRacingRule) {
    link.hire(1);
    screen->activate();
    // With tractors at 20 to 29, a tractor on either side disables the button. Models 19 and 30
    // sit just outside that range and keep it enabled, and flag 0x4000 on either side disables it
    // for any model.
    struct Case {
        int playerModel, driverModel;
        uint32_t playerFlags, driverFlags;
        bool enabled;
    } cases[] = {
        {12, 1, 0, 0, true},  {20, 1, 0, 0, false},      {12, 29, 0, 0, false},     {12, 30, 0, 0, true},
        {19, 45, 0, 0, true}, {12, 1, 0x4000, 0, false}, {12, 1, 0, 0x4000, false},
    };
    for (const Case& c : cases) {
        link.data[kCompany].truckModel.techIndex = c.playerModel;
        link.data[kCompany].flags = c.playerFlags;
        link.data[2].truckModel.techIndex = c.driverModel;
        link.data[2].flags = c.driverFlags;
        // The button is updated as part of drawing, so the changed data counts only after this
        // call.
        drawn();
        EXPECT_EQ(screen->changeButton()->disabled == 0, c.enabled) << c.playerModel << " " << c.driverModel;
    }
    // Without a selected employee the button stays disabled.
    link.staff.clear();
    // The list is filled on activation, so the emptied staff needs a new one to leave nothing
    // selected.
    screen->activate();
    drawn();
    EXPECT_NE(screen->changeButton()->disabled, 0);
}

TEST_F(StatusScreenTest, FiringRemovesTheNameAtOnce) {
    link.hire(3);
    screen->activate();
    // Index 1 is Driver3, slot 3, because the slots start at 2.
    screen->list()->select(1);
    screen->onScreenCommand(kStatusFire);
    EXPECT_EQ(link.released, (std::vector<int>{3}));
    // No new activation comes in between, so the command itself has to take the name out of the
    // list.
    ASSERT_EQ(screen->list()->count(), 2);
    EXPECT_EQ(screen->list()->itemText(1), "Driver4");
}

TEST_F(StatusScreenTest, CommandsForANameNoLongerOnTheStaffDoNothing) {
    link.hire(2);
    screen->activate();
    // The simulation let the driver go meanwhile.
    link.staff = {2};
    screen->list()->select(1);
    screen->onScreenCommand(kStatusFire);
    screen->onScreenCommand(kStatusTakeOver);
    EXPECT_TRUE(link.released.empty());
    EXPECT_TRUE(link.takenOver.empty());
    EXPECT_EQ(screen->list()->count(), 2);
}

TEST_F(StatusScreenTest, ATakeOverLeavesTheScreenUnlessTheTradeIsRefused) {
    link.hire(2);
    screen->activate();
    link.tradeAccepted = false;
    // Nothing was selected by hand, so this acts on the first employee, Driver2.
    screen->onScreenCommand(kStatusTakeOver);
    EXPECT_TRUE(screen->isOpen());
    link.tradeAccepted = true;
    screen->onScreenCommand(kStatusTakeOver);
    // Both attempts name slot 2: the refused one left screen and selection as they were.
    EXPECT_EQ(link.takenOver, (std::vector<int>{2, 2}));
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(StatusScreenTest, F4OrEscLeavesAndIsTaken) {
    for (uint32_t k : {platform::kVkF4, platform::kVkEscape}) {
        // Opened anew in each round, because the key before has closed it.
        screen->activate();
        EXPECT_EQ(screen->filterEvent(screens::key(platform::kWmKeyDown, static_cast<int>(k))), 1);
        EXPECT_FALSE(screen->isOpen()) << k;
    }
}

TEST_F(StatusScreenTest, ToggleOpensUnlessTheServiceScreenIsShownAndClosesWhenOpen) {
    registerStatusScreen();
    createGameScreens(app->baseView, SurfaceRect{0, 0, 799, 599});
    GameScreen* status = inGameScreen(kScreenStatus);
    ASSERT_NE(status, nullptr);
    // The argument tells whether the service screen is shown. It blocks opening only: with the
    // same value, the call further down closes an open status screen.
    toggleStatusScreen(true);
    EXPECT_FALSE(status->isOpen());
    toggleStatusScreen(false);
    EXPECT_TRUE(status->isOpen());
    toggleStatusScreen(true);
    EXPECT_FALSE(status->isOpen());

    // The action monitor's keys reach it through the game's link, and a
    // panel opening in its place closes it.
    gameMonitorLink().toggleStatusScreen();
    EXPECT_TRUE(status->isOpen());
    gameMonitorLink().openingPanel();
    EXPECT_FALSE(status->isOpen());
    // Pairs with openingPanel above, so the link is not left with a panel counted as open.
    gameMonitorLink().closingPanel();
    destroyGameScreens();
}

}  // namespace status_screen_test

// ---- over the simulation itself

namespace status_screen_test {

// Lets a test choose the current player, which is nobody until the set-up has made the boss.
class CurrentPlayerLink : public testkit::RecordingGameLink {
public:
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

// A company of three drivers hired through the simulation, each truck of
// one model priced 10240.
class StatusOverSimulationTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // No status link is installed in this fixture, so the screen uses the one that answers
        // from the simulation.
        installGameLink(&link);
        resetAI();
        setAiTime(1000.0);
        worldTables().vehicleModels.clear();
        // The trucks refer to this model by index 0, so it has to be in the table before any of
        // them is made.
        worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
        worldTables().vehicleModels.back()->index = VehicleId(0);
        worldTables().vehicleModels.back()->price = 10240.0;
        // Gives the hiring rules the messages they may need, with each key serving as its own
        // text.
        useKeysAsMessages({"NO_LICENCES", "NO_MONEY_TO_HIRE", "LICENCES_EXPIRED"});
        // Three licences and a million in money, enough for the three hires below. trucker makes
        // an AI player, so the kind is changed afterwards.
        AI_Player& boss = trucker("Boss", 1e6, 3);
        boss.kind = kKindLive;
        link.current = boss.selfId;
        // 0 means that the hire went through; any other answer ends the set-up.
        for (const char* name : {"Ann", "Bob", "Cid"})
            ASSERT_EQ(playerHire(boss.selfId, trucker(name).selfId), 0);
        screen = std::make_unique<StatusScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
    }
    // The players go before the model table that their trucks refer to, and the clock returns to 0
    // for other tests.
    void TearDown() override {
        screen.reset();
        resetAI();
        worldTables().vehicleModels.clear();
        worldTables().messages.clear();
        setAiTime(0.0);
        installGameLink(nullptr);
        ScreenFixture::TearDown();
    }
    // The boss's reference is still used while more players are added, so addPlayer must not move
    // those already there.
    AI_Player& trucker(const char* name, double money = 0.0, int licences = 1) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.driverName = name;
        p.money = money;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        p.addLicences(100.0, licences);
        return p;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < screen->list()->count(); ++i) out.push_back(screen->list()->itemText(i));
        return out;
    }

    CurrentPlayerLink link;
    std::unique_ptr<StatusScreen> screen;
};

TEST_F(StatusOverSimulationTest, TheStaffListAndFiringFollowTheSimulation) {
    screen->activate();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    screen->list()->select(1);
    // Fires Bob through the real link, so the simulation's own rules decide.
    screen->onScreenCommand(kStatusFire);
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Cid"}));
    std::vector<PlayerId> staff;
    // Asks the link itself, to show that the driver has left the company and not just the screen's
    // list.
    statusLink().employees(link.current, staff);
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_STREQ(getPlayerName(staff[1]), "Cid");
    // A player the simulation does not know has no figures and no staff.
    GetPlayerData d;
    EXPECT_FALSE(statusLink().playerData(PlayerId{400, 9}, d));
    // Emptied first, so that an empty result proves that nothing was added for the unknown player.
    staff.clear();
    statusLink().employees(PlayerId{400, 9}, staff);
    EXPECT_TRUE(staff.empty());
    EXPECT_EQ(statusLink().orderCount(link.current), 0);
}

}  // namespace status_screen_test
