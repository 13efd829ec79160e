// Stations and the simulation's network messages, with the gate played by a
// recording link: the list and the server, the assignment of new players,
// the per-cycle updates, and the messages of faulty peers dropped.
#include "ai/rules/multiplayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/rules/ai_rules.h"
#include "ai/rules/player_removal.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_chunks.h"
#include "ai/world/player_list.h"
#include "ai/world/position_id.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/sample_world_fixture.h"
#include "ai/world/world_registries.h"

namespace {

struct GateLink : testkit::RecordingGameLink {
    std::vector<int32_t> stations;
    int32_t local = 20;
    std::vector<std::pair<int, std::vector<uint8_t>>> sent;
    std::vector<std::pair<int, std::vector<uint8_t>>> packet;

    std::vector<int32_t> gateStationIds() override { return stations; }
    int32_t gateLocalStationId() override { return local; }
    void gateSendAll(int number, const std::vector<uint8_t>& body) override {
        sent.emplace_back(number, body);
    }
    void addToFramePacket(int number, const std::vector<uint8_t>& body) override {
        packet.emplace_back(number, body);
    }
};

class MultiplayerTest : public SampleWorldTest<GateLink> {
protected:
    // Held messages outlive a test unless its game ends.
    ~MultiplayerTest() override { forgetHeldMessages(); }
    // A network game of the stations 10, 20 (this one) and 30.
    void startNetwork(bool server) {
        link.stations = {30, 10, 20};
        aiStartState().networkGame = true;
        aiStartState().mayLoadSavedState = server;
        initMultiplayerAI();
    }
    AI_Player& player(const char* name, int32_t kind) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        PositionId place;
        place.road = RoadId(0);
        place.offset = 0.5;
        p.setPosition(place);
        return p;
    }
    int deliver(int number, const std::vector<uint8_t>& body, int sender) {
        return onAiNetMessage(number, body.data(), static_cast<int>(body.size()), sender);
    }
    // The 991 body of a player another station made: sent, then forgotten
    // here, as if it had never arrived.
    // Like every player a station makes, it drives a truck of a known model.
    std::vector<uint8_t> newPlayerBody(const char* name, int32_t station,
                                       const std::function<void(AI_Player&)>& change = {}) {
        AI_Player& p = player(name, kKindAI);
        p.stationId = station;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        if (change) change(p);
        std::vector<uint8_t> body;
        appendWord(body, kNetworkFormat);
        writePlayerChunks(p, body);
        erasePlayer(p.selfId);
        return body;
    }
    // The refusals reported to the game, one a line: "sender number text".
    std::string refusals() const {
        std::string out;
        for (const auto& r : link.refusals)
            out += std::to_string(r.sender) + " " + std::to_string(r.number) + " " + r.text + "\n";
        return out;
    }
    PlayerId find(const char* name) {
        return findPlayerIf(firstPlayer(), noPlayer(),
                            [name](const AI_Player& p) { return p.name() == name; });
    }
};

TEST_F(MultiplayerTest, SingleGameHasOneStationAndSendsNothing) {
    AI_Player& p = player("solo", kKindAI);
    sendNewPlayer(p.selfId);
    simulationState().worldPopulated = true;
    syncMultiplayerAI();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(link.packet.empty());
    EXPECT_EQ(getStationIndex(), 0);
    EXPECT_EQ(getStationCount(), 1);
    EXPECT_EQ(onAiNetMessage(990, nullptr, 0, 1), 0);
    EXPECT_EQ(onAiNetMessage(1000, nullptr, 0, 1), 0);
    EXPECT_EQ(onAiNetMessage(997, nullptr, 0, 1), 1);  // taken, ignored
    EXPECT_EQ(playerList().size(), 1u);
}

TEST_F(MultiplayerTest, StationsAreSortedAndTheServerSaysSo) {
    startNetwork(true);
    const StationList& list = stationList();
    ASSERT_EQ(list.stations.size(), 3u);
    EXPECT_EQ(list.stations[0].id, 10);
    EXPECT_EQ(list.stations[1].id, 20);
    EXPECT_EQ(list.stations[2].id, 30);
    EXPECT_TRUE(list.stations[1].local);
    EXPECT_TRUE(list.stations[1].server);
    EXPECT_EQ(getStationIndex(), 1);
    EXPECT_EQ(getStationCount(), 3);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].first, kMessageServer);
    EXPECT_EQ(link.sent[0].second, (std::vector<uint8_t>{20, 0, 0, 0}));

    // A second server is refused; so is one that names another station.
    EXPECT_EQ(deliver(kMessageServer, {10, 0, 0, 0}, 10), 1);
    EXPECT_FALSE(stationList().stations[0].server);
}

