// The player list, its handles, the made-up names and the live player.
#include "ai/world/player_list.h"

#include "ai/world/ai_report.h"
#include "ai/world/simulation_state.h"

namespace {

// What an invalid player handle prints as: handles have no readable value.
constexpr const char* kNoPlayerText = "()";

// Written by setLivePlayer, clearPlayers and every getLivePlayer search; cachedLivePlayer returns
// it without looking the record up.
PlayerId livePlayer;

}  // namespace

PlayerList& playerList() {
    // Built on the first call, so the list exists whenever it is asked for, even during static
    // initialisation.
    static PlayerList list;
    return list;
}

AI_Player* PlayerId::operator->() const {
    return &playerRecord(*this);
}

AI_Player& addPlayer(const char* name) {
    PlayerList& list = playerList();
    const PlayerId id = list.append(std::make_unique<AI_Player>(name ? name : "Unnamed"));
    AI_Player& record = *list.find(id);
    // The record carries its own handle so that code holding only the record, such as
    // sendPlayerMessage, can name the player.
    record.selfId = id;
    return record;
}

PlayerId erasePlayer(PlayerId player) {
    // Called only for its check: an invalid handle is reported here before the list is asked to
    // erase it.
    playerRecord(player);
    return playerList().erase(player);
}

void clearPlayers() {
    livePlayer = noPlayer();
    playerList().clear();
}

AI_Player* findPlayerRecord(PlayerId player) {
    return playerList().find(player);
}

AI_Player& playerRecord(PlayerId player) {
    AI_Player* record = playerList().find(player);
    if (!record) {
        reportInvalidId(PlayerId::kTypeName, kNoPlayerText);
        // Reached only when the report returns (it ends the program).
        static AI_Player nobody(nullptr);
        return nobody;
    }
    return *record;
}

PlayerId firstPlayer() {
    return playerList().first();
}

PlayerId nextPlayer(PlayerId p) {
    return playerList().next(p);
}

void findPlayerByName(PlayerRef& ref) {
    // Cleared first so that an old handle does not survive an empty or unknown name, and so that
    // the test in the loop keeps the first match when several players share the name.
    ref.player = noPlayer();
    if (ref.name.empty()) return;
    playerList().forEach([&ref](PlayerId id, const AI_Player& record) {
        if (ref.player == noPlayer() && record.name() == ref.name) ref.player = id;
    });
    if (ref.player == noPlayer()) {
        const std::string message = "Player not found: " + ref.name;
        AI_REPORT(0, kAiSeverityNotice, message.c_str(), "", "");
    }
}

void AI_Player::setQvId(int32_t id) {
    // -1 stands for no id and may be shared by many players. The record itself is left out of the
    // search, so setting its present id again is no duplicate.
    if (id != -1) {
        bool taken = false;
        playerList().forEach([this, id, &taken](PlayerId, const AI_Player& other) {
            if (&other != this && other.qvId == id) taken = true;
        });
        if (taken) AI_REPORT(0, kAiSeverityFatalError, "Duplicate qvId", "", "");
    }
    qvId = id;
}

void setLivePlayer(PlayerId player) {
    if (!(player == noPlayer()) && !findPlayerRecord(player))
        reportInternalError("943", kAiSeverityFatalError);
    livePlayer = player;
}

PlayerId getLivePlayer() {
    // Searched anew on each call because it depends on kind and flags; the result replaces
    // whatever setLivePlayer stored.
    livePlayer = findPlayerIf(firstPlayer(), noPlayer(), [](const AI_Player& p) {
        return p.kind == kKindLive && !(p.flags & kPlayerRemoteDriver);
    });
    return livePlayer;
}

PlayerId cachedLivePlayer() {
    return livePlayer;
}

std::string makeUniqueName(const char* base) {
    std::string name = "$$$_";
    name += base ? base : "";
    name += '_';
    // Base "truck" with the counter at 7 gives "$$$_truck_7" and leaves 8 for the next call; a
    // null base gives "$$$__7".
    name += std::to_string(static_cast<int32_t>(simulationState().uniqueNameCounter++));
    return name;
}

std::string makeUniqueName2(const char* base, int k) {
    // Each call takes a fresh counter value, so two names with the same base and k still differ.
    std::string name = makeUniqueName(base);
    name += '_';
    name += std::to_string(k);
    return name;
}
