/*
 * Checks whom the in-game radio lets the player talk to, and how its screen acts on that choice.
 * The RadioScan tests offer candidates by hand or let scanRadio gather them from a link. The
 * RadioScreenTest ones drive a real RadioScreen over a fake link that supplies the contacts and
 * records the talks opened. That link is installed globally, so the fixture sets it before the
 * screen is built and withdraws it after the screen is gone. Contacts are added before activate(),
 * and the scan read afterwards reflects them.
 */
#include "game/in_game/radio_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/tests/control_fakes.h"
#include "game/hud/pager.h"
#include "game/tests/screen_fixture.h"
#include "testkit/message_table_writer.h"

namespace {

using screens::ScreenFixture;

// The second field is the same for all ids made here, so two ids of one slot compare equal and a
// test can name a player by slot alone.
PlayerId player(int slot) {
    return PlayerId{slot, 1};
}

// Road users around a truck at the origin; each player has a kind and a
// flag word, and the talk screens opened are recorded.
class FakeRadioLink : public RadioLink {
public:
    struct User {
        int kind = kKindAI;
        uint32_t flags = 0;
    };
    bool hasTruck = true;
    std::vector<RadioContact> heard;
    std::map<int, User> users;
    std::vector<std::pair<int, int>> talks;  // kind, partner slot
    // Counts the calls of playerKind(), which lets a test prove that the range is checked before
    // the kind is asked for.
    int kindQuestions = 0;

    bool ownPosition(qvVector& out) override {
        out = qvVector(0, 0, 0);
        return hasTruck;
    }
    void contacts(std::vector<RadioContact>& out) override { out = heard; }
    int playerKind(PlayerId p) override {
        ++kindQuestions;
        // find() does not insert, so asking about a slot without a user reports kKindNone and
        // leaves it unknown.
        auto found = users.find(p.slot);
        return found == users.end() ? kKindNone : found->second.kind;
    }
    uint32_t playerFlags(PlayerId p) override { return users[p.slot].flags; }
    void openTalk(int kind, PlayerId partner) override { talks.push_back({kind, partner.slot}); }

