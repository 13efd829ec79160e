// Sessions of networked play over ENet. The host is the only station every
// other station talks to: it hands out player and group ids, keeps the group
// members, and forwards every message to the stations of its receivers. Each
// message between stations starts with one kind byte; its fields are written
// little-endian and every field is checked against the bytes received.
#include "platform/netplay.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace platform {

const NetGuid kNetProviderTcpIp = {0x52, 0x4f, 0x56, 0x4e, 0x54, 0x43, 0x50, 0x01,
                                   0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderIpx = {0x52, 0x4f, 0x56, 0x4e, 0x49, 0x50, 0x58, 0x02,
                                 0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderModem = {0x52, 0x4f, 0x56, 0x4e, 0x4d, 0x44, 0x4d, 0x03,
                                   0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderSerial = {0x52, 0x4f, 0x56, 0x4e, 0x53, 0x45, 0x52, 0x04,
                                    0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};

std::span<const NetProvider> netProviders() {
    static const NetProvider providers[] = {
        {kNetProviderIpx, "IPX"},
        {kNetProviderTcpIp, "TCP/IP"},
        {kNetProviderModem, "Modem"},
        {kNetProviderSerial, "Serial Port"},
    };
    return providers;
}

std::vector<NetAddressPart> netAddressParts(const NetGuid& provider) {
    if (provider == kNetProviderTcpIp) return {NetAddressPart::Inet};
    if (provider == kNetProviderModem) return {NetAddressPart::Phone, NetAddressPart::Modem};
    return {};
}

namespace {

enum MessageKind : uint8_t {
    kHello = 1,    // guest → host: application, query only
    kWelcome,      // host → guest: status, session, roster (id, group flag, host's flag, name)
    kCreateReq,    // guest → host: token, group flag, name
    kCreated,      // host → all: id, group flag, token (for the asker), host's flag, name
    kDestroyReq,   // guest → host: id
    kDestroyed,    // host → all: id
    kGroupAddReq,  // guest → host: group, player
    kData,         // either way: from, to, payload
};

enum WelcomeStatus : uint8_t { kWelcomeJoined = 0, kWelcomeInfo, kWelcomeWrongApp, kWelcomeFull };

constexpr uint8_t kChannelReliable = 0;
constexpr uint8_t kChannelUnreliable = 1;
constexpr size_t kChannelCount = 2;
// Bounds what one station can make another hold: the largest message and
// the most commands waiting to go out to one station before sends are busy.
constexpr size_t kMaxMessageBytes = (1u << 20) + 64;
constexpr size_t kMaxWaitingData = 8u << 20;
constexpr size_t kMaxQueuedCommands = 4096;
constexpr size_t kMaxNameBytes = 255;
// Connections beyond the session's players: stations that only ask about it.
constexpr size_t kSpareConnections = 4;
constexpr uint32_t kFirstId = 0x1001;

// ENet keeps no global state on this system, but its set-up is counted.
std::mutex enetMutex;
int enetUsers = 0;
bool enetAcquire() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (enetUsers == 0 && enet_initialize() != 0) return false;
    ++enetUsers;
    return true;
}
void enetRelease() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (--enetUsers == 0) enet_deinitialize();
}

void writeName(ByteWriter& w, std::string_view name) {
    size_t n = std::min(name.size(), kMaxNameBytes);
    w.u8(static_cast<uint8_t>(n));
    w.bytes(name.data(), n);
}
std::string readName(ByteReader& r) {
    size_t n = r.u8();
    std::span<const uint8_t> s = r.take(n);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// "host" or "host:port"; an empty host is left to the caller.
bool parseInet(const std::string& text, std::string* host, uint16_t* port) {
    *port = kNetDefaultPort;
    size_t colon = text.rfind(':');
    *host = text.substr(0, colon);
    if (colon == std::string::npos) return true;
    std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A guest knows only whether an entry belongs to the hosting station (0);
// every other station's entries are kept under station 1.
uint32_t stationOnGuest(bool hosts) {
    return hosts ? 0 : 1;
}

uint32_t stationOf(const ENetPeer* peer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
}

}  // namespace

struct NetSession::Impl {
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

    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;  // a guest's link to the host
    bool enetUp = false;
    bool hosting = false;
    bool open = false;
    uint32_t timeoutMs = 3000;
    uint16_t boundPort = 0;
    NetSessionInfo session;
    uint32_t nextId = kFirstId;
    uint32_t nextStation = 1;
    uint32_t nextToken = 1;
    std::map<uint32_t, Entry> roster;
    std::set<uint32_t> local;
    std::map<uint32_t, ENetPeer*> stations;  // host: joined station → link
    std::deque<NetMessage> inbox;
    Welcome welcome;
    uint32_t awaitToken = 0;
    bool awaitDone = false;
    uint32_t awaitId = 0;

    ~Impl() { shut(); }

    bool start(const ENetAddress* bind, size_t peers) {
        if (!enetUp) {
            if (!enetAcquire()) return false;
            enetUp = true;
        }
        host = enet_host_create(bind, peers, kChannelCount, 0, 0);
        if (!host) return false;
        host->maximumPacketSize = kMaxMessageBytes;
        host->maximumWaitingData = kMaxWaitingData;
        return true;
    }

    void shut() {
        if (host) {
            enet_host_flush(host);
            for (size_t i = 0; i < host->peerCount; ++i) {
                ENetPeer* peer = &host->peers[i];
                if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
            }
            enet_host_destroy(host);
            host = nullptr;
        }
        if (enetUp) {
            enetRelease();
            enetUp = false;
        }
        server = nullptr;
        open = hosting = false;
        boundPort = 0;
        roster.clear();
        local.clear();
        stations.clear();
        nextId = kFirstId;
        nextStation = 1;
        awaitToken = 0;
    }

    void sendTo(ENetPeer* peer, const ByteWriter& w, bool reliable = true) {
        ENetPacket* packet =
            enet_packet_create(w.data().data(), w.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (packet && enet_peer_send(peer, reliable ? kChannelReliable : kChannelUnreliable, packet) != 0)
            enet_packet_destroy(packet);
    }
    void sendToStations(const ByteWriter& w) {
        for (auto& [station, peer] : stations) sendTo(peer, w);
    }
    void refuse(int reason) {
        NetMessage m;
        m.kind = NetMessage::Kind::Refused;
        m.reason = reason;
        inbox.push_back(std::move(m));
    }
    void systemMessage(NetMessage::Kind kind, uint32_t subject, bool group) {
        NetMessage m;
        m.kind = kind;
        m.subject = subject;
        m.group = group;
        inbox.push_back(std::move(m));
    }
    bool busy(const ENetPeer* peer) const {
        return enet_list_size(const_cast<ENetList*>(&peer->outgoingCommands)) >= kMaxQueuedCommands;
    }
    int playerCount() const {
        int n = 0;
        for (auto& [id, e] : roster) n += e.group ? 0 : 1;
        return n;
    }
    int groupCount(uint32_t station) const {
        int n = 0;
        for (auto& [id, e] : roster) n += e.group && e.station == station ? 1 : 0;
        return n;
    }
    uint32_t newId() {
        while (nextId == 0 || roster.count(nextId)) ++nextId;
        return nextId++;
    }

    // Host: adds a player or group of a station and tells every station;
    // the asking station learns its id through its token.
    uint32_t addEntry(uint32_t station, bool group, std::string_view name, uint32_t token) {
        uint32_t id = newId();
        Entry e;
        e.group = group;
        e.station = station;
        e.name = std::string(name.substr(0, kMaxNameBytes));
        roster[id] = e;
        for (auto& [st, peer] : stations) {
            ByteWriter w;
            w.u8(kCreated);
            w.u32(id);
            w.u8(group ? 1 : 0);
            w.u32(st == station ? token : 0);
            w.u8(station == 0 ? 1 : 0);
            writeName(w, e.name);
            sendTo(peer, w);
        }
        if (station == 0)
            local.insert(id);
        else
            systemMessage(NetMessage::Kind::PlayerCreated, id, group);
        return id;
    }

    void removeEntry(uint32_t id) {
        auto it = roster.find(id);
        if (it == roster.end()) return;
        bool group = it->second.group;
        bool own = local.erase(id) > 0;
        roster.erase(it);
        for (auto& [gid, e] : roster)
            if (e.group) std::erase(e.members, id);
        ByteWriter w;
        w.u8(kDestroyed);
        w.u32(id);
        sendToStations(w);
        if (!own) systemMessage(NetMessage::Kind::PlayerDestroyed, id, group);
    }

    // Whether `group` names a group and `player` a player of the roster.
    bool canJoin(uint32_t group, uint32_t player) const {
        auto g = roster.find(group);
        auto p = roster.find(player);
        return g != roster.end() && p != roster.end() && g->second.group && !p->second.group;
    }

    bool addMember(uint32_t group, uint32_t player) {
        if (!canJoin(group, player)) return false;
        std::vector<uint32_t>& m = roster[group].members;
        if (std::find(m.begin(), m.end(), player) == m.end()) m.push_back(player);
        return true;
    }

    // Host: who a message to `to` reaches; false when `to` is nobody.
    bool receivers(uint32_t from, uint32_t to, std::vector<uint32_t>* out) const {
        out->clear();
        if (to == kNetAllPlayers) {
            for (auto& [id, e] : roster)
                if (!e.group && id != from) out->push_back(id);
            return true;
        }
        auto it = roster.find(to);
        if (it == roster.end()) return false;
        if (!it->second.group) {
            if (to != from) out->push_back(to);
            return true;
        }
        for (uint32_t id : it->second.members)
            if (id != from) out->push_back(id);
        return true;
    }

    void deliver(uint32_t from, uint32_t to, std::span<const uint8_t> payload) {
        NetMessage m;
        m.kind = NetMessage::Kind::Data;
        m.from = from;
        m.to = to;
        m.data.assign(payload.begin(), payload.end());
        inbox.push_back(std::move(m));
    }

    void route(uint32_t from, uint32_t to, std::span<const uint8_t> payload, bool reliable) {
        std::vector<uint32_t> ids;
        if (!receivers(from, to, &ids)) {
            refuse(kNetRefusedTarget);
            return;
        }
        for (uint32_t id : ids) {
            uint32_t station = roster.at(id).station;
            if (station == 0) {
                deliver(from, id, payload);
                continue;
            }
            auto link = stations.find(station);
            if (link == stations.end()) continue;
            ByteWriter w;
            w.u8(kData);
            w.u32(from);
            w.u32(id);
            w.bytes(payload);
            sendTo(link->second, w, reliable);
        }
    }

    void hostHello(ENetPeer* peer, ByteReader& r) {
        NetGuid app{};
        r.bytes(app.data(), app.size());
        bool query = r.u8() != 0;
        if (!r.ok() || stationOf(peer) != 0) {
            refuse(kNetRefusedMalformed);
            return;
        }
        uint8_t status = kWelcomeJoined;
        if (app != session.application)
            status = kWelcomeWrongApp;
        else if (query)
            status = kWelcomeInfo;
        else if (playerCount() >= session.maxPlayers)
            status = kWelcomeFull;
        ByteWriter w;
        w.u8(kWelcome);
        w.u8(status);
        w.bytes(session.application.data(), session.application.size());
        w.u16(static_cast<uint16_t>(session.maxPlayers));
        w.u16(static_cast<uint16_t>(playerCount()));
        writeName(w, session.name);
        if (status == kWelcomeJoined) {
            uint32_t station = nextStation++;
            peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(station));
            stations[station] = peer;
            w.u32(static_cast<uint32_t>(roster.size()));
            for (auto& [id, e] : roster) {
                w.u32(id);
                w.u8(e.group ? 1 : 0);
                w.u8(e.station == 0 ? 1 : 0);
                writeName(w, e.name);
            }
        }
        sendTo(peer, w);
        if (status != kWelcomeJoined) enet_peer_disconnect_later(peer, 0);
    }

    void hostReceive(ENetPeer* peer, std::span<const uint8_t> bytes, bool reliable) {
        ByteReader r(bytes);
        uint8_t kind = r.u8();
        if (kind == kHello) return hostHello(peer, r);
        uint32_t station = stationOf(peer);
        if (station == 0) return refuse(kNetRefusedState);
        switch (kind) {
            case kCreateReq: {
                uint32_t token = r.u32();
                bool group = r.u8() != 0;
                std::string name = readName(r);
                if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed);
                bool full = group ? groupCount(station) >= kNetMaxGroupsPerStation
                                  : playerCount() >= session.maxPlayers;
                if (full) {
                    ByteWriter w;
                    w.u8(kCreated);
                    w.u32(0);
                    w.u8(0);
                    w.u32(token);
                    w.u8(0);
                    writeName(w, "");
                    sendTo(peer, w);
                    return;
                }
                addEntry(station, group, name, token);
                return;
            }
            case kDestroyReq: {
                uint32_t id = r.u32();
                if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed);
                auto it = roster.find(id);
                if (it == roster.end() || it->second.station != station) return refuse(kNetRefusedSender);
                removeEntry(id);
                return;
            }
            case kGroupAddReq: {
                uint32_t group = r.u32();
                uint32_t player = r.u32();
                if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed);
                // A station puts only its own players into groups.
                auto owner = roster.find(player);
                if (owner != roster.end() && !owner->second.group && owner->second.station != station)
                    return refuse(kNetRefusedSender);
                if (!addMember(group, player)) refuse(kNetRefusedTarget);
                return;
            }
            case kData: {
                uint32_t from = r.u32();
                uint32_t to = r.u32();
                if (!r.ok()) return refuse(kNetRefusedMalformed);
                auto it = roster.find(from);
                if (it == roster.end() || it->second.group || it->second.station != station)
                    return refuse(kNetRefusedSender);
                route(from, to, r.take(r.remaining()), reliable);
                return;
            }
            default:
                refuse(kNetRefusedMalformed);
        }
    }

    void hostLost(ENetPeer* peer) {
        uint32_t station = stationOf(peer);
        peer->data = nullptr;
        if (station == 0) return;
        stations.erase(station);
        std::vector<uint32_t> gone;
        for (auto& [id, e] : roster)
            if (e.station == station) gone.push_back(id);
        for (uint32_t id : gone) removeEntry(id);
    }

    void guestReceive(std::span<const uint8_t> bytes) {
        ByteReader r(bytes);
        switch (r.u8()) {
            case kWelcome: {
                if (open) return refuse(kNetRefusedState);
                welcome.status = r.u8();
                r.bytes(welcome.info.application.data(), welcome.info.application.size());
                welcome.info.maxPlayers = r.u16();
                welcome.info.players = r.u16();
                welcome.info.name = readName(r);
                if (!r.ok()) return refuse(kNetRefusedMalformed);
                welcome.roster.clear();
                welcome.roster.bytes(r.take(r.remaining()));
                welcome.arrived = true;
                return;
            }
            case kCreated: {
                uint32_t id = r.u32();
                bool group = r.u8() != 0;
                uint32_t token = r.u32();
                bool hosts = r.u8() != 0;
                std::string name = readName(r);
                if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed);
                bool mine = token != 0 && token == awaitToken;
                if (mine) {
                    awaitDone = true;
                    awaitId = id;
                }
                if (id == 0) return;
                roster[id] = Entry{group, stationOnGuest(hosts), name, {}};
                if (mine)
                    local.insert(id);
                else
                    systemMessage(NetMessage::Kind::PlayerCreated, id, group);
                return;
            }
            case kDestroyed: {
                uint32_t id = r.u32();
                if (!r.ok() || !r.atEnd()) return refuse(kNetRefusedMalformed);
                auto it = roster.find(id);
                if (it == roster.end()) return;
                bool group = it->second.group;
                roster.erase(it);
                if (local.erase(id) == 0) systemMessage(NetMessage::Kind::PlayerDestroyed, id, group);
                return;
            }
            case kData: {
                uint32_t from = r.u32();
                uint32_t to = r.u32();
                if (!r.ok()) return refuse(kNetRefusedMalformed);
                if (!local.count(to)) return refuse(kNetRefusedTarget);
                deliver(from, to, r.take(r.remaining()));
                return;
            }
            default:
                refuse(kNetRefusedMalformed);
        }
    }

    // The host went away: every player this station knew of is gone.
    void guestLost() {
        server = nullptr;
        open = false;
        for (auto& [id, e] : roster)
            if (!local.count(id)) systemMessage(NetMessage::Kind::PlayerDestroyed, id, e.group);
        roster.clear();
        local.clear();
    }

    void handle(const ENetEvent& ev) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_RECEIVE: {
                std::span<const uint8_t> bytes(ev.packet->data, ev.packet->dataLength);
                bool reliable = ev.channelID == kChannelReliable;
                if (hosting)
                    hostReceive(ev.peer, bytes, reliable);
                else if (ev.peer == server)
                    guestReceive(bytes);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (hosting)
                    hostLost(ev.peer);
                else if (ev.peer == server)
                    guestLost();
                break;
            case ENET_EVENT_TYPE_CONNECT:
                if (hosting) ev.peer->data = nullptr;
                break;
            default:
                break;
        }
    }

    // Serves the network: waits at most `waitMs` for the first event, then
    // takes whatever else is already there.
    void pump(uint32_t waitMs) {
        if (!host) return;
        ENetEvent ev;
        int got = enet_host_service(host, &ev, waitMs);
        while (got > 0) {
            handle(ev);
            if (!host) return;
            got = enet_host_service(host, &ev, 0);
        }
    }

    // Serves the network until `done` holds or the time-out passes.
    template <class Done>
    bool waitFor(Done done) {
        uint32_t start = nowMs();
        while (!done()) {
            uint32_t spent = nowMs() - start;
            if (spent >= timeoutMs || !host) return done();
            pump(std::min<uint32_t>(timeoutMs - spent, 10));
        }
        return true;
    }

    // Guest: asks the host for a new player or group and waits for the id
    // it hands out; an id of 0 is the host's refusal.
    NetResult askHostToCreate(bool group, std::string_view name, NetResult refused, uint32_t* id) {
        ByteWriter w;
        w.u8(kCreateReq);
        awaitToken = nextToken++;
        awaitDone = false;
        w.u32(awaitToken);
        w.u8(group ? 1 : 0);
        writeName(w, name);
        sendTo(server, w);
        enet_host_flush(host);
        bool answered = waitFor([&] { return awaitDone || !open; });
        awaitToken = 0;
        if (!open) return NetResult::NotConnected;
        if (!answered) return NetResult::Timeout;
        if (awaitId == 0) return refused;
        if (id) *id = awaitId;
        return NetResult::Ok;
    }

    // Connects to the host at the address and waits for its welcome.
    NetResult contact(const NetAddress& address, const NetGuid& application, bool query) {
        if (host) return NetResult::InvalidParams;
        if (address.provider != kNetProviderTcpIp) return NetResult::Unsupported;
        std::string name;
        ENetAddress where{};
        if (!parseInet(address.inet, &name, &where.port)) return NetResult::InvalidParams;
        // A session is looked for only where it is asked for: no broadcast.
        if (name.empty() || enet_address_set_host(&where, name.c_str()) != 0) return NetResult::NoSession;
        if (!start(nullptr, 1)) {
            shut();
            return NetResult::Failed;
        }
        server = enet_host_connect(host, &where, kChannelCount, 0);
        if (!server) {
            shut();
            return NetResult::Failed;
        }
        if (!waitFor([&] { return server && server->state == ENET_PEER_STATE_CONNECTED; })) {
            shut();
            return NetResult::NoSession;
        }
        ByteWriter hello;
        hello.u8(kHello);
        hello.bytes(application.data(), application.size());
        hello.u8(query ? 1 : 0);
        sendTo(server, hello);
        enet_host_flush(host);
        welcome = Welcome{};
        if (!waitFor([&] { return welcome.arrived || !server; })) {
            shut();
            return NetResult::NoSession;
        }
        if (!welcome.arrived) {
            shut();
            return NetResult::NoSession;
        }
        return NetResult::Ok;
    }
};

