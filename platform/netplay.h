// Sessions of networked play: one station hosts a session, the others find
// it at an address and join; every station creates players (and groups) whose
// ids the host hands out, and sends byte blocks to one player, a group or all
// players. Stations speak only to the host, which relays between them.
//
// The service providers the game lists are all known here; only "TCP/IP"
// can open a session, the others answer Unsupported. No operation ever sends
// a broadcast: a session is found only at the address it is asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using NetGuid = std::array<uint8_t, 16>;

enum class NetResult : int {
    Ok = 0,
    NoSession,      // nothing answered at the address, or the session refused us
    Unsupported,    // the provider cannot open sessions on this system
    NotConnected,   // no session is open (or it was lost)
    Busy,           // the link to a station has too much waiting; try again
    InvalidPlayer,  // a sender or receiver that is not (or no longer) a player
    InvalidParams,  // a bad argument
    SessionFull,    // the host refused a new player
    Timeout,        // the host did not answer in time
    Failed,         // the system refused (socket, address)
    NoMessages,     // nothing to receive
    Pending,        // under way: ask again (joining or creating without waiting)
};

// The sender id of system messages and the receiver id "every player".
inline constexpr uint32_t kNetSystemId = 0;
inline constexpr uint32_t kNetAllPlayers = 0;
// The port a session is hosted on and looked for when the address names none.
inline constexpr uint16_t kNetDefaultPort = 21510;

extern const NetGuid kNetProviderTcpIp;
extern const NetGuid kNetProviderIpx;
extern const NetGuid kNetProviderModem;
extern const NetGuid kNetProviderSerial;

struct NetProvider {
    NetGuid id{};
    std::string name;
};
// Every provider the game knows, in a fixed order.
std::span<const NetProvider> netProviders();

// The parts of an address that a provider asks for.
enum class NetAddressPart { Inet, Phone, Modem };
std::vector<NetAddressPart> netAddressParts(const NetGuid& provider);

struct NetAddress {
    NetGuid provider{};
    std::string inet;  // "host" or "host:port"
    std::string phone;
    std::string modem;
};

struct NetSessionInfo {
    NetGuid application{};  // only sessions of the same application meet
    std::string name;
    int maxPlayers = 0;
    int players = 0;  // answered by findSession
};

struct NetMessage {
    enum class Kind { None, PlayerCreated, PlayerDestroyed, Data, Refused };
    Kind kind = Kind::None;
    uint32_t from = kNetSystemId;  // the sending player (Data)
    uint32_t to = 0;               // the local player it is for (Data)
    uint32_t subject = 0;          // the player or group created or destroyed
    bool group = false;            // subject is a group
    int reason = 0;                // Refused: why a station's message was dropped
    int count = 1;                 // Refused: how many were dropped for that reason
    // Data and Refused: the station the message came from, as the host
    // numbers them (0: the host itself, or for a guest its host).
    uint32_t station = 0;
    std::vector<uint8_t> data;
    // Host holding relays: the other stations' players this message is
    // also for, and how it travels. The host passes it on with relay (or
    // refuses to); relayOnly marks a message for none of the host's players.
    std::vector<uint32_t> relayTo;
    bool relayOnly = false;
    bool reliable = true;
};

// Why a message from another station was dropped (NetMessage::reason).
enum NetRefusal : int {
    kNetRefusedMalformed = 1,  // shorter than its fields, or an unknown kind
    kNetRefusedSender = 2,     // claims a sender the station does not own
    kNetRefusedTarget = 3,     // for a player or group that does not exist
    kNetRefusedState = 4,      // a request from a station that has not joined
    kNetRefusedFlood = 5,      // beyond the station's budget and its backlog
};

