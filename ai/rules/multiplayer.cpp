// Stations, player assignment and the simulation's network messages.
#include "ai/rules/multiplayer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/population_hooks.h"
#include "ai/rules/races.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/player_chunks.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"

namespace {


StationList list;

// Messages that came before the game had started (a station still loading
// its world while the others play): kept in order and applied once it has.
struct HeldMessage {
    int number = 0;
    std::vector<uint8_t> body;
    int sender = 0;
};
std::deque<HeldMessage> held;
size_t heldBytes = 0;
// Messages beyond the hold, by sender: reported once each at the start
// (before it the game may have no link to report through).
std::map<int, long> droppedBeforeStart;

// Copies of other stations' players removed here by this station's own
// rules (a ghost far from this station's driver): their station drives them
// on and its updates are expected; they are no strangers.
std::set<std::string> removedCopies;
// Enough for the whole population of a world many times over, and for a
// minute of every player's updates while this station loads; beyond either
// a peer is flooding and its messages are dropped. Each message counts
// with its bookkeeping, so empty ones are not free.
constexpr size_t kMostHeldBytes = size_t{8} << 20;
constexpr size_t kMostHeldMessages = 20000;
constexpr size_t kHeldMessageCost = sizeof(HeldMessage);

// The players a peer announced that are still here, and how many of them
// it gave this station to drive: each costs a record here, and each given
// here a truck in this station's range of world objects. Honest stations
// announce their driver, their share of the computer players and their
// ghosts (a few dozen in a large world); beyond these a peer is flooding.
constexpr int kMostPlayersOfAPeer = 256;
constexpr int kMostPlayersGivenHere = 32;
struct PeerPlayers {
    int announced = 0;
    int givenHere = 0;
    bool driver = false;  // its own driver is among them
};
std::map<int32_t, PeerPlayers> peerPlayers;
struct Announced {
    int32_t sender = 0;
    bool givenHere = false;
    bool driver = false;
};
std::map<std::string, Announced> announcedPlayers;  // by the player's name

Station* localStation() {
    return list.localIndex >= 0 ? &list.stations[static_cast<size_t>(list.localIndex)] : nullptr;
}

int32_t localId() {
    const Station* local = localStation();
    return local ? local->id : 0;
}

Station* stationWithId(int32_t id) {
    for (Station& s : list.stations)
        if (s.id == id) return &s;
    return nullptr;
}

// A message that is dropped: reported through the game's summary of the
// sender's refused messages (without a game, as a notice naming the
// sender); the message counts as taken.
int dropMessage(int number, int sender, const std::string& why) {
    if (GameLink* link = gameLink()) {
        link->refusePeerMessage(sender, why.c_str(), number);
        return 1;
    }
    const std::string from = "message " + std::to_string(number) + " from station " + std::to_string(sender);
    AI_REPORT(0, kAiSeverityNotice, why.c_str(), from.c_str(), "");
    return 1;
}

void send(int number, const std::vector<uint8_t>& body) {
    if (GameLink* link = gameLink()) link->gateSendAll(number, body);
}

// A removal under way is this station's own bookkeeping: a copy that
// arrived with it would never be removed here (the removal would stop at
// once, and the delayed removal would find it marked again and again). A
// removal its station asks for is the delayed one, which this station's
// cycle carries out.
void takeRemovalMarks(AI_Player& p) {
    if (p.flags & kPlayerRemoving) p.flags = (p.flags & ~kPlayerRemoving) | kPlayerToBeRemoved;
}

// Copies of players another station simulates carry the remote flag.
void markStation(AI_Player& p) {
    if (p.stationId == localId())
        p.flags &= ~kPlayerRemoteDriver;
    else
        p.flags |= kPlayerRemoteDriver;
}

// What a new player's name or engine object would clash with: one walk of
// the list for both.
struct Clash {
    bool name = false;
    bool engineId = false;
};
Clash clashWith(const std::string& name, int32_t engineId) {
    Clash clash;
    findPlayerIf(firstPlayer(), noPlayer(), [&](const AI_Player& p) {
        clash.name = clash.name || p.name() == name;
        clash.engineId = clash.engineId || (engineId != -1 && p.qvId == engineId);
        return clash.name;
    });
    return clash;
}

// Which players a station may hand over: its driver and its dealers stay
// on the station that made them (one driver each); a computer player may
// go to any station of the game.
std::string handOverFault(const PlayerStateBlock& s, int32_t sender) {
    if (s.kind == kKindLive || s.kind == kKindDealer) {
        if (s.stationId != sender) return "Player that stays on its own station given to another";
        if (s.kind == kKindLive && peerPlayers[sender].driver) return "A second driver of the station";
    }
    const PeerPlayers& peer = peerPlayers[sender];
    if (peer.announced >= kMostPlayersOfAPeer) return "Player beyond the station's limit";
    if (s.stationId == localId() && peer.givenHere >= kMostPlayersGivenHere)
        return "Player given to this station beyond the station's limit";
    return {};
}

void countAnnounced(const AI_Player& p, int32_t sender) {
    Announced a{sender, p.stationId == localId(), p.kind == kKindLive};
    PeerPlayers& peer = peerPlayers[sender];
    ++peer.announced;
    if (a.givenHere) ++peer.givenHere;
    if (a.driver) peer.driver = true;
    announcedPlayers[p.name()] = a;
}

int takeNewPlayer(const uint8_t* body, size_t length, int sender) {
    if (length < 4 || loadWord(body) != kNetworkFormat)
        return dropMessage(
            kMessageNewPlayer, sender,
            "Some of the machines in the multiplayer game runs an older, incompatible version of "
            "the program");
    std::string error;
    SavedReader in(body + 4, length - 4, error);
    PlayerImage image;
    if (!parsePlayerBody(in, image))
        return dropMessage(kMessageNewPlayer, sender, "Damaged player: " + error);
    if (!image.state) return dropMessage(kMessageNewPlayer, sender, "Player without its state");
    // The station that made the player may have given it to any station
    // of the game, this one included; it must be one of them.
    if (!stationWithId(image.state->stationId))
        return dropMessage(kMessageNewPlayer, sender, "Player of an unknown station " + image.name);
    if (const std::string fault = handOverFault(*image.state, sender); !fault.empty())
        return dropMessage(kMessageNewPlayer, sender, fault + " " + image.name);
    const bool drivenHere = image.state->stationId == localId();
    // Every cycle checks each player's vehicle and loads, and what the
    // players this station drives do: a player those checks would end the
    // game for on this station is refused.
    if (const std::string fault = playerImageFault(image, drivenHere); !fault.empty())
        return dropMessage(kMessageNewPlayer, sender, "Player the simulation cannot take: " + fault);
    // A station sends its new player before the game gives it a truck: a
    // player given here with one names an object this station never made.
    if (drivenHere && image.state->qvId != -1)
        return dropMessage(kMessageNewPlayer, sender, "Player given with an engine object " + image.name);
    const Clash clash = clashWith(image.name, image.state->qvId);
    if (clash.name) return dropMessage(kMessageNewPlayer, sender, "Player already exist " + image.name);
    if (clash.engineId)
        return dropMessage(kMessageNewPlayer, sender, "Player with a taken engine object " + image.name);
    // Every player a station creates is placed before it is sent; one
    // without a place could be neither driven nor shown anywhere.
    if (image.state->position.road.isNone() && image.state->position.node.isNone())
        return dropMessage(kMessageNewPlayer, sender, "Player without a place " + image.name);

    AI_Player& p = addPlayer("");
    applyPlayerImage(p, std::move(image));
    markStation(p);
    takeRemovalMarks(p);
    countAnnounced(p, sender);
    countNewPlayer(p.selfId);
    announceNewPlayer(p.selfId);
    const int mode = aiStartState().gameMode;
    if (mode == 1 || mode == 2) addToRace(p.selfId);
    return 1;
}

int takeUpdate(const uint8_t* body, size_t length, int sender) {
    std::string error;
    SavedReader in(body, length, error);
    PlayerImage image;
    if (!parsePlayerBody(in, image))
        return dropMessage(kMessagePlayerUpdate, sender, "Damaged update: " + error);
    const PlayerId id = findPlayerIf(firstPlayer(), noPlayer(),
                                     [&image](const AI_Player& p) { return p.name() == image.name; });
    if (id == noPlayer()) {
        if (removedCopies.count(image.name)) return 1;
        return dropMessage(kMessagePlayerUpdate, sender, "Can not find player with the name " + image.name);
    }
    AI_Player& p = playerRecord(id);
    if (p.stationId != sender || p.stationId == localId())
        return dropMessage(kMessagePlayerUpdate, sender,
                           "Update of a player of another station " + image.name);
    // Every cycle reads each player's place, the copies' too: a player
    // nowhere would end the game (the short form's place is checked as it
    // is read).
    if (image.move && image.move->position.road.isNone() && image.move->position.node.isNone())
        return dropMessage(kMessagePlayerUpdate, sender, "Update without a place " + image.name);
    // Only the moving state travels every cycle; anything else in the
    // body is not the sender's to change.
    image.state.reset();
    image.truck.reset();
    image.semitrailer.reset();
    image.box.reset();
    image.name = p.name();
    const uint32_t flags = image.move        ? image.move->flags
                           : image.shortForm ? image.shortForm->flags
                                             : p.flags;
    if (!(flags & kPlayerRacing) && (p.flags & kPlayerRacing)) finishRacingPlayer(id);
    // A player's station never changes: an update cannot hand it over.
    const int32_t station = p.stationId;
    applyPlayerImage(p, std::move(image));
    p.stationId = station;
    markStation(p);
    takeRemovalMarks(p);
    return 1;
}

int takeServer(const uint8_t* body, size_t length, int sender) {
    if (length < 4) return dropMessage(kMessageServer, sender, "Damaged server message");
    const auto id = static_cast<int32_t>(loadWord(body));
    const Station* local = localStation();
    if ((local && local->server) || list.serverIndex >= 0)
        return dropMessage(kMessageServer, sender, "Another station claims to be the server");
    if (id != sender) return dropMessage(kMessageServer, sender, "Server message for another station");
    Station* server = stationWithId(id);
    if (!server) return dropMessage(kMessageServer, sender, "Can not find server with the given identifier");
    server->server = true;
    list.serverIndex = static_cast<int>(server - list.stations.data());
    return 1;
}

}  // namespace

