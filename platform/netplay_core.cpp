// The session's logic: roster, stations, the checks of every message and
// the limits each station lives within. Every field of every message is
// read through the byte reader and checked against the bytes received.
#include "platform/netplay_core.h"

#include <algorithm>

namespace platform {
namespace {

// Numbering starts above 0, since 0 is both the system sender and "every player". reset puts the
// counter back here, so each session hands out its ids from the same start.
constexpr uint32_t kFirstId = 0x1001;

// A guest knows only whether an entry belongs to the hosting station (0);
// every other station's entries are kept under station 1.
uint32_t stationOnGuest(bool hosts) {
    return hosts ? 0 : 1;
}

}  // namespace

// Sends one length byte and then that many bytes, the order readNetName reads them in. A name
// longer than kNetMaxNameBytes is cut, not rejected.
void writeNetName(ByteWriter& w, std::string_view name) {
    size_t n = std::min(name.size(), kNetMaxNameBytes);
    w.u8(static_cast<uint8_t>(n));
    w.bytes(name.data(), n);
}

// Does not report a message that ends too early; the callers check r.ok() once they have read
// their fields. The length comes from the other side and is not held to kNetMaxNameBytes here;
// addEntry cuts the name before the host stores it.
std::string readNetName(ByteReader& r) {
    size_t n = r.u8();
    std::span<const uint8_t> s = r.take(n);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

NetSessionCore::NetSessionCore(NetLinks& links) : links_(links), nextId_(kFirstId) {}

// Forgets everything about one session, messages not yet received included. limits_ and holdRelays
// are left alone, so they carry over to the next session, and no link is closed here.
void NetSessionCore::reset() {
    hosting = open = false;
    session = NetSessionInfo{};
    roster.clear();
    local.clear();
    stations.clear();
    inbox.clear();
    welcome = Welcome{};
    awaitToken = 0;
    awaitDone = false;
    awaitId = 0;
    linkStates_.clear();
    nextId_ = kFirstId;
}

// Only the name is cut, to the length writeNetName would send, so that the host's own copy matches
// what the others see. Roster, stations and inbox are not cleared here; that is the work of reset.
void NetSessionCore::startHosting(const NetSessionInfo& info) {
    session = info;
    session.name = info.name.substr(0, std::min(info.name.size(), kNetMaxNameBytes));
    hosting = open = true;
}

void NetSessionCore::sendTo(uint32_t link, const ByteWriter& w, bool reliable) {
    links_.send(link, w.data(), reliable);
}

// Tells only the local program: a Refused message goes into the inbox and nothing is sent to the
// station.
void NetSessionCore::refuse(int reason, uint32_t station, int count) {
    NetMessage m;
    m.kind = NetMessage::Kind::Refused;
    m.reason = reason;
    m.count = count;
    m.station = station;
    inbox.push_back(std::move(m));
}

void NetSessionCore::systemMessage(NetMessage::Kind kind, uint32_t subject, bool group) {
    NetMessage m;
    m.kind = kind;
    m.subject = subject;
    m.group = group;
    inbox.push_back(std::move(m));
}

// The payload is copied because it is a view into the received message, while the inbox entry
// lives on until it is taken.
void NetSessionCore::deliver(uint32_t from, uint32_t to, std::span<const uint8_t> payload, uint32_t station) {
    NetMessage m;
    m.kind = NetMessage::Kind::Data;
    m.from = from;
    m.to = to;
    m.station = station;
    m.data.assign(payload.begin(), payload.end());
    inbox.push_back(std::move(m));
}

// Players and groups share one roster and one id sequence, so groups have to be left out of the
// count.
int NetSessionCore::playerCount() const {
    int n = 0;
    for (auto& [id, e] : roster) n += e.group ? 0 : 1;
    return n;
}

int NetSessionCore::playersOf(uint32_t station) const {
    int n = 0;
    for (auto& [id, e] : roster) n += !e.group && e.station == station ? 1 : 0;
    return n;
}

int NetSessionCore::groupCount(uint32_t station) const {
    int n = 0;
    for (auto& [id, e] : roster) n += e.group && e.station == station ? 1 : 0;
    return n;
}

// The host and every joined station each take one of the session's places.
int NetSessionCore::stationsHeld() const {
    // The host counts as soon as it has an entry of its own. With three joined stations the result
    // is 3 while the host has none, and 4 afterwards. A joined station counts even before it has
    // made a player.
    return static_cast<int>(stations.size()) + (local.empty() ? 0 : 1);
}

uint32_t NetSessionCore::newId() {
    while (nextId_ == 0 || roster.count(nextId_)) ++nextId_;
    // The counter moves on after each id, so the id of a removed entry is not handed out again
    // until the 32-bit counter has wrapped. After a wrap the loop above steps over 0 and over ids
    // still in the roster.
    return nextId_++;
}

// Adds the entry on the host and announces it to every joined station. Station 0 means the host
// itself. Since the requester is among those told, this announcement is also its answer.
uint32_t NetSessionCore::addEntry(uint32_t station, bool group, std::string_view name, uint32_t token) {
    uint32_t id = newId();
    Entry e;
    e.group = group;
    e.station = station;
    e.name = std::string(name.substr(0, kNetMaxNameBytes));
    roster[id] = e;
    for (uint32_t st : stations) {
        ByteWriter w;
        w.u8(kNetCreated);
        w.u32(id);
        w.u8(group ? 1 : 0);
        // Only the station that asked gets its token back. If station 7 asked with token 5,
        // station 7 reads 5 and station 9 reads 0, so 7 takes the id as its own and 9 sees someone
        // else's player.
        w.u32(st == station ? token : 0);
        w.u8(station == 0 ? 1 : 0);
        writeNetName(w, e.name);
        sendTo(st, w);
    }
    // The host's own entries go into local and raise no PlayerCreated; only entries of other
    // stations are news to the local program.
    if (station == 0)
        local.insert(id);
    else
        systemMessage(NetMessage::Kind::PlayerCreated, id, group);
    return id;
}

// Used for players and groups alike; an unknown id is ignored. Every joined station is told, the
// owner included, so its roster follows the host's.
void NetSessionCore::removeEntry(uint32_t id) {
    auto it = roster.find(id);
    if (it == roster.end()) return;
    // Both facts are taken before the entry is erased, because the message at the end still needs
    // them and the iterator is no longer valid by then.
    bool group = it->second.group;
    bool own = local.erase(id) > 0;
    roster.erase(it);
    for (auto& [gid, e] : roster)
        if (e.group) std::erase(e.members, id);
    ByteWriter w;
    w.u8(kNetDestroyed);
    w.u32(id);
    for (uint32_t st : stations) sendTo(st, w);
    if (!own) systemMessage(NetMessage::Kind::PlayerDestroyed, id, group);
}

bool NetSessionCore::canJoin(uint32_t group, uint32_t player) const {
    auto g = roster.find(group);
    auto p = roster.find(player);
    return g != roster.end() && p != roster.end() && g->second.group && !p->second.group;
}

// Adding a player twice succeeds but stores it once; a second copy would make receivers list the
// player twice and deliver each group message twice. Membership stays on the host and is not
// announced: the host expands a group when it routes a message.
bool NetSessionCore::addMember(uint32_t group, uint32_t player) {
    if (!canJoin(group, player)) return false;
    std::vector<uint32_t>& m = roster[group].members;
    if (std::find(m.begin(), m.end(), player) == m.end()) m.push_back(player);
    return true;
}

// Returns false only for a receiver id that is not in the roster. An empty list with true is a
// normal result, for example when a player writes to itself or to a group where it is the only
// member.
bool NetSessionCore::receivers(uint32_t from, uint32_t to, std::vector<uint32_t>* ids) const {
    ids->clear();
    if (to == kNetAllPlayers) {
        for (auto& [id, e] : roster)
            if (!e.group && id != from) ids->push_back(id);
        return true;
    }
    auto it = roster.find(to);
    if (it == roster.end()) return false;
    if (!it->second.group) {
        if (to != from) ids->push_back(to);
    } else {
        for (uint32_t id : it->second.members)
            if (id != from) ids->push_back(id);
    }
    return true;
}

// True only when there is at least one receiver and all of them sit on busy stations. With
// receivers on station 3 (busy) and station 4 (free) the answer is false, so one slow station does
// not stop the send. A receiver on the host, an empty list or an unknown target also gives false.
bool NetSessionCore::receiversBusy(uint32_t from, uint32_t to) const {
    std::vector<uint32_t> ids;
    receivers(from, to, &ids);
    bool anyRemote = false;
    for (uint32_t id : ids) {
        const uint32_t station = roster.at(id).station;
        if (station == 0) return false;
        anyRemote = true;
        if (!links_.busy(station)) return false;
    }
    return anyRemote;
}

// Turns one message into one delivery per receiving player. Station 0 stands for a message of the
// host itself, which is passed on at once even when relays are held.
void NetSessionCore::route(uint32_t from, uint32_t to, std::span<const uint8_t> payload, bool reliable,
                           uint32_t station) {
    std::vector<uint32_t> ids;
    if (!receivers(from, to, &ids)) return refuse(kNetRefusedTarget, station);
    if (holdRelays && station != 0) {
        // Another station's message: the host's players get it, and it goes
        // on to the others' only once the host has looked at it.
        std::vector<uint32_t> remote;
        std::vector<uint32_t> mine;
        for (uint32_t id : ids) (roster.at(id).station == 0 ? mine : remote).push_back(id);
        if (mine.empty() && remote.empty()) return;
        // The loop runs at least once, so a message for none of the host's players still reaches
        // the inbox, addressed to 0. With two host players and one remote player there are two
        // entries, and only the first lists the remote one.
        for (size_t i = 0; i < std::max<size_t>(mine.size(), 1); ++i) {
            deliver(from, mine.empty() ? 0 : mine[i], payload, station);
            // Only the first copy carries the relay list. If each copy had it, relaying every one
            // would send the message to the remote players several times.
            if (i == 0) {
                NetMessage& m = inbox.back();
                m.relayTo = std::move(remote);
                m.relayOnly = mine.empty();
                m.reliable = reliable;
            }
        }
        return;
    }
    for (uint32_t id : ids) {
        uint32_t receiver = roster.at(id).station;
        if (receiver == 0) {
            deliver(from, id, payload, station);
            continue;
        }
        // A station that does not take what it is sent gets no more: the
        // host never holds an unbounded queue for it, and the others are
        // not held back by it.
        if (!stations.count(receiver) || links_.busy(receiver)) continue;
        // Each copy names a single player instead of the group or 0, because the guest accepts
        // data only for an id it holds itself. A station with two receiving players is therefore
        // sent two messages.
        ByteWriter w;
        w.u8(kNetData);
        w.u32(from);
        w.u32(id);
        w.bytes(payload);
        sendTo(receiver, w, reliable);
    }
}

// The payload is passed apart from the message so that the caller can send changed bytes, while
// sender, receivers and reliability stay those of the held message.
void NetSessionCore::relay(const NetMessage& message, std::span<const uint8_t> payload) {
    if (!hosting) return;
    for (uint32_t id : message.relayTo) {
        // The list was made when the message arrived. A player may have left since then, or its
        // station may have become busy, so each id is looked up again and skipped if it can no
        // longer be served.
        auto it = roster.find(id);
        if (it == roster.end() || it->second.group) continue;
        const uint32_t receiver = it->second.station;
        if (receiver == 0 || !stations.count(receiver) || links_.busy(receiver)) continue;
        ByteWriter w;
        w.u8(kNetData);
        w.u32(message.from);
        w.u32(id);
        w.bytes(payload);
        sendTo(receiver, w, message.reliable);
    }
}

// ---- the host's side

void NetSessionCore::linkConnected(uint32_t link, uint32_t nowMs) {
    // A new link starts with a full budget but is not yet a station; only hello makes it one.
    // connectedAt starts the deadline that tick enforces.
    Link l;
    l.connectedAt = l.refilledAt = nowMs;
    l.messageTokens = limits_.burstMessages;
    l.byteTokens = limits_.burstBytes;
    linkStates_[link] = std::move(l);
}

void NetSessionCore::refill(Link& l, uint32_t nowMs) const {
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms. At the default 2000 messages per second, 250 ms give back 500 tokens,
    // never going above the burst of 1000.
    const double seconds = static_cast<uint32_t>(nowMs - l.refilledAt) / 1000.0;
    l.refilledAt = nowMs;
    l.messageTokens =
        std::min<double>(limits_.burstMessages, l.messageTokens + seconds * limits_.messagesPerSecond);
    l.byteTokens = std::min<double>(limits_.burstBytes, l.byteTokens + seconds * limits_.bytesPerSecond);
}

// A message larger than the byte burst passes once the budget is full, and
// leaves the budget in debt until the station has kept quiet long enough.
bool NetSessionCore::spend(Link& l, size_t bytes) {
    // With the default burst of 1 MiB, a 3 MiB message needs only a full budget to pass, then
    // leaves it at minus 2 MiB. At 4 MiB per second it takes half a second to get back to zero.
    // Without the cap such a message could never pass and would block the backlog for good.
    const double needed = std::min<double>(static_cast<double>(bytes), limits_.burstBytes);
    if (l.messageTokens < 1 || l.byteTokens < needed) return false;
    l.messageTokens -= 1;
    l.byteTokens -= static_cast<double>(bytes);
    return true;
}

void NetSessionCore::linkReceived(uint32_t link, std::span<const uint8_t> bytes, bool reliable,
                                  uint32_t nowMs) {
    auto it = linkStates_.find(link);
    if (it == linkStates_.end()) return;
    Link& l = it->second;
    refill(l, nowMs);
    // The backlog must be empty as well: a new message handled while older ones wait would
    // overtake them and break the order of guaranteed messages.
    if (l.backlog.empty() && spend(l, bytes.size())) {
        handle(link, bytes, reliable);
        return;
    }
    // Beyond the budget: a message that may be lost is; a guaranteed one
    // waits behind the others while the backlog has room.
    if (!reliable || l.backlog.size() >= limits_.backlogMessages ||
        l.backlogBytes + bytes.size() > limits_.backlogBytes) {
        // Drops are only counted here; tick reports them as one Refused message with the count, so
        // a flood does not fill the inbox with refusals.
        ++l.dropped;
        return;
    }
    l.backlog.emplace_back(bytes.begin(), bytes.end());
    l.backlogBytes += bytes.size();
}

void NetSessionCore::tick(uint32_t nowMs, bool caughtUp) {
    // Late links are collected first and dropped after the loop, because linkLost erases from the
    // very map the loop walks.
    std::vector<uint32_t> late;
    for (auto& [link, l] : linkStates_) {
        refill(l, nowMs);
        while (!l.backlog.empty() && spend(l, l.backlog.front().size())) {
            std::vector<uint8_t> bytes = std::move(l.backlog.front());
            l.backlog.pop_front();
            l.backlogBytes -= bytes.size();
            // Always passed as reliable, since linkReceived lets only guaranteed messages into the
            // backlog.
            handle(link, bytes, true);
        }
        if (l.dropped) {
            refuse(kNetRefusedFlood, link, l.dropped);
            l.dropped = 0;
        }
        // everHeldPlayer is not cleared when a player is destroyed, so a station that had one is
        // not dropped for being without one later. Creating only a group does not count.
        const bool idle = !stations.count(link) || !l.everHeldPlayer;
        // A hello may still wait behind other messages when the turn did not
        // take them all.
        if (caughtUp && idle && static_cast<uint32_t>(nowMs - l.connectedAt) >= limits_.helloDeadlineMs)
            late.push_back(link);
    }
    for (uint32_t link : late) {
        linkLost(link);
        links_.disconnect(link, true);
    }
}

void NetSessionCore::linkLost(uint32_t link) {
    linkStates_.erase(link);
    // The station is taken out before its entries are removed, so removeEntry does not send to the
    // lost link. A link that never joined has no entries and ends here.
    if (stations.erase(link) == 0) return;
    // The ids are gathered first because removeEntry changes the roster. The station's groups go
    // too, even if they hold players of other stations.
    std::vector<uint32_t> gone;
    for (auto& [id, e] : roster)
        if (e.station == link) gone.push_back(id);
    for (uint32_t id : gone) removeEntry(id);
}

void NetSessionCore::hello(uint32_t link, ByteReader& r) {
    NetGuid app{};
    r.bytes(app.data(), app.size());
    bool query = r.u8() != 0;
    if (!r.ok() || stations.count(link)) return refuse(kNetRefusedMalformed, link);
    // The order of the tests decides the answer: a wrong application wins over a query, and a
    // query is answered even when the session is full. Both counts matter for full. With
    // maxPlayers 4, a host with a player and three joined stations of which one has a player make
    // 2 players but 4 places held, so the next station is refused.
    uint8_t status = kNetWelcomeJoined;
    if (app != session.application)
        status = kNetWelcomeWrongApp;
    else if (query)
        status = kNetWelcomeInfo;
    else if (playerCount() >= session.maxPlayers || stationsHeld() >= session.maxPlayers)
        status = kNetWelcomeFull;
    ByteWriter w;
    w.u8(kNetWelcome);
    w.u8(status);
    w.bytes(session.application.data(), session.application.size());
    w.u16(static_cast<uint16_t>(session.maxPlayers));
    w.u16(static_cast<uint16_t>(playerCount()));
    writeNetName(w, session.name);
    // Only a station that joins gets the roster, as a count and then id, group flag, host flag and
    // name, the order readWelcomeRoster expects. Later changes reach it through addEntry and
    // removeEntry, now that it is in stations.
    if (status == kNetWelcomeJoined) {
        stations.insert(link);
        w.u32(static_cast<uint32_t>(roster.size()));
        for (auto& [id, e] : roster) {
            w.u32(id);
            w.u8(e.group ? 1 : 0);
            w.u8(e.station == 0 ? 1 : 0);
            writeNetName(w, e.name);
        }
    }
    sendTo(link, w);
    // A query or a refusal ends with its answer, so the link is closed after sending it.
    if (status != kNetWelcomeJoined) links_.disconnect(link, false);
}

void NetSessionCore::createRequest(uint32_t link, uint32_t station, ByteReader& r) {
    uint32_t token = r.u32();
    bool group = r.u8() != 0;
    std::string name = readNetName(r);
    if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed, station);
    // Groups are limited per station only. A player must fit both the session and the station's
    // own allowance, so with the default of 1 a second player is refused even when the session has
    // room.
    bool full = group
                    ? groupCount(station) >= kNetMaxGroupsPerStation
                    : playerCount() >= session.maxPlayers || playersOf(station) >= limits_.playersPerStation;
    // The refusal is a Created message with id 0 and the station's token. It lets the guest end
    // its wait at once instead of running into the time-out, and no other station hears of it.
    if (full) {
        ByteWriter w;
        w.u8(kNetCreated);
        w.u32(0);
        w.u8(0);
        w.u32(token);
        w.u8(0);
        writeNetName(w, "");
        sendTo(link, w);
        return;
    }
    addEntry(station, group, name, token);
    if (!group) linkStates_.at(link).everHeldPlayer = true;
}

void NetSessionCore::handle(uint32_t link, std::span<const uint8_t> bytes, bool reliable) {
    ByteReader r(bytes);
    uint8_t kind = r.u8();
    // Hello is the one kind taken from a link that has not joined, so it has to come before the
    // check of stations.
    if (kind == kNetHello) return hello(link, r);
    // Stations are numbered by their links.
    const uint32_t station = link;
    if (!stations.count(station)) return refuse(kNetRefusedState, station);
    switch (kind) {
        case kNetCreateReq:
            return createRequest(link, station, r);
        case kNetDestroyReq: {
            uint32_t id = r.u32();
            if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed, station);
            auto it = roster.find(id);
            // An id that does not exist gets the same refusal as one owned by another station.
            // Groups can be destroyed this way too, by the station that created them.
            if (it == roster.end() || it->second.station != station)
                return refuse(kNetRefusedSender, station);
            removeEntry(id);
            return;
        }
        case kNetGroupAddReq: {
            uint32_t group = r.u32();
            uint32_t player = r.u32();
            if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed, station);
            // A station puts only its own players into groups.
            auto owner = roster.find(player);
            // A missing player or a group id given as the player passes this test and is refused
            // by addMember as a bad target. The group itself may belong to any station.
            if (owner != roster.end() && !owner->second.group && owner->second.station != station)
                return refuse(kNetRefusedSender, station);
            if (!addMember(group, player)) refuse(kNetRefusedTarget, station);
            return;
        }
        case kNetData: {
            uint32_t from = r.u32();
            uint32_t to = r.u32();
            if (!r.ok()) return refuse(kNetRefusedMalformed, station);
            auto it = roster.find(from);
            // The sender id is only a claim in the message, so it must be a player of the station
            // the message came from; otherwise one station could speak for another. The receiver
            // is checked in route.
            if (it == roster.end() || it->second.group || it->second.station != station)
                return refuse(kNetRefusedSender, station);
            route(from, to, r.take(r.remaining()), reliable, station);
            return;
        }
        default:
            refuse(kNetRefusedMalformed, station);
    }
}