// What a hosting station allows each other station, so that one station
// can neither take the session's places nor drown the others' messages.
struct NetLimits {
    // A connection that has not said hello by then is dropped, and so is a
    // joined station that has not made a player by then.
    uint32_t helloDeadlineMs = 3000;
    // The players one station may hold: the game makes one per station.
    int playersPerStation = 1;
    // Messages and bytes per second the host handles from one station, and
    // how many it handles at once after a quiet spell.
    uint32_t messagesPerSecond = 2000;
    uint32_t bytesPerSecond = 4u << 20;
    uint32_t burstMessages = 1000;
    uint32_t burstBytes = 1u << 20;
    // What a station sends beyond that waits, in order, up to this much;
    // the rest is dropped.
    uint32_t backlogMessages = 4096;
    uint32_t backlogBytes = 8u << 20;
};

// Groups one station may ask the host for; the game needs one, and a station
// that asks for more cannot make the host's roster grow without bound.
constexpr int kNetMaxGroupsPerStation = 32;

class NetSession {
public:
    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // How long join, findSession and player creation wait for the host.
    void setTimeout(uint32_t milliseconds);
    // What a hosted session allows each other station.
    void setLimits(const NetLimits& limits);

    // Opens a session on the address's port (0 picks a free one) and, when
    // the address names a host, on that interface only.
    NetResult host(const NetAddress& address, const NetSessionInfo& session);
    // Joins the session hosted at the address when its application matches
    // and it has room.
    NetResult join(const NetAddress& address, const NetGuid& application);
    // Joining without waiting, for a caller that must keep its frames
    // going: beginJoin starts the contact (Pending, or a failure at once);
    // each pollJoin serves the network without waiting and answers Pending
    // until the session is joined (Ok) or the attempt failed as join would
    // fail (the session is closed then). Each step waits at most the
    // time-out for the host, as join does.
    NetResult beginJoin(const NetAddress& address, const NetGuid& application);
    NetResult pollJoin();
    // Asks the station at the address about its session without joining.
    NetResult findSession(const NetAddress& address, const NetGuid& application, NetSessionInfo* out);
    void close();

    bool isOpen() const;
    bool isHost() const;
    // The port the hosted session listens on.
    uint16_t port() const;
    // The system's reason the last host or join could not open its socket
    // (a port another program holds: "Address already in use"); empty
    // after a socket that opened.
    const std::string& openFailure() const;

    NetResult createPlayer(uint32_t* id);
    // Creating a player without waiting: a host creates it at once (as
    // createPlayer answers); a guest asks its host and answers Pending, then
    // pollCreatePlayer answers Pending until the host's answer (as
    // createPlayer answers, with the id) or the time-out (Timeout).
    NetResult beginCreatePlayer(uint32_t* id);
    NetResult pollCreatePlayer(uint32_t* id);
    NetResult destroyPlayer(uint32_t id);
    NetResult createGroup(std::string_view name, uint32_t* id);
    NetResult addPlayerToGroup(uint32_t group, uint32_t player);
    // The id of the group of that name (0 when there is none).
    uint32_t findGroup(std::string_view name) const;
    // Whether the player belongs to the hosting station, as the host told
    // every station (a station's own answer for its players is false unless
    // it hosts).
    bool isHostPlayer(uint32_t id) const;
    // The players of the session in id order, without this station's own
    // when remoteOnly is set.
    std::vector<uint32_t> players(bool remoteOnly) const;

    // A host that holds relays passes on what another station sends to
    // other stations' players only when told: the message is handed to
    // receive with its relayTo list (a message for none of the host's own
    // players too, marked relayOnly), and relay sends it on, changed or
    // whole, from its sender. So what the host refuses is not passed on.
    void holdRelays(bool on);
    NetResult relay(const NetMessage& message, std::span<const uint8_t> payload);

    // Guaranteed sends arrive reliably and in order; others may be lost.
    // `to` is a player, a group or kNetAllPlayers; the sender never gets its
    // own message back.
    NetResult send(uint32_t from, uint32_t to, const void* data, size_t length, bool guaranteed);
    // Takes the next message for this station (serving the network first).
    NetResult receive(NetMessage* out);
    // Serves the network (answers stations, relays, keeps messages for
    // receive), waiting at most waitMs for something to arrive.
    void serve(uint32_t waitMs = 0);
    // Whether every connected station has acknowledged all that was sent
    // to it (true with no session).
    bool delivered() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