TEST_F(MultiplayerTest, ANewGameForgetsTheLastNetworkGamesStations) {
    startNetwork(true);
    player("rival", kKindAI);
    CycleHooks hooks;
    hooks.resetSimulation = resetRuleState;
    installCycleHooks(hooks);
    // The game clears the tasks when it leaves a game and before the next.
    clearTasks();
    installCycleHooks(CycleHooks());
    EXPECT_TRUE(stationList().stations.empty());
    EXPECT_EQ(stationList().localIndex, -1);
    EXPECT_EQ(stationList().serverIndex, -1);
    EXPECT_TRUE(playerList().empty());
    // A server message of the old game's station finds no station now.
    link.sent.clear();
    EXPECT_EQ(deliver(kMessageServer, {30, 0, 0, 0}, 30), 1);
    EXPECT_EQ(stationList().serverIndex, -1);
}

TEST_F(MultiplayerTest, ServerIsTakenOnlyFromTheStationItNames) {
    startNetwork(false);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(deliver(kMessageServer, {30, 0, 0, 0}, 10), 1);
    EXPECT_EQ(stationList().serverIndex, -1);
    EXPECT_EQ(deliver(kMessageServer, {40, 0, 0, 0}, 40), 1);  // no such station
    EXPECT_EQ(stationList().serverIndex, -1);
    EXPECT_EQ(deliver(kMessageServer, {30, 0}, 30), 1);  // cut short
    EXPECT_EQ(stationList().serverIndex, -1);
    EXPECT_EQ(deliver(kMessageServer, {30, 0, 0, 0}, 30), 1);
    EXPECT_EQ(stationList().serverIndex, 2);
    EXPECT_TRUE(stationList().stations[2].server);
    EXPECT_EQ(deliver(kMessageServer, {10, 0, 0, 0}, 10), 1);  // a second one
    EXPECT_FALSE(stationList().stations[0].server);
}

TEST_F(MultiplayerTest, NewPlayersGoToTheStationWithFewest) {
    startNetwork(false);
    AI_Player& live = player("human", kKindLive);
    sendNewPlayer(live.selfId);
    EXPECT_EQ(live.stationId, 20);
    EXPECT_FALSE(live.flags & kPlayerRemoteDriver);

    // 10, 20, 30, 10 in turn: then the stations hold 2, 1, 1.
    const int32_t expected[] = {10, 20, 30, 10, 20};
    for (int i = 0; i < 5; ++i) {
        AI_Player& p = player(("ai" + std::to_string(i)).c_str(), kKindAI);
        sendNewPlayer(p.selfId);
        EXPECT_EQ(p.stationId, expected[i]) << i;
        EXPECT_EQ((p.flags & kPlayerRemoteDriver) != 0, expected[i] != 20) << i;
    }
    ASSERT_EQ(link.sent.size(), 6u);
    const std::vector<uint8_t>& last = link.sent.back().second;
    EXPECT_EQ(link.sent.back().first, kMessageNewPlayer);
    EXPECT_EQ(loadWord(last.data()), kNetworkFormat);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data() + 4)), "ai4");

    // The cycle's updates: the players simulated here only.
    simulationState().worldPopulated = true;
    syncMultiplayerAI();
    ASSERT_EQ(link.packet.size(), 3u);  // "human", "ai1" and "ai4"
    EXPECT_EQ(link.packet[0].first, kMessagePlayerUpdate);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.packet[1].second.data())), "ai1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.packet[2].second.data())), "ai4");
}