// ---- the guest's side

void NetSessionCore::hostMessage(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    switch (r.u8()) {
        case kNetWelcome: {
            // Once the session is open, a further welcome must not overwrite what was agreed on
            // joining.
            if (open) return refuse(kNetRefusedState, 0);
            welcome.status = r.u8();
            r.bytes(welcome.info.application.data(), welcome.info.application.size());
            welcome.info.maxPlayers = r.u16();
            welcome.info.players = r.u16();
            welcome.info.name = readNetName(r);
            if (!r.ok()) return refuse(kNetRefusedMalformed, 0);
            // The rest is kept unread for readWelcomeRoster, and arrived is set last, so a welcome
            // that was cut short is not taken for an answer.
            welcome.roster.clear();
            welcome.roster.bytes(r.take(r.remaining()));
            welcome.arrived = true;
            return;
        }
        case kNetCreated: {
            uint32_t id = r.u32();
            bool group = r.u8() != 0;
            uint32_t token = r.u32();
            bool hosts = r.u8() != 0;
            std::string name = readNetName(r);
            if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed, 0);
            // Token 0 marks an announcement that answers no request of this station, so it must
            // not match even while awaitToken is 0.
            bool mine = token != 0 && token == awaitToken;
            if (mine) {
                awaitDone = true;
                awaitId = id;
            }
            // Id 0 is the host's refusal. The wait has already been marked done above, with
            // awaitId 0, and there is nothing to put into the roster.
            if (id == 0) return;
            roster[id] = Entry{group, stationOnGuest(hosts), name, {}};
            if (mine)
                local.insert(id);
            else
                systemMessage(NetMessage::Kind::PlayerCreated, id, group);
            return;
        }
        case kNetDestroyed: {
            uint32_t id = r.u32();
            if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed, 0);
            auto it = roster.find(id);
            if (it == roster.end()) return;
            bool group = it->second.group;
            roster.erase(it);
            // The loss of this station's own player or group raises no message, just as its
            // creation raised none.
            if (local.erase(id) == 0) systemMessage(NetMessage::Kind::PlayerDestroyed, id, group);
            return;
        }
        case kNetData: {
            uint32_t from = r.u32();
            uint32_t to = r.u32();
            if (!r.ok()) return refuse(kNetRefusedMalformed, 0);
            // The host has already split groups and "every player" into single ids, so anything
            // that is not a player or group of this station is refused.
            if (!local.count(to)) return refuse(kNetRefusedTarget, 0);
            deliver(from, to, r.take(r.remaining()), 0);
            return;
        }
        default:
            refuse(kNetRefusedMalformed, 0);
    }
}

// Reports every entry of the other stations as destroyed, so the program sees them leave as if one
// by one. The inbox is kept, which lets messages that arrived before the loss still be received.
void NetSessionCore::hostLost() {
    open = false;
    for (auto& [id, e] : roster)
        if (!local.count(id)) systemMessage(NetMessage::Kind::PlayerDestroyed, id, e.group);
    roster.clear();
    local.clear();
}

bool NetSessionCore::readWelcomeRoster() {
    ByteReader r(welcome.roster.data().data(), welcome.roster.size());
    uint32_t count = r.u32();
    // The count comes from the host, so the loop also stops when the bytes run out; a count of
    // four billion in a short message ends at the first failed read. Entries read before that stay
    // in the roster although the result is false.
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        uint32_t id = r.u32();
        bool group = r.u8() != 0;
        bool hosts = r.u8() != 0;
        std::string name = readNetName(r);
        if (r.ok() && id != 0) roster[id] = Entry{group, stationOnGuest(hosts), name, {}};
    }
    return r.ok();
}

}  // namespace platform
