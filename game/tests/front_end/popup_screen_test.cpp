// The popups' network flow against a fake network: the guest's give-up,
// the lost session, the host's setup record, and setups a guest must not
// take.
#include "game/front_end/popup_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/app/session_setup.h"
#include "game/app/station_names.h"
#include "game/front_end/main_menu_screen.h"
#include "game/tests/screen_fixture.h"
#include "platform/window_messages.h"

namespace {

// The fake network and session.
struct Net {
    // These flags are what the hooks answer; a test flips them between two execute() calls to move
    // a popup on. The defaults are those of a guest whose gate is open and who has not joined yet.
    bool gate = true;
    bool joined = false;
    bool refused = false;
    bool hosting = false;
    bool groupWorks = true;
    int hostStation = 1;
    // In milliseconds, the unit of kJoinGiveUpMs. It stands still unless a test adds to it, so the
    // ten second limit is checked without waiting.
    double clock = 1000;
    // What the host's next message is: 0 none, 1 data, 2 lost.
    int next = 0;
    // By default a delivered message is a setup record from station 1, the same number as
    // hostStation, so a case changes just the part it wants to spoil.
    int nextId = kSessionSetupId;
    int nextSender = 1;
    std::vector<uint8_t> nextData;
    std::vector<std::string> journal;
    // The bytes of the latest sendToAll; a second send overwrites them, while the journal keeps
    // both entries.
    std::vector<uint8_t> sent;
    SessionSetup taken;
    // 0 means no start. startGame stores its frontEnd argument plus 10, so a start with 0 would
    // show as well: 11 is a start with 1.
    int started = 0;
};
// The hooks are lambdas without captures and reach the running test's state through this pointer,
// so it has to be set before a popup calls one of them.
Net* net = nullptr;

FrontEndHooks fakeHooks() {
    FrontEndHooks h;
    // A null address is the host opening its own session; a guest's address is kept in the journal
    // entry so that tests can compare it.
    h.openSession = [](const char* address) {
        net->journal.push_back(address ? std::string("open ") + address : "open host");
    };
    h.closeSession = [] { net->journal.push_back("close"); };
    h.gateOpen = [] { return net->gate; };
    h.joinedAsGuest = [] { return net->joined; };
    h.joinRefused = [] { return net->refused; };
    h.requestJoinAsGuest = [](const char* name) { net->journal.push_back(std::string("join ") + name); };
    // Hands out one message per arming: next goes back to 0 before the return, so the following
    // poll finds nothing. For 0 and 2 the out parameters stay untouched.
    h.pollSessionSetup = [](int* id, uint8_t* data, int* length, int capacity, int* sender) {
        const int got = net->next;
        net->next = 0;
        if (got != 1) return got;
        *id = net->nextId;
        *sender = net->nextSender;
        *length = static_cast<int>(std::min<size_t>(net->nextData.size(), static_cast<size_t>(capacity)));
        // The length has been cut to the caller's capacity, so the copy stays inside data; a
        // longer message would arrive truncated.
        std::memcpy(data, net->nextData.data(), static_cast<size_t>(*length));
        return 1;
    };
    h.hostStation = [] { return net->hostStation; };
    h.hosting = [] { return net->hosting; };
    // Success also turns hosting on, which the popup can read back through the hosting hook. With
    // groupWorks false, hosting keeps its value.
    h.joinNetGroup = [] {
        if (net->groupWorks) net->hosting = true;
        return net->groupWorks;
    };
    h.answerJoinRequests = [] {};
    h.sendToAll = [](int id, const uint8_t* data, int length) {
        net->journal.push_back("send " + std::to_string(id));
        net->sent.assign(data, data + length);
    };
    // Answers from the real station list, so a name added with addStationName counts as a station
    // here too.
    h.stationCount = [] { return stationCount(); };
    // Four different values, so that a swap of two fields would show in the record: they must come
    // out as its first bytes 2, 50, 60, 70.
    h.hostChoices = [](SessionSetup& s) {
        s.worldKind = 2;
        s.traffic = 50;
        s.weather = 60;
        s.timeOfDay = 70;
    };
    h.takeHostChoices = [](const SessionSetup& s) { net->taken = s; };
    // A session starts without a saved game, so a name arriving here fails whichever test caused
    // it.
    h.startGame = [](const char* saved, int frontEnd) {
        EXPECT_EQ(saved, nullptr);
        net->started = frontEnd + 10;
    };
    h.driverName = [] { return "Ivan"; };
    h.now = [] { return net->clock; };
    return h;
}

class PopupTest : public screens::ScreenFixture {
protected:
    // The pointer and the hooks come before the menu, whose first execute() already builds the
    // popups. The station list outlives a test, so it is emptied on both sides.
    void SetUp() override {
        ScreenFixture::SetUp();
        net = &state;
        installFrontEndHooks(fakeHooks());
        clearStationNames();
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();  // the first drawing builds the popups (no intro here)
        // popup() results are used unchecked in the tests. A fatal failure in SetUp keeps the test
        // body from running with a null popup.
        ASSERT_NE(menu->popup(kPopupConnecting), nullptr);
    }
    void TearDown() override {
        // The base goes first and net is cleared last, so a hook called while the screens are torn
        // down still finds its state.
        ScreenFixture::TearDown();
        clearStationNames();
        net = nullptr;
    }
    PopupScreen* popup(int kind) { return menu->popup(kind); }
    Net state;
    MainMenuScreen* menu = nullptr;
};

// The popup opens at clock 1000. At 1000 + 10000 = 11000 it must still ask, at 11001 it gives up,
// so the limit itself still belongs to the waiting time.
TEST_F(PopupTest, AGuestGivesUpAfterTenSecondsWithoutAnAnswer) {
    popup(kPopupAddress)->setAddress("10.0.0.2");
    showPopup(popup(kPopupConnecting), 0);
    ASSERT_TRUE(popup(kPopupConnecting)->isOpen());
    // Showing the connecting popup opens the session at once, with the address held by the address
    // popup. It is the first entry, before any join request.
    EXPECT_EQ(state.journal.front(), "open 10.0.0.2");
    state.clock += kJoinGiveUpMs;  // exactly ten seconds: still asking
    popup(kPopupConnecting)->execute();
    EXPECT_TRUE(popup(kPopupConnecting)->isOpen());
    EXPECT_EQ(state.journal.back(), "join Ivan");
    state.clock += 1;
    popup(kPopupConnecting)->execute();
    EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
    EXPECT_TRUE(popup(kPopupRetry)->isOpen());
}

// Two ways out of the connecting popup share one message popup, told apart by its message(): first
// the gate closes before the guest has joined, then the session is lost after it has.
TEST_F(PopupTest, AClosedGateOrALostSessionEndsInAMessage) {
    showPopup(popup(kPopupConnecting), 0);
    state.gate = false;
    popup(kPopupConnecting)->execute();
    EXPECT_TRUE(popup(kPopupMessage)->isOpen());
    EXPECT_EQ(popup(kPopupMessage)->message(), kMessageGateClosed);

    // Closed by hand so that the second half starts without a message; otherwise its isOpen()
    // check could pass on the popup left from the first half.
    popup(kPopupMessage)->close();
    state.gate = true;
    showPopup(popup(kPopupConnecting), 0);
    state.joined = true;
    // Armed for a single poll, so the loss has to be acted on in the very execute() that reads it.
    state.next = 2;
    popup(kPopupConnecting)->execute();
    EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
    EXPECT_TRUE(popup(kPopupMessage)->isOpen());
    EXPECT_EQ(popup(kPopupMessage)->message(), kMessageSessionLost);
    // Its OK closes the session.
    popup(kPopupMessage)->onScreenCommand(kCommandAccept);
    EXPECT_EQ(state.journal.back(), "close");
}

// A host that refuses the request (the driver's name is listed there
// already, or the session is full) closes the guest's session: the guest is
// told so, not that the host takes no more stations, and can try again.
TEST_F(PopupTest, ARefusedGuestIsToldWhyAndCanJoinAgain) {
    showPopup(popup(kPopupConnecting), 0);
    state.gate = false;
    // A closed gate alone gives kMessageGateClosed, as in the test above. With both flags set the
    // refusal has to win.
    state.refused = true;
    popup(kPopupConnecting)->execute();
    EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
    ASSERT_TRUE(popup(kPopupMessage)->isOpen());
    EXPECT_EQ(popup(kPopupMessage)->message(), kMessageJoinRefused);
    popup(kPopupMessage)->onScreenCommand(kCommandAccept);
    EXPECT_FALSE(popup(kPopupMessage)->isOpen());

    state.gate = true;
    state.refused = false;
    showPopup(popup(kPopupConnecting), 0);
    EXPECT_TRUE(popup(kPopupConnecting)->isOpen());
    // The request goes out from execute(), not from showing the popup, so the last journal entry
    // is "join" again rather than the second "open".
    popup(kPopupConnecting)->execute();
    EXPECT_EQ(state.journal.back(), "join Ivan");
}

// The first execute() makes the group and lists the host as station 0, already joined. The start
// command then sends the record, starts the game and closes the popup.
TEST_F(PopupTest, TheHostListsItselfAndSendsTheSetupRecord) {
    showPopup(popup(kPopupHosting), 0);
    popup(kPopupHosting)->execute();
    ASSERT_TRUE(state.hosting);
    ASSERT_EQ(stationCount(), 1);
    EXPECT_STREQ(stationName(0), "Ivan");
    EXPECT_TRUE(stationJoined(0));
    addStationName("Guest");
    popup(kPopupHosting)->onScreenCommand(157);
    EXPECT_EQ(state.journal.back(), "send 950");
    // Name n starts at byte 10 + 20 * n, so "Ivan" is at 10 and "Guest" at 30. All other bytes
    // after the head must be zero; leftovers behind a short name would fail the comparison.
    std::vector<uint8_t> expected(kSessionSetupSize, 0);
    const uint8_t head[] = {2, 50, 60, 70, 2, 2};
    std::memcpy(expected.data(), head, sizeof head);
    std::memcpy(expected.data() + 10, "Ivan", 4);
    std::memcpy(expected.data() + 30, "Guest", 5);
    EXPECT_EQ(state.sent, expected);
    // 11 is 1 + 10: the host's game starts with frontEnd 1, the same value a guest's start gets
    // below.
    EXPECT_EQ(state.started, 11);
    EXPECT_FALSE(popup(kPopupHosting)->isOpen());
}

TEST_F(PopupTest, AGroupThatCannotBeMadeEndsInMessage11) {
    state.groupWorks = false;
    showPopup(popup(kPopupHosting), 0);
    popup(kPopupHosting)->execute();
    EXPECT_FALSE(popup(kPopupHosting)->isOpen());
    EXPECT_EQ(popup(kPopupMessage)->message(), kMessageNoGroup);
}

// The hostile records are tried one after another on the same open popup, and the good one comes
// last: a refusal must neither end the wait nor spoil the next message.
TEST_F(PopupTest, AGuestTakesOnlyAWholeSetupFromTheHost) {
    SessionSetup setup;
    setup.worldKind = 1;
    setup.traffic = 30;
    setup.stations = 2;
    setup.names = {"Host", "Ivan"};
    const auto good = encodeSessionSetup(setup);
    auto nineNames = good;
    // Byte 5 holds the number of names. The data behind it stays that of two names, so a reader
    // that believed the count would run on past them.
    nineNames[5] = 9;
    auto endless = good;
    // Fills the whole first name field, its closing zero included, so a reader that looks for the
    // end of the string would go on into the next field.
    std::memset(endless.data() + 10, 'z', kSetupNameField);
    // Apart from the field it spoils, a case is the good record from station 1. The short one
    // keeps 20 bytes, which ends inside the first name.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int sender;
    } hostile[] = {
        {"another station", {good.begin(), good.end()}, 3},
        {"nine names", {nineNames.begin(), nineNames.end()}, 1},
        {"a name without its end", {endless.begin(), endless.end()}, 1},
        {"cut short", {good.begin(), good.begin() + 20}, 1},
    };
    showPopup(popup(kPopupConnecting), 0);
    state.joined = true;
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.what);
        // The previous poll set next back to 0, so it is armed again for each case; without this
        // the later cases would pass without delivering anything.
        state.next = 1;
        state.nextData = c.data;
        state.nextSender = c.sender;
        popup(kPopupConnecting)->execute();
        EXPECT_TRUE(popup(kPopupConnecting)->isOpen());
        EXPECT_EQ(state.started, 0);
        // A refused record must leave nothing behind, not even the names that could be read before
        // the fault was found.
        EXPECT_EQ(stationCount(), 0);
    }
    EXPECT_NE(log().find("warning : "), std::string::npos);

    state.next = 1;
    state.nextData.assign(good.begin(), good.end());
    state.nextSender = 1;
    popup(kPopupConnecting)->execute();
    EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
    EXPECT_EQ(state.started, 11);
    EXPECT_EQ(state.taken.traffic, 30);
    ASSERT_EQ(stationCount(), 2);
    EXPECT_STREQ(stationName(1), "Ivan");
}