TEST_F(MultiplayerTest, NewPlayerOfAnotherStationArrives) {
    startNetwork(false);
    const std::vector<uint8_t> body = newPlayerBody("visitor", 30);
    std::vector<uint8_t> older = body;
    older[0] ^= 1;
    EXPECT_EQ(deliver(kMessageNewPlayer, older, 30), 1);
    EXPECT_EQ(find("visitor"), noPlayer());
    EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody("lost", 99), 30), 1);  // no such station
    EXPECT_EQ(find("lost"), noPlayer());
    std::vector<uint8_t> cut(body.begin(), body.begin() + static_cast<long>(body.size() / 2));
    EXPECT_EQ(deliver(kMessageNewPlayer, cut, 30), 1);
    EXPECT_EQ(find("visitor"), noPlayer());

    EXPECT_EQ(deliver(kMessageNewPlayer, body, 30), 1);
    const PlayerId visitor = find("visitor");
    ASSERT_NE(visitor, noPlayer());
    EXPECT_TRUE(playerRecord(visitor).flags & kPlayerRemoteDriver);
    EXPECT_EQ(playerRecord(visitor).stationId, 30);
    const size_t players = playerList().size();
    EXPECT_EQ(deliver(kMessageNewPlayer, body, 30), 1);  // the name is taken
    EXPECT_EQ(playerList().size(), players);

    // A player made on one station for another: a copy on every other
    // station, simulated on the station it was given to.
    EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody("lodger", 30), 10), 1);
    ASSERT_NE(find("lodger"), noPlayer());
    EXPECT_TRUE(playerRecord(find("lodger")).flags & kPlayerRemoteDriver);
    EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody("given", 20), 10), 1);
    ASSERT_NE(find("given"), noPlayer());
    EXPECT_FALSE(playerRecord(find("given")).flags & kPlayerRemoteDriver);

    aiStartState().started = false;
    const std::vector<uint8_t> early = newPlayerBody("early", 30);
    EXPECT_EQ(deliver(kMessageNewPlayer, early, 30), 1);
    EXPECT_EQ(find("early"), noPlayer());
}

// A station still loading its world when the others already announce their
// players keeps their messages and applies them, in order, once its game
// has started; a game that ends forgets what it still holds.
TEST_F(MultiplayerTest, MessagesBeforeTheStartAreAppliedOnceStarted) {
    startNetwork(false);
    std::vector<uint8_t> first = newPlayerBody("early", 30);
    // The same player's full update, made on its station after the 991.
    std::vector<uint8_t> update;
    {
        AI_Player& p = player("early", kKindAI);
        p.stationId = 30;
        p.smoothedSpeed = 21.0;
        p.syncPending = 1;
        writePlayerSyncShort(p, update);
        erasePlayer(p.selfId);
    }
    aiStartState().started = false;
    EXPECT_EQ(deliver(kMessageNewPlayer, first, 30), 1);
    EXPECT_EQ(deliver(kMessagePlayerUpdate, update, 30), 1);
    EXPECT_EQ(deliver(997, first, 30), 1);
    EXPECT_EQ(find("early"), noPlayer());
    EXPECT_EQ(heldMessageCount(), 3u);

    aiStartState().started = true;
    takeHeldMessages();
    EXPECT_EQ(heldMessageCount(), 0u);
    const PlayerId early = find("early");
    ASSERT_NE(early, noPlayer());
    EXPECT_EQ(playerRecord(early).stationId, 30);
    EXPECT_TRUE(playerRecord(early).flags & kPlayerRemoteDriver);
    EXPECT_FLOAT_EQ(static_cast<float>(playerRecord(early).smoothedSpeed), 21.0f);

    // What a game that ended still held never reaches the next one.
    aiStartState().started = false;
    EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody("stale", 30), 30), 1);
    forgetHeldMessages();
    aiStartState().started = true;
    takeHeldMessages();
    EXPECT_EQ(find("stale"), noPlayer());
}

// Players a peer sends that this station would have to drive but could not:
// refused, so that the simulation never meets them.
TEST_F(MultiplayerTest, APeersPlayerThatCouldNotMoveHereIsRefused) {
    startNetwork(false);
    auto unplaced = [](const char* name, int32_t station) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindGhost;
        p.stationId = station;
        std::vector<uint8_t> body;
        appendWord(body, kNetworkFormat);
        writePlayerChunks(p, body);
        erasePlayer(p.selfId);
        return body;
    };
    // Given to this station without a place: it would be driven nowhere.
    EXPECT_EQ(deliver(kMessageNewPlayer, unplaced("nowhere", 20), 10), 1);
    EXPECT_EQ(find("nowhere"), noPlayer());
    // Nor can another station's copy be shown anywhere.
    EXPECT_EQ(deliver(kMessageNewPlayer, unplaced("elsewhere", 30), 30), 1);
    EXPECT_EQ(find("elsewhere"), noPlayer());

    // An update never hands a player to this station: its station is the
    // one that made the copy.
    ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("visitor", 30), 30), 1);
    AI_Player& copy = playerRecord(find("visitor"));
    copy.stationId = 20;
    copy.syncPending = 1;
    std::vector<uint8_t> handover;
    writePlayerSyncShort(copy, handover);
    copy.stationId = 30;
    EXPECT_EQ(deliver(kMessagePlayerUpdate, handover, 30), 1);
    EXPECT_EQ(copy.stationId, 30);
    EXPECT_TRUE(copy.flags & kPlayerRemoteDriver);
}