const StationList& stationList() {
    return list;
}

void forgetStations() {
    list = StationList();
    removedCopies.clear();
    peerPlayers.clear();
    announcedPlayers.clear();
}

void rememberRemovedPlayer(const AI_Player& p) {
    if (aiStartState().networkGame && (p.flags & kPlayerRemoteDriver)) removedCopies.insert(p.name());
    // A peer's player gone: room for another of that peer's.
    if (auto it = announcedPlayers.find(p.name()); it != announcedPlayers.end()) {
        PeerPlayers& peer = peerPlayers[it->second.sender];
        --peer.announced;
        if (it->second.givenHere) --peer.givenHere;
        if (it->second.driver) peer.driver = false;
        announcedPlayers.erase(it);
    }
}

void sendRemovedPlayer(AI_Player& p) {
    if (!aiStartState().networkGame || list.stations.empty() || (p.flags & kPlayerRemoteDriver)) return;
    GameLink* link = gameLink();
    if (!link) return;
    // The player's last update, marked for the delayed removal: each
    // other station's cycle removes its copy as this station's would.
    const uint32_t flags = p.flags;
    p.flags = (flags & ~kPlayerRemoving) | kPlayerToBeRemoved;
    std::vector<uint8_t> body;
    writePlayerSyncShort(p, body);
    p.flags = flags;
    link->addToFramePacket(kMessagePlayerUpdate, body);
}