    // The contact lies on the x axis and the truck at the origin, so the size of x is the
    // distance, and a negative x is simply behind. A contact pushed into heard alone has no user
    // and counts as gone.
    void add(int slot, int kind, uint32_t flags, float x) {
        users[slot] = {kind, flags};
        heard.push_back({player(slot), qvVector(x, 0, 0)});
    }
};

// The kind decides before the flags: police and mafia with 0xC0 still get slots 0 and 1. Among the
// flags 0x80 goes before 0x40, as an AI with both bits lands in slot 2. Slots 3 and 4 share talk
// 3.
TEST(RadioScan, SlotsFollowKindThenFlagsFromTheTop) {
    struct Case {
        int kind;
        uint32_t flags;
        int slot, talk;
    } cases[] = {
        {kKindPolice, 0xC0, 0, 0}, {kKindMafia, 0xC0, 1, 1}, {kKindAI, 0xC0, 2, 2},
        {kKindLive, 0x80, 2, 2},   {kKindAI, 0x40, 3, 3},    {kKindDumb, 0, 4, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radioSlotOf(c.kind, c.flags), c.slot) << c.kind << " " << c.flags;
        EXPECT_EQ(radioTalkKind(c.slot), c.talk) << c.slot;
    }
    // A slot outside the table talks as anybody else.
    EXPECT_EQ(radioTalkKind(-1), 3);
    EXPECT_EQ(radioTalkKind(5), 3);
}

TEST(RadioScan, TheNearerCandidateKeepsItsSlotAndTheRangeIsInclusive) {
    RadioScan scan;
    EXPECT_FALSE(scan.hasCandidate());
    EXPECT_EQ(scan.message(), kRadioNobodyMessage);

    scan.offer(player(1), kKindPolice, 0, 40.0);
    scan.offer(player(2), kKindPolice, 0, 60.0);  // farther: ignored
    scan.offer(player(3), kKindPolice, 0, 25.0);  // nearer: takes the slot
    EXPECT_EQ(scan.partner[0], player(3));
    EXPECT_EQ(scan.distance[0], 25.0);
    // Accepted offers are counted, not filled slots: 40 and 25 were both taken for slot 0, while
    // 60 was refused.
    EXPECT_EQ(scan.count, 2);

    scan.offer(player(4), kKindAI, 0, 100.0);  // at the edge: heard
    scan.offer(player(5), kKindAI, 0x40, 100.001);
    // Comparisons with NaN are false, so the range test has to ask whether the distance is within
    // the limit; asking whether it is beyond would let NaN through.
    scan.offer(player(6), kKindAI, 0x40, std::numeric_limits<double>::quiet_NaN());
    // Bit 0 is the police slot and bit 4 the last one. Bit 3 stays clear because both offers with
    // flag 0x40 were refused.
    EXPECT_EQ(scan.mask, 0b10001u);
    // The slot filled last is selected, not the nearest: slot 4 at distance 100 wins over slot 0
    // at 25.
    EXPECT_EQ(scan.selected, 4);
    EXPECT_EQ(scan.message(), kRadioFirstSlotMessage + 4);

    // An equally near one replaces the slot's candidate.
    scan.offer(player(7), kKindAI, 0, 100.0);
    EXPECT_EQ(scan.partner[4], player(7));
}

TEST(RadioScan, SearchCyclesOnlyThroughFilledSlots) {
    RadioScan scan;
    scan.offer(player(1), kKindMafia, 0, 10);
    scan.offer(player(2), kKindAI, 0, 10);
    EXPECT_EQ(scan.selected, 4);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // nextFilledSlot() only reports the slot, and the caller stores it. From 4 it wraps past
        // the empty slot 0 to 1, then skips 2 and 3 to reach 4 again.
        scan.selected = scan.nextFilledSlot();
        seen.push_back(scan.selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 1, 4}));
    // A single filled slot stays selected.
    RadioScan one;
    one.offer(player(1), kKindAI, 0x80, 5);
    EXPECT_EQ(one.nextFilledSlot(), 2);
}

TEST(RadioScan, AScanHearsOnlyKnownPlayersInRangeOfTheTruck) {
    FakeRadioLink link;
    link.add(1, kKindPolice, 0, 80);
    link.add(2, kKindPolice, 0, -30);                      // the nearer policeman
    link.add(3, kKindAI, 0x80, 150);                       // out of range: never asked about
    link.heard.push_back({player(9), qvVector(5, 0, 0)});  // gone from the simulation
    RadioScan scan;
    scanRadio(link, scan);
    EXPECT_EQ(scan.mask, 1u);
    EXPECT_EQ(scan.partner[0], player(2));
    // Slots 1, 2 and 9 are within range and get asked about, at 80, 30 and 5. Slot 3 at 150 is
    // dropped on distance alone.
    EXPECT_EQ(link.kindQuestions, 3);

    // Without a truck nobody is heard.
    link.hasTruck = false;
    // The same scan object is used again, so scanRadio() must clear the earlier candidate even
    // when there is no truck position.
    scanRadio(link, scan);
    EXPECT_FALSE(scan.hasCandidate());
}

class RadioScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The layout is computed from these sizes, so the positions expected below depend on them.
        screens::pictures()["m_16\\BackF5cbradio.msk"] = {300, 200};
        screens::pictures()["m_16\\F5search_p.msk"] = {60, 20};
        screens::pictures()["m_16\\F5talk_p.msk"] = {60, 20};
        installRadioLink(&link);
        screen = std::make_unique<RadioScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
    }
    void TearDown() override {
        // The screen goes first, so that it never lives on with no link installed.
        screen.reset();
        installRadioLink(nullptr);
        ScreenFixture::TearDown();
    }
    Control* control(int id) const { return screen->group()->findById(id); }

    FakeRadioLink link;
    std::unique_ptr<RadioScreen> screen;
};