TEST_F(PopupTest, OkOnAnUnusableSizeFallsBackTo640AndReopensTheGraphicsPage) {
    // OK turns 0x132 into 0x112: the middle hex digit changes from 3 to 1 and the other two stay.
    displayChoice().videoCode = 0x132;
    showPopup(popup(kPopupMessage), 2);
    popup(kPopupMessage)->onScreenCommand(kCommandAccept);
    EXPECT_EQ(displayChoice().videoCode, 0x112);
    EXPECT_FALSE(popup(kPopupMessage)->isOpen());
}

TEST_F(PopupTest, RetryAsksForTheAddressAgainOverTcpIp) {
    showPopup(popup(kPopupRetry), 0);
    popup(kPopupRetry)->onScreenCommand(156);
    // The failed session is closed before the address is asked for again, so that the next attempt
    // can open a new one.
    EXPECT_EQ(state.journal.back(), "close");
    EXPECT_TRUE(popup(kPopupAddress)->isOpen());
    popup(kPopupAddress)->setAddress("10.0.0.2");
    popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    EXPECT_TRUE(popup(kPopupConnecting)->isOpen());
}

// An address the network cannot read keeps the guest on the address popup,
// told why, instead of dropping it at the main menu.
TEST_F(PopupTest, AnUnreadableAddressKeepsTheAddressPopupOpenAndSaysWhy) {
    // The texts fail in different ways: a port that is no number, a missing port, nothing at all,
    // blanks alone, port 0, a port above 65535 and a blank inside the name.
    for (const char* typed :
         {"127.0.0.1:abc", "hostname:", "", "  ", "10.0.0.2:0", "10.0.0.2:70000", "a b"}) {
        SCOPED_TRACE(typed);
        state.journal.clear();
        showPopup(popup(kPopupAddress), 0);
        popup(kPopupAddress)->setAddress(typed);
        popup(kPopupAddress)->onScreenCommand(kCommandAccept);
        EXPECT_TRUE(popup(kPopupAddress)->isOpen());
        EXPECT_TRUE(popup(kPopupAddress)->addressUnreadable());
        EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
        // The address is judged before openSession is called, so a bad one leaves no network step
        // behind, not even a "close".
        EXPECT_TRUE(state.journal.empty());
        // Closed so that the next text meets a newly shown popup and not the state the last one
        // left.
        popup(kPopupAddress)->close();
    }
}