void initMultiplayerAI() {
    forgetStations();
    GameLink* link = gameLink();
    if (!link) return;
    const int32_t own = link->gateLocalStationId();
    for (int32_t id : link->gateStationIds()) {
        // The gate may list this station too; it joins once, below.
        if (id == own || list.stations.size() + 1 >= kMostStations) continue;
        list.stations.push_back(Station{false, false, 0, id});
    }
    list.stations.push_back(Station{false, true, 0, own});
    std::stable_sort(list.stations.begin(), list.stations.end(),
                     [](const Station& a, const Station& b) { return a.id < b.id; });
    for (size_t i = 0; i < list.stations.size(); ++i)
        if (list.stations[i].local) list.localIndex = static_cast<int>(i);
    // In a network game only the server may load a saved game.
    if (aiStartState().mayLoadSavedState) {
        Station& local = *localStation();
        local.server = true;
        list.serverIndex = list.localIndex;
        std::vector<uint8_t> body;
        appendWord(body, static_cast<uint32_t>(own));
        send(kMessageServer, body);
    }
}

void sendNewPlayer(PlayerId id) {
    if (!aiStartState().networkGame || list.stations.empty()) return;
    AI_Player& p = playerRecord(id);
    // A dealer stands in a parking slot of this station's bookkeeping, so
    // it stays here like the live player.
    if (p.kind == kKindLive || p.kind == kKindDealer) {
        p.stationId = localId();
    } else {
        Station* fewest = &list.stations.front();
        for (Station& s : list.stations)
            if (s.players < fewest->players) fewest = &s;
        ++fewest->players;
        p.stationId = fewest->id;
        if (!fewest->local) p.flags |= kPlayerRemoteDriver;
    }
    std::vector<uint8_t> body;
    appendWord(body, kNetworkFormat);
    writePlayerChunks(p, body);
    send(kMessageNewPlayer, body);
}