NetSession::NetSession() : impl_(std::make_unique<Impl>()) {}
NetSession::~NetSession() = default;

void NetSession::setTimeout(uint32_t milliseconds) {
    impl_->timeoutMs = milliseconds;
}

NetResult NetSession::host(const NetAddress& address, const NetSessionInfo& session) {
    Impl& s = *impl_;
    if (s.host) return NetResult::InvalidParams;
    if (address.provider != kNetProviderTcpIp) return NetResult::Unsupported;
    if (session.maxPlayers < 1 || session.maxPlayers > 0xffff) return NetResult::InvalidParams;
    std::string name;
    ENetAddress bind{};
    if (!parseInet(address.inet, &name, &bind.port)) return NetResult::InvalidParams;
    bind.host = ENET_HOST_ANY;
    if (!name.empty() && enet_address_set_host(&bind, name.c_str()) != 0) return NetResult::Failed;
    if (!s.start(&bind, static_cast<size_t>(session.maxPlayers) + kSpareConnections)) {
        s.shut();
        return NetResult::Failed;
    }
    ENetAddress bound{};
    s.boundPort = enet_socket_get_address(s.host->socket, &bound) == 0 ? bound.port : bind.port;
    s.session = session;
    s.session.name = session.name.substr(0, std::min(session.name.size(), kMaxNameBytes));
    s.hosting = s.open = true;
    return NetResult::Ok;
}