TEST_F(RadioScreenTest, TheRadioPictureIsCentredWithItsTwoButtons) {
    ControlContainer* group = screen->group();
    // The rectangle's edges are inclusive, so 0 to 799 is 800 wide and the picture starts at 250;
    // down, it starts at 200.
    EXPECT_EQ(group->left, (800 - 300) / 2);
    EXPECT_EQ(group->top, (600 - 200) / 2);
    ASSERT_NE(control(kRadioSearch), nullptr);
    // Button positions are relative to the group: 30 lies left of the group's own edge at 250.
    EXPECT_EQ(control(kRadioSearch)->left, 30);
    EXPECT_EQ(control(kRadioSearch)->top, 135);
    EXPECT_EQ(control(kRadioTalk)->left, 137);
    EXPECT_EQ(control(kRadioTalk)->top, 146);
}

TEST_F(RadioScreenTest, SearchAndTalkDoNothingWithoutACandidate) {
    // At 500 the contact is far beyond the limit of 100, so the scan stays empty although somebody
    // is on the air.
    link.add(1, kKindAI, 0, 500);
    screen->activate();
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(screen->scan().message(), kRadioNobodyMessage);
    screen->onScreenCommand(kRadioSearch);
    screen->onScreenCommand(kRadioTalk);
    EXPECT_TRUE(link.talks.empty());
    EXPECT_TRUE(screen->isOpen());
}

TEST_F(RadioScreenTest, TalkOpensTheSelectedSlotsTalkAndClosesTheRadio) {
    link.add(1, kKindPolice, 0, 20);
    link.add(2, kKindAI, 0x40, 30);
    // A live player without flags falls through to slot 4, so slots 0, 3 and 4 are filled.
    link.add(3, kKindLive, 0, 40);
    screen->activate();
    EXPECT_EQ(screen->scan().selected, 4);  // the last slot filled
    screen->onScreenCommand(kRadioSearch);  // wraps to the police
    EXPECT_EQ(screen->scan().selected, 0);
    screen->onScreenCommand(kRadioSearch);
    screen->onScreenCommand(kRadioTalk);
    ASSERT_EQ(link.talks.size(), 1u);
    // The second search moved from slot 0 to slot 3, which opens talk 3 with player 2, the one
    // with flag 0x40.
    EXPECT_EQ(link.talks[0], (std::pair<int, int>{3, 2}));
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(RadioScreenTest, F5OrEscLeavesTheRadio) {
    // Function key codes are consecutive, so F1 plus 4 is F5.
    for (uint32_t k : {platform::kVkF1 + 4, platform::kVkEscape}) {
        screen->activate();
        ASSERT_TRUE(screen->isOpen());
        screen->filterEvent(screens::key(platform::kWmKeyDown, static_cast<int>(k)));
        EXPECT_FALSE(screen->isOpen()) << k;
    }
    // Other keys and key releases leave it open.
    screen->activate();
    screen->filterEvent(screens::key(platform::kWmKeyUp, static_cast<int>(platform::kVkEscape)));
    screen->filterEvent(screens::key(platform::kWmKeyDown, 'A'));
    EXPECT_TRUE(screen->isOpen());
}

TEST_F(RadioScreenTest, TheSelectedSlotsTextIsDrawnInThePagersFont) {
    fakes::FakeFont matrix;
    Pager pager;
    // The screen is never handed this pager and finds the font by itself, so the pager must live
    // until the last drawText().
    pager.setResources({fakes::asFont(matrix), fakes::asFont(matrix)}, nullptr, nullptr, nullptr);
    const std::string table =
        dir.write("mess.txt", testkit::messageTable({{111, "Nobody"}, {113, "Racket"}}));
    std::FILE* f = std::fopen(table.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    loadMessages(f);
    std::fclose(f);

    fakes::RecordingSurface surface;
    screen->activate();
    screen->drawText(surface);
    // The mafia contact fills slot 1, whose text is kRadioFirstSlotMessage + 1 = 113. Only the
    // next activate() picks the contact up, so the first drawing shows message 111.
    link.add(1, kKindMafia, 0, 20);
    screen->activate();
    screen->drawText(surface);
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"text 301 316 w800 c4 'Nobody'", "text 301 316 w800 c4 'Racket'"}));
    loadMessages();
}

}  // namespace