void syncMultiplayerAI() {
    if (!aiStartState().networkGame || !simulationState().worldPopulated) return;
    GameLink* link = gameLink();
    if (!link) return;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.flags & kPlayerRemoteDriver) continue;
        std::vector<uint8_t> body;
        writePlayerSyncShort(p, body);
        link->addToFramePacket(kMessagePlayerUpdate, body);
    }
}

int onAiNetMessage(int number, const void* body, int length, int sender) {
    if (number < 991 || number > 999) return 0;
    const auto* bytes = static_cast<const uint8_t*>(body);
    const size_t size = bytes && length > 0 ? static_cast<size_t>(length) : 0;
    if (!aiStartState().started) {
        if (held.size() >= kMostHeldMessages || heldBytes + size + kHeldMessageCost > kMostHeldBytes) {
            ++droppedBeforeStart[sender];
            return 1;
        }
        held.push_back(HeldMessage{number, std::vector<uint8_t>(bytes, bytes + size), sender});
        heldBytes += size + kHeldMessageCost;
        return 1;
    }
    if (list.localIndex >= 0 && sender == localId())
        return dropMessage(number, sender, "Message in the name of this station");
    switch (number) {
        case kMessageNewPlayer:
            return takeNewPlayer(bytes, size, sender);
        case kMessagePlayerUpdate:
            return takeUpdate(bytes, size, sender);
        case kMessageServer:
            return takeServer(bytes, size, sender);
        default:
            return 1;
    }
}

void takeHeldMessages() {
    // Taken off the queue first: applying one never holds it again.
    std::deque<HeldMessage> waiting;
    waiting.swap(held);
    heldBytes = 0;
    std::map<int, long> dropped;
    dropped.swap(droppedBeforeStart);
    for (const auto& [sender, count] : dropped)
        dropMessage(0, sender,
                    "AI Subsystem has not been initialized: " + std::to_string(count) +
                        " messages beyond the hold dropped");
    for (const HeldMessage& m : waiting)
        onAiNetMessage(m.number, m.body.data(), static_cast<int>(m.body.size()), m.sender);
}

void forgetHeldMessages() {
    held.clear();
    heldBytes = 0;
    droppedBeforeStart.clear();
}

size_t heldMessageCount() {
    return held.size();
}

int getStationIndex() {
    return aiStartState().networkGame && list.localIndex >= 0 ? list.localIndex : 0;
}

int getStationCount() {
    return aiStartState().networkGame && !list.stations.empty() ? static_cast<int>(list.stations.size()) : 1;
}

void installMultiplayerHooks() {
    RuleCycleSteps steps = ruleCycleSteps();
    steps.synchronizePlayers = syncMultiplayerAI;
    installRuleCycleSteps(steps);
    PopulationHooks population = populationHooks();
    population.sendNewPlayer = sendNewPlayer;
    installPopulationHooks(population);
}