NetResult NetSession::join(const NetAddress& address, const NetGuid& application) {
    Impl& s = *impl_;
    NetResult result = s.contact(address, application, false);
    if (result != NetResult::Ok) return result;
    if (s.welcome.status != kWelcomeJoined) {
        s.shut();
        return NetResult::NoSession;
    }
    ByteReader r(s.welcome.roster.data().data(), s.welcome.roster.size());
    uint32_t count = r.u32();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        uint32_t id = r.u32();
        bool group = r.u8() != 0;
        bool hosts = r.u8() != 0;
        std::string name = readName(r);
        if (r.ok() && id != 0) s.roster[id] = Impl::Entry{group, stationOnGuest(hosts), name, {}};
    }
    if (!r.ok()) {
        s.shut();
        return NetResult::NoSession;
    }
    s.session = s.welcome.info;
    s.open = true;
    return NetResult::Ok;
}

NetResult NetSession::findSession(const NetAddress& address, const NetGuid& application,
                                  NetSessionInfo* out) {
    Impl& s = *impl_;
    NetResult result = s.contact(address, application, true);
    if (result != NetResult::Ok) return result;
    bool found = s.welcome.status == kWelcomeInfo;
    if (found && out) *out = s.welcome.info;
    s.shut();
    return found ? NetResult::Ok : NetResult::NoSession;
}

