// The player list: creation order, handles that go stale, lookups by name
// and engine id, the live player and the made-up names.
#include "ai/world/player_list.h"

#include <gtest/gtest.h>

#include "ai/world/ai_cycle.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

class PlayerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        installGameLink(&link);
        // This also starts the counter behind the made-up names from zero, which the exact names
        // expected below rely on.
        clearTasks();
    }
    void TearDown() override {
        clearTasks();
        installGameLink(nullptr);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // The walk follows the handles until nextPlayer gives noPlayer().
        for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) out.push_back(p->name());
        return out;
    }
    testkit::RecordingGameLink link;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(PlayerListTest, PlayersInCreationOrderWithStaleHandles) {
    EXPECT_EQ(firstPlayer(), noPlayer());
    const PlayerId a = addPlayer("a").selfId;
    const PlayerId b = addPlayer(nullptr).selfId;
    const PlayerId c = addPlayer("c").selfId;
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "Unnamed", "c"}));
    EXPECT_EQ(b->selfId, b);
    // Erasing returns the player that follows, so a loop can erase and carry on from there.
    EXPECT_EQ(erasePlayer(b), c);
    EXPECT_EQ(findPlayerRecord(b), nullptr);
    // A stale handle leads nowhere, so the successor has to come from erasePlayer or be fetched
    // before the erase.
    EXPECT_EQ(nextPlayer(b), noPlayer());
    // The freed slot serves the next player, under a new generation.
    const PlayerId d = addPlayer("d").selfId;
    EXPECT_EQ(d.slot, b.slot);
    EXPECT_NE(d, b);
    EXPECT_EQ(findPlayerRecord(b), nullptr);
    // d sits in b's old slot but comes last: the order is that of creation, not of the slots.
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(erasePlayer(d), noPlayer());
    EXPECT_EQ(findPlayerIf(firstPlayer(), noPlayer(), [](const AI_Player& p) { return p.name() == "c"; }), c);
    // Here c is the end of the range, and the end is also what a search without a match returns,
    // as the next line shows with noPlayer().
    EXPECT_EQ(findPlayerIf(firstPlayer(), c, [](const AI_Player& p) { return p.name() == "c"; }), c);
    EXPECT_EQ(findPlayerIf(firstPlayer(), noPlayer(), [](const AI_Player&) { return false; }), noPlayer());
    clearPlayers();
    EXPECT_TRUE(playerList().empty());
    EXPECT_EQ(findPlayerRecord(a), nullptr);
}

TEST_F(PlayerListTest, ReferencesByName) {
    addPlayer("one");
    const PlayerId two = addPlayer("two").selfId;
    addPlayer("two");
    PlayerRef ref{noPlayer(), "two"};
    findPlayerByName(ref);
    // Two players bear the name; the one created first is found.
    EXPECT_EQ(ref.player, two);
    // Only the terminating zero: no player, no report.
    PlayerRef empty{two, ""};
    findPlayerByName(empty);
    EXPECT_EQ(empty.player, noPlayer());
    EXPECT_EQ(dir.read("aimsg.log"), "");
    PlayerRef unknown{two, "three"};
    findPlayerByName(unknown);
    // A failed lookup overwrites the handle that was there, so no old player stays behind in the
    // reference.
    EXPECT_EQ(unknown.player, noPlayer());
    EXPECT_NE(dir.read("aimsg.log").find("[256 0]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Player not found: three"), std::string::npos);
}

TEST_F(PlayerListTest, EngineIdsAndTheLivePlayer) {
    AI_Player& a = addPlayer("a");
    AI_Player& b = addPlayer("b");
    a.setQvId(-1);
    // Several players may hold -1 at once; it is exempt from the check for duplicates.
    b.setQvId(-1);
    a.setQvId(7);
    a.setQvId(7);  // its own id again
    EXPECT_EQ(a.qvId, 7);
    EXPECT_EQ(getLivePlayer(), noPlayer());
    a.kind = kKindLive;
    a.flags = kPlayerRemoteDriver;  // another station's driver
    b.kind = kKindLive;
    // a comes first in the list but is passed over for its remote flag. The search also stores its
    // result, which the cached handle then shows.
    EXPECT_EQ(getLivePlayer(), b.selfId);
    EXPECT_EQ(cachedLivePlayer(), b.selfId);
    setLivePlayer(a.selfId);
    // Set directly, a is accepted although getLivePlayer would pass it over.
    EXPECT_EQ(cachedLivePlayer(), a.selfId);
    setLivePlayer(noPlayer());
    EXPECT_EQ(cachedLivePlayer(), noPlayer());
    setLivePlayer(b.selfId);
    clearPlayers();
    // Clearing the list forgets the live player too; otherwise the cache would hold a stale
    // handle.
    EXPECT_EQ(cachedLivePlayer(), noPlayer());
}

TEST_F(PlayerListTest, UniqueNamesCountFromTheReset) {
    EXPECT_EQ(makeUniqueName("X"), "$$$_X_0");
    EXPECT_EQ(makeUniqueName("X"), "$$$_X_1");
    // The 2 is the shared counter and the 5 the number passed in. Both functions draw on the one
    // counter, so the next name gets 3.
    EXPECT_EQ(makeUniqueName2("anode", 5), "$$$_anode_2_5");
    EXPECT_EQ(makeUniqueName(nullptr), "$$$__3");
    clearTasks();
    EXPECT_EQ(makeUniqueName("X"), "$$$_X_0");
}

using PlayerListDeathTest = PlayerListTest;

TEST_F(PlayerListDeathTest, InvalidHandlesEndTheProgram) {
    const PlayerId gone = addPlayer("gone").selfId;
    erasePlayer(gone);
    // The program ends in a child process, so the test can go on to read the log and try the next
    // call.
    EXPECT_EXIT(playerRecord(gone), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("[100 33]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id PlayerId ()"), std::string::npos);
    // Access through the handle itself goes through the same kind of check as playerRecord.
    EXPECT_EXIT((void)gone->money, ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(erasePlayer(noPlayer()), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(setLivePlayer(gone), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 943"), std::string::npos);
    AI_Player& a = addPlayer("a");
    addPlayer("b").setQvId(3);
    // Unlike -1, the id 3 can belong to one player at a time, and b already has it.
    EXPECT_EXIT(a.setQvId(3), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Duplicate qvId"), std::string::npos);
}

}  // namespace
