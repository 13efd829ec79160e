// The one process-wide list of players, in creation order, with its handles
// (`PlayerId`: a slot and a generation, so a handle kept after its player
// was removed is recognised as stale), the names the simulation makes up
// for its records, and the cached live player.
#pragma once

#include <string>

#include "ai/world/ai_player.h"
#include "ai/world/handle_list.h"

using PlayerList = HandleList<AI_Player, PlayerId>;
PlayerList& playerList();

// Makes a record with that name ("Unnamed" for null), appends it at the end
// of the list, stores its handle in `selfId` and returns it.
AI_Player& addPlayer(const char* name);
// Removes and destroys the player; the handle after it. An invalid handle
// is reported "Invalid id" (the program ends).
PlayerId erasePlayer(PlayerId player);
// Forgets the live player and destroys every record.
void clearPlayers();

// The record, or null for a stale handle or the list end (no report).
AI_Player* findPlayerRecord(PlayerId player);
// The record; an invalid handle is reported "Invalid id" "PlayerId" "()"
// (the program ends).
AI_Player& playerRecord(PlayerId player);

PlayerId firstPlayer();
// The player after p; the list end stays the list end.
PlayerId nextPlayer(PlayerId p);
// The first player from `first` (inclusive) up to `last` (exclusive) whose
// record satisfies the predicate, else `last`.
template <class Predicate>
PlayerId findPlayerIf(PlayerId first, PlayerId last, Predicate predicate) {
    for (PlayerId p = first; !(p == last) && !(p == noPlayer()); p = nextPlayer(p))
        if (AI_Player* record = findPlayerRecord(p); record && predicate(*record)) return p;
    return last;
}

// Resolves the reference's name to the first player of that name; an
// unknown name is reported "Player not found: " with the name (a warning)
// and, like an empty name, gives no player.
void findPlayerByName(PlayerRef& ref);

// Accepts no player or a valid one and caches it; anything else is
// "Internal error 943" (fatal).
void setLivePlayer(PlayerId player);
// The first human driver of this station (kind 1 without the remote-driver
// flag), also cached; no player when there is none.
PlayerId getLivePlayer();
PlayerId cachedLivePlayer();

// "$$$_<base>_<n>" and "$$$_<base>_<n>_<k>" with the running counter n
// (reset with every game), which each call raises by one.
std::string makeUniqueName(const char* base);
std::string makeUniqueName2(const char* base, int k);