void NetSession::close() {
    impl_->shut();
}

bool NetSession::isOpen() const {
    return impl_->open;
}
bool NetSession::isHost() const {
    return impl_->hosting;
}
uint16_t NetSession::port() const {
    return impl_->boundPort;
}

NetResult NetSession::createPlayer(uint32_t* id) {
    Impl& s = *impl_;
    if (id) *id = 0;
    if (!s.open) return NetResult::NotConnected;
    if (s.hosting) {
        if (s.playerCount() >= s.session.maxPlayers) return NetResult::SessionFull;
        uint32_t created = s.addEntry(0, false, "", 0);
        enet_host_flush(s.host);
        if (id) *id = created;
        return NetResult::Ok;
    }
    return s.askHostToCreate(false, "", NetResult::SessionFull, id);
}

NetResult NetSession::destroyPlayer(uint32_t id) {
    Impl& s = *impl_;
    if (!s.open) return NetResult::NotConnected;
    if (!s.local.count(id)) return NetResult::InvalidPlayer;
    if (s.hosting) {
        s.removeEntry(id);
    } else {
        ByteWriter w;
        w.u8(kDestroyReq);
        w.u32(id);
        s.sendTo(s.server, w);
        s.local.erase(id);
        s.roster.erase(id);
    }
    enet_host_flush(s.host);
    return NetResult::Ok;
}