// Every cycle checks each player's vehicle and loads, and what the players
// this station drives do, and ends the game when one fails: a peer's player
// that would fail is refused, on whichever station it is to be driven.
TEST_F(MultiplayerTest, APeersPlayerTheCycleCheckWouldEndTheGameForIsRefused) {
    startNetwork(false);
    ASSERT_FALSE(worldTables().vehicleModels.empty());
    const struct {
        const char* name;
        int32_t station;
        std::function<void(AI_Player&)> change;
    } refused[] = {
        {"no truck", 30, [](AI_Player& p) { p.truck.reset(); }},
        {"no model", 30, [](AI_Player& p) { p.truck->model = VehicleId(); }},
        {"overload", 30,
         [](AI_Player& p) {
             p.truck->cargo.emplace_back();
             p.truck->cargo.back().quantity = 2.0 * kMostCargoQuantity;
         }},
        {"negative load", 20,
         [](AI_Player& p) {
             p.truck->cargo.emplace_back();
             p.truck->cargo.back().quantity = -1.0;
         }},
        {"dealer on the road", 20, [](AI_Player& p) { p.kind = kKindDealer; }},
        {"seller", 20, [](AI_Player& p) { p.state = kStateForSale; }},
        {"way points without a route", 20,
         [](AI_Player& p) {
             p.trajectory.push_back({PositionId(NodeId(1)), 1});
         }},
        {"route short of its way point", 20,
         [](AI_Player& p) {
             p.route = {Hop(NodeId(0), RoadId())};
             p.trajectory.push_back({PositionId(NodeId(1)), 1});
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody(c.name, c.station, c.change), 10), 1);
        EXPECT_EQ(find(c.name), noPlayer());
    }
    // Another station's dealer waits in that station's parking: the copy
    // is not checked for it here.
    ASSERT_EQ(deliver(kMessageNewPlayer,
                      newPlayerBody("far dealer", 30, [](AI_Player& p) { p.kind = kKindDealer; }), 30),
              1);
    ASSERT_NE(find("far dealer"), noPlayer());
    ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("sound", 20), 10), 1);
    ASSERT_NE(find("sound"), noPlayer());
    checkPlayerConsistency();
}

TEST_F(MultiplayerTest, UpdatesComeOnlyFromThePlayersStation) {
    startNetwork(false);
    ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("visitor", 30), 30), 1);
    AI_Player& copy = playerRecord(find("visitor"));
    AI_Player& mine = player("mine", kKindAI);
    mine.stationId = 20;

    // The sending station's record, in full and then in short.
    auto update = [](AI_Player& p, double speed) {
        const double kept = p.smoothedSpeed;
        p.smoothedSpeed = speed;
        std::vector<uint8_t> body;
        writePlayerSyncShort(p, body);
        p.smoothedSpeed = kept;
        return body;
    };
    copy.syncPending = 1;
    const std::vector<uint8_t> full = update(copy, 33.0);
    const std::vector<uint8_t> brief = update(copy, 44.0);
    EXPECT_EQ(loadWord(brief.data() + 8), chunkTag("PLYX"));

    copy.smoothedSpeed = 1.0;
    EXPECT_EQ(deliver(kMessagePlayerUpdate, full, 10), 1);  // not its station
    EXPECT_EQ(copy.smoothedSpeed, 1.0);
    EXPECT_EQ(deliver(kMessagePlayerUpdate, full, 30), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(copy.smoothedSpeed), 33.0f);
    EXPECT_EQ(deliver(kMessagePlayerUpdate, brief, 30), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(copy.smoothedSpeed), 44.0f);
    EXPECT_TRUE(copy.flags & kPlayerRemoteDriver);

    // Its station's full update that puts the copy nowhere: every cycle
    // reads each player's place, so it is refused.
    copy.syncPending = 1;
    const PositionId kept = copy.position;
    copy.position = PositionId();
    const std::vector<uint8_t> nowhere = update(copy, 45.0);
    copy.position = kept;
    ASSERT_NE(loadWord(nowhere.data() + 8), chunkTag("PLYX"));  // the full form
    EXPECT_EQ(deliver(kMessagePlayerUpdate, nowhere, 30), 1);
    EXPECT_TRUE(copy.position.samePlace(kept));
    EXPECT_FLOAT_EQ(static_cast<float>(copy.smoothedSpeed), 44.0f);
    checkPosition(copy.position);  // as the cycle does

    // A player simulated here is never changed from outside, even by a
    // sender that claims it.
    mine.syncPending = 1;
    const std::vector<uint8_t> forged = update(mine, 55.0);
    mine.smoothedSpeed = 2.0;
    EXPECT_EQ(deliver(kMessagePlayerUpdate, forged, 20), 1);
    EXPECT_EQ(mine.smoothedSpeed, 2.0);
    // An unknown name is dropped.
    std::vector<uint8_t> stranger = full;
    stranger[0] = 'W';
    EXPECT_EQ(deliver(kMessagePlayerUpdate, stranger, 30), 1);
}