TEST_F(PopupTest, AMendedAddressGoesOnToConnecting) {
    showPopup(popup(kPopupAddress), 0);
    popup(kPopupAddress)->setAddress("127.0.0.1:abc");
    popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    ASSERT_TRUE(popup(kPopupAddress)->addressUnreadable());
    // Backspace three times, then the port typed.
    for (int i = 0; i < 3; ++i)
        popup(kPopupAddress)->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkBack));
    // Letters and digits arrive as WM_CHAR, while Backspace above is handled as WM_KEYDOWN; a key
    // sent as the wrong message would not edit the field.
    for (char c : std::string("21510")) popup(kPopupAddress)->filterEvent(screens::key(platform::kWmChar, c));
    EXPECT_STREQ(popup(kPopupAddress)->address(), "127.0.0.1:21510");
    popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    EXPECT_FALSE(popup(kPopupAddress)->isOpen());
    EXPECT_TRUE(popup(kPopupConnecting)->isOpen());
    EXPECT_EQ(state.journal.front(), "open 127.0.0.1:21510");
}

// The popup comes back with the address of last time: the field has the
// keys even though OK had them, the first typed character replaces the old
// text, and Backspace edits it.
TEST_F(PopupTest, TheAddressKeptFromLastTimeIsEditedLikeAnyField) {
    // Typed through filterEvent and not set with setAddress, so the field goes through the same
    // states as under a player's hands.
    showPopup(popup(kPopupAddress), 0);
    for (char c : std::string("10.0.0.9"))
        popup(kPopupAddress)->filterEvent(screens::key(platform::kWmChar, c));
    popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    popup(kPopupConnecting)->onScreenCommand(155);  // cancel
    // An arrow key takes the keys to OK, as a click on it does.
    showPopup(popup(kPopupAddress), 0);
    popup(kPopupAddress)->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkDown));
    // Closed while OK has the keys. The next showing must give them back to the field, or the
    // Backspace below would not reach the text.
    popup(kPopupAddress)->close();

    showPopup(popup(kPopupAddress), 0);
    popup(kPopupAddress)->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkBack));
    EXPECT_STREQ(popup(kPopupAddress)->address(), "10.0.0.");
    // Shown again without typing a whole address: the kept "10.0.0." counts as old text once more,
    // so a single 'h' replaces it instead of being appended.
    showPopup(popup(kPopupAddress), 0);
    popup(kPopupAddress)->filterEvent(screens::key(platform::kWmChar, 'h'));
    EXPECT_STREQ(popup(kPopupAddress)->address(), "h");
}

TEST_F(PopupTest, EscInTheAddressPopupGoesBackToTheMainMenu) {
    // With an address that does not read, OK keeps the popup open: Esc is
    // the way back, and nothing is opened on the network.
    showPopup(popup(kPopupAddress), 0);
    popup(kPopupAddress)->setAddress("");
    popup(kPopupAddress)->onScreenCommand(kCommandAccept);
    ASSERT_TRUE(popup(kPopupAddress)->isOpen());
    // The menu is closed first, so that finding it open afterwards can only be the work of Esc.
    menu->close();
    popup(kPopupAddress)->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkEscape));
    EXPECT_FALSE(popup(kPopupAddress)->isOpen());
    EXPECT_TRUE(menu->isOpen());
    EXPECT_FALSE(popup(kPopupConnecting)->isOpen());
    // rfind with position 0 matches at the start alone, so this rules out both "open host" and
    // "open" with an address.
    for (const std::string& step : state.journal) EXPECT_EQ(step.rfind("open", 0), std::string::npos) << step;
}

}  // namespace