NetResult NetSession::createGroup(std::string_view name, uint32_t* id) {
    Impl& s = *impl_;
    if (id) *id = 0;
    if (!s.open) return NetResult::NotConnected;
    if (s.hosting) {
        uint32_t created = s.addEntry(0, true, name, 0);
        enet_host_flush(s.host);
        if (id) *id = created;
        return NetResult::Ok;
    }
    return s.askHostToCreate(true, name, NetResult::Failed, id);
}

NetResult NetSession::addPlayerToGroup(uint32_t group, uint32_t player) {
    Impl& s = *impl_;
    if (!s.open) return NetResult::NotConnected;
    if (!s.canJoin(group, player)) return NetResult::InvalidPlayer;
    if (s.hosting) return s.addMember(group, player) ? NetResult::Ok : NetResult::InvalidPlayer;
    // Sent in order with the station's guaranteed messages, so a later send
    // to the group already reaches the new member.
    ByteWriter w;
    w.u8(kGroupAddReq);
    w.u32(group);
    w.u32(player);
    s.sendTo(s.server, w);
    enet_host_flush(s.host);
    return NetResult::Ok;
}

uint32_t NetSession::findGroup(std::string_view name) const {
    for (auto& [id, e] : impl_->roster)
        if (e.group && e.name == name) return id;
    return 0;
}