// A copy this station removed by its own rules (a ghost far from its own
// driver) goes on being driven by its station, whose updates are expected;
// a player this station drives and removed is not a copy.
TEST_F(MultiplayerTest, UpdatesOfACopyRemovedHereAreNoStrangers) {
    startNetwork(false);
    ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("passer", 30), 30), 1);
    AI_Player& copy = playerRecord(find("passer"));
    copy.syncPending = 1;
    std::vector<uint8_t> update;
    writePlayerSyncShort(copy, update);
    killPlayer(copy.selfId);
    ASSERT_EQ(find("passer"), noPlayer());
    EXPECT_EQ(deliver(kMessagePlayerUpdate, update, 30), 1);
    EXPECT_EQ(find("passer"), noPlayer());
    EXPECT_EQ(refusals().find("Can not find player"), std::string::npos) << refusals();

    AI_Player& mine = player("homebody", kKindAI);
    mine.stationId = 20;
    mine.syncPending = 1;
    std::vector<uint8_t> own;
    writePlayerSyncShort(mine, own);
    killPlayer(mine.selfId);
    EXPECT_EQ(deliver(kMessagePlayerUpdate, own, 30), 1);
    EXPECT_NE(refusals().find("30 992 Can not find player with the name homebody"), std::string::npos)
        << refusals();
}

// The flags a 992 body carries (its full or short form); 0 when it has
// neither.
uint32_t updateFlags(const std::vector<uint8_t>& body, std::string& name) {
    std::string error;
    SavedReader in(body.data(), body.size(), error);
    PlayerImage image;
    if (!parsePlayerBody(in, image)) return 0;
    name = image.name;
    return image.move ? image.move->flags : image.shortForm ? image.shortForm->flags : 0;
}

// A player its station removes goes from the other stations too: its last
// update is marked for the delayed removal, which each station's cycle
// carries out on its copy. A copy removed here tells nobody.
TEST_F(MultiplayerTest, APlayerItsStationRemovesLeavesEveryStation) {
    startNetwork(false);
    simulationState().worldPopulated = true;
    AI_Player& mine = player("leaver", kKindAI);
    mine.stationId = 20;
    killPlayer(mine.selfId);
    ASSERT_EQ(link.packet.size(), 1u);
    EXPECT_EQ(link.packet[0].first, kMessagePlayerUpdate);
    std::string name;
    const uint32_t flags = updateFlags(link.packet[0].second, name);
    EXPECT_EQ(name, "leaver");
    EXPECT_NE(flags & kPlayerToBeRemoved, 0u);
    EXPECT_EQ(flags & kPlayerRemoving, 0u);

    ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("passer", 30), 30), 1);
    killPlayer(find("passer"));
    EXPECT_EQ(link.packet.size(), 1u);

    // The other side: station 30 removes its player "visitor". However its
    // update marks it (a removal under way there, or delayed), the copy
    // here goes in this station's next removal step, and the station's
    // later updates of it are expected.
    for (const uint32_t marks : {kPlayerToBeRemoved, kPlayerToBeRemoved | kPlayerRemoving, kPlayerRemoving}) {
        SCOPED_TRACE(marks);
        ASSERT_EQ(deliver(kMessageNewPlayer, newPlayerBody("visitor", 30), 30), 1);
        AI_Player& copy = playerRecord(find("visitor"));
        copy.flags |= marks;
        copy.syncPending = 1;
        std::vector<uint8_t> last;
        writePlayerSyncShort(copy, last);
        copy.flags &= ~marks;
        EXPECT_EQ(deliver(kMessagePlayerUpdate, last, 30), 1);
        ASSERT_NE(find("visitor"), noPlayer());
        EXPECT_EQ(playerRecord(find("visitor")).flags & kPlayerRemoving, 0u);
        killDelayedPlayers();
        EXPECT_EQ(find("visitor"), noPlayer());
        EXPECT_EQ(deliver(kMessagePlayerUpdate, last, 30), 1);
    }
    EXPECT_EQ(refusals().find("Can not find player"), std::string::npos) << refusals();
    EXPECT_EQ(link.packet.size(), 1u);
}

