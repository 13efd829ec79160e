// The logic of a networked session apart from the links that carry it: the
// roster of players and groups, the stations and what each may do, the
// messages between stations with their checks, and the limits that keep one
// station from harming the others (a deadline for its hello, its share of
// the players, a budget of messages and bytes per second, a bounded backlog
// of what it sent beyond that budget). The host and the guests run the same
// core; netplay.cpp carries its messages over ENet, while tests and the fuzz
// target drive it directly through a recording set of links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/netplay.h"

namespace platform {

// The first byte of every message between stations.
enum NetMessageKind : uint8_t {
    kNetHello = 1,    // guest → host: application, query only
    kNetWelcome,      // host → guest: status, session, roster (id, group flag, host's flag, name)
    kNetCreateReq,    // guest → host: token, group flag, name
    kNetCreated,      // host → all: id, group flag, token (for the asker), host's flag, name
    kNetDestroyReq,   // guest → host: id
    kNetDestroyed,    // host → all: id
    kNetGroupAddReq,  // guest → host: group, player
    kNetData,         // either way: from, to, payload
};

enum NetWelcomeStatus : uint8_t {
    kNetWelcomeJoined = 0,
    kNetWelcomeInfo,
    kNetWelcomeWrongApp,
    kNetWelcomeFull
};

// The longest name of a session, player or group.
constexpr size_t kNetMaxNameBytes = 255;

// A name in a message: its length in one byte, then its bytes (cut to the
// longest name).
void writeNetName(ByteWriter& w, std::string_view name);
std::string readNetName(ByteReader& r);

// What the core asks of the links to the other stations. A link is a number
// the carrier gives each connection; a guest has one, to its host.
class NetLinks {
public:
    virtual ~NetLinks() = default;
    virtual void send(uint32_t link, std::span<const uint8_t> bytes, bool reliable) = 0;
    // Ends the link: at once, or once what was sent to it has gone out (the
    // carrier then reports the link lost).
    virtual void disconnect(uint32_t link, bool immediately) = 0;
    // Too much waits to go out to the link: further sends would only pile up.
    virtual bool busy(uint32_t link) const = 0;
};

class NetSessionCore {
public:
    struct Entry {
        bool group = false;
        uint32_t station = 0;  // 0: the host's own
        std::string name;
        std::vector<uint32_t> members;  // host only
    };
    struct Welcome {
        bool arrived = false;
        uint8_t status = 0;
        NetSessionInfo info;
        ByteWriter roster;  // the rest of the message, read when joining
    };

    explicit NetSessionCore(NetLinks& links);

    // Forgets the session and every station.
    void reset();
    void setLimits(const NetLimits& limits) { limits_ = limits; }
    const NetLimits& limits() const { return limits_; }

    // ---- the host's side

    void startHosting(const NetSessionInfo& session);
    void linkConnected(uint32_t link, uint32_t nowMs);
    // A message from a link: handled at once while its station is within
    // its budget, else kept behind what it sent before, or dropped when its
    // backlog is full.
    void linkReceived(uint32_t link, std::span<const uint8_t> bytes, bool reliable, uint32_t nowMs);
    void linkLost(uint32_t link);
    // Each turn of the network: deferred messages that the budgets allow
    // now, one Refused message per station for what was dropped since the
    // last turn and, when the turn took every message that was waiting
    // (`caughtUp`), the links that missed their deadline.
    void tick(uint32_t nowMs, bool caughtUp = true);

    // ---- the guest's side

    // A message from the host.
    void hostMessage(std::span<const uint8_t> bytes);
    // The host went away: every player this station knew of is gone.
    void hostLost();
    // Takes the roster of the welcome into this station's roster; false
    // when the host's roster is damaged.
    bool readWelcomeRoster();

    // ---- both sides

    int playerCount() const;
    int playersOf(uint32_t station) const;
    int groupCount(uint32_t station) const;
    // Host: adds a player or group of a station and tells every station;
    // the asking station learns its id through its token.
    uint32_t addEntry(uint32_t station, bool group, std::string_view name, uint32_t token);
    void removeEntry(uint32_t id);
    // Whether `group` names a group and `player` a player of the roster.
    bool canJoin(uint32_t group, uint32_t player) const;
    bool addMember(uint32_t group, uint32_t player);
    // The players a message from `from` to `to` (a player, a group or
    // every player) reaches; false when `to` names nobody.
    bool receivers(uint32_t from, uint32_t to, std::vector<uint32_t>* ids) const;
    // Host: sends `payload` from `from` to every player `to` names, but not
    // to stations too full to take more; a Refused message when `to` names
    // nobody.
    void route(uint32_t from, uint32_t to, std::span<const uint8_t> payload, bool reliable, uint32_t station);
    // Host: whether every receiver of such a message lies behind a link too
    // full to take more (false when none is remote).
    bool receiversBusy(uint32_t from, uint32_t to) const;

    // Host: sends a message held for relaying to the players it names
    // that are still there and take more.
    void relay(const NetMessage& message, std::span<const uint8_t> payload);

    bool hosting = false;
    bool open = false;
    // Host: relays of other stations' messages wait for relay().
    bool holdRelays = false;
    NetSessionInfo session;
    std::map<uint32_t, Entry> roster;
    std::set<uint32_t> local;
    // Host: the joined stations. A station is numbered by its link.
    std::set<uint32_t> stations;
    std::deque<NetMessage> inbox;
    Welcome welcome;
    uint32_t awaitToken = 0;
    bool awaitDone = false;
    uint32_t awaitId = 0;

private:
    // What the host knows of one link.
    struct Link {
        uint32_t station = 0;  // 0 until its hello joins it
        uint32_t connectedAt = 0;
        bool everHeldPlayer = false;
        // The budget: messages and bytes the station may still send now.
        double messageTokens = 0;
        double byteTokens = 0;
        uint32_t refilledAt = 0;
        // Guaranteed messages beyond the budget, in the order they came.
        std::deque<std::vector<uint8_t>> backlog;
        size_t backlogBytes = 0;
        int dropped = 0;  // since the last turn
    };

    void refill(Link& l, uint32_t nowMs) const;
    bool spend(Link& l, size_t bytes);
    void handle(uint32_t link, std::span<const uint8_t> bytes, bool reliable);
    void hello(uint32_t link, ByteReader& r);
    void createRequest(uint32_t link, uint32_t station, ByteReader& r);
    void refuse(int reason, uint32_t station, int count = 1);
    void systemMessage(NetMessage::Kind kind, uint32_t subject, bool group);
    void deliver(uint32_t from, uint32_t to, std::span<const uint8_t> payload, uint32_t station);
    uint32_t newId();
    int stationsHeld() const;
    void sendTo(uint32_t link, const ByteWriter& w, bool reliable = true);

    NetLinks& links_;
    NetLimits limits_;
    std::map<uint32_t, Link> linkStates_;
    uint32_t nextId_;
};

}  // namespace platform