bool NetSession::isHostPlayer(uint32_t id) const {
    auto it = impl_->roster.find(id);
    return it != impl_->roster.end() && !it->second.group && it->second.station == 0;
}

std::vector<uint32_t> NetSession::players(bool remoteOnly) const {
    std::vector<uint32_t> out;
    for (auto& [id, e] : impl_->roster)
        if (!e.group && !(remoteOnly && impl_->local.count(id))) out.push_back(id);
    return out;
}

NetResult NetSession::send(uint32_t from, uint32_t to, const void* data, size_t length, bool guaranteed) {
    Impl& s = *impl_;
    if (!s.open) return NetResult::NotConnected;
    if (!data && length) return NetResult::InvalidParams;
    if (length > kMaxMessageBytes - 16) return NetResult::InvalidParams;
    if (!s.local.count(from)) return NetResult::InvalidPlayer;
    if (to != kNetAllPlayers && !s.roster.count(to)) return NetResult::InvalidPlayer;
    std::span<const uint8_t> payload(static_cast<const uint8_t*>(data), length);
    if (s.hosting) {
        for (auto& [station, peer] : s.stations)
            if (s.busy(peer)) return NetResult::Busy;
        s.route(from, to, payload, guaranteed);
    } else {
        if (s.busy(s.server)) return NetResult::Busy;
        ByteWriter w;
        w.u8(kData);
        w.u32(from);
        w.u32(to);
        w.bytes(payload);
        s.sendTo(s.server, w, guaranteed);
    }
    enet_host_flush(s.host);
    return NetResult::Ok;
}

void NetSession::serve(uint32_t waitMs) {
    impl_->pump(waitMs);
}

NetResult NetSession::receive(NetMessage* out) {
    Impl& s = *impl_;
    s.pump(0);
    if (s.inbox.empty()) return s.host ? NetResult::NoMessages : NetResult::NotConnected;
    *out = std::move(s.inbox.front());
    s.inbox.pop_front();
    return NetResult::Ok;
}

}  // namespace platform