// What one station may hand over: its driver and its dealers stay its
// own, one driver each, a player given here never names an engine object,
// and a peer's players (those given here the fewer) are bounded. A player
// of the peer's that goes makes room for another.
TEST_F(MultiplayerTest, AStationHandsOverOnlyWhatItMayAndSoMany) {
    startNetwork(false);
    const struct {
        const char* name;
        int32_t station;
        int sender;
        std::function<void(AI_Player&)> change;
        bool taken;
    } cases[] = {
        {"driver", 10, 10, [](AI_Player& p) { p.kind = kKindLive; }, true},
        {"second driver", 10, 10, [](AI_Player& p) { p.kind = kKindLive; }, false},
        {"driver given away", 20, 30, [](AI_Player& p) { p.kind = kKindLive; }, false},
        {"dealer given away", 20, 30, [](AI_Player& p) { p.kind = kKindDealer; }, false},
        {"ghost given here", 20, 30, [](AI_Player& p) { p.kind = kKindGhost; }, true},
        {"given with a truck", 20, 30, [](AI_Player& p) { p.setQvId(100007); }, false},
        {"copy with a truck", 30, 30, [](AI_Player& p) { p.setQvId(100007); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody(c.name, c.station, c.change), c.sender), 1);
        EXPECT_EQ(find(c.name) != noPlayer(), c.taken);
    }

    // Station 10 gives this one a player after another: a few dozen are
    // taken, the rest refused, each refusal reported to the game.
    link.refusals.clear();
    int taken = 0;
    for (int n = 0; n < 100; ++n) {
        const std::string name = "gift" + std::to_string(n);
        deliver(kMessageNewPlayer, newPlayerBody(name.c_str(), 20), 10);
        if (find(name.c_str()) != noPlayer()) ++taken;
    }
    EXPECT_EQ(taken, 32);
    ASSERT_EQ(link.refusals.size(), 68u);
    EXPECT_EQ(link.refusals.back().sender, 10);
    EXPECT_EQ(link.refusals.back().number, kMessageNewPlayer);
    killPlayer(find("gift0"));
    deliver(kMessageNewPlayer, newPlayerBody("one more", 20), 10);
    EXPECT_NE(find("one more"), noPlayer());
    deliver(kMessageNewPlayer, newPlayerBody("and another", 20), 10);
    EXPECT_EQ(find("and another"), noPlayer());

    // Its own players (copies here) go further, but not without end.
    for (int n = 0; n < 300; ++n) {
        const std::string name = "own" + std::to_string(n);
        deliver(kMessageNewPlayer, newPlayerBody(name.c_str(), 10), 10);
    }
    int own = 0;
    playerList().forEach([&](PlayerId, const AI_Player& p) { own += p.name().rfind("own", 0) == 0; });
    EXPECT_EQ(own, 256 - 1 - 32);  // beside its driver and its gifts
    // Another station's allowance is its own.
    EXPECT_EQ(deliver(kMessageNewPlayer, newPlayerBody("from 30", 30), 30), 1);
    EXPECT_NE(find("from 30"), noPlayer());
}

// Messages held until the start are counted as messages too: a flood of
// empty ones is bounded, and what is dropped is reported once per sender
// at the start.
TEST_F(MultiplayerTest, EmptyMessagesBeforeTheStartAreBounded) {
    startNetwork(false);
    aiStartState().started = false;
    for (int n = 0; n < 30000; ++n) EXPECT_EQ(onAiNetMessage(kMessagePlayerUpdate, nullptr, 0, 30), 1);
    EXPECT_EQ(heldMessageCount(), 20000u);
    EXPECT_TRUE(link.refusals.empty());
    aiStartState().started = true;
    takeHeldMessages();
    EXPECT_EQ(heldMessageCount(), 0u);
    ASSERT_FALSE(link.refusals.empty());
    EXPECT_NE(link.refusals.front().text.find("10000 messages beyond the hold"), std::string::npos)
        << refusals();
    EXPECT_EQ(link.refusals.size(), 20001u);  // the game summarises them
}

}  // namespace
